// The terminal GUI's routines reached from the language: `event?`, and
// until the backend object system/view/platform is built, the loop's
// `do-event-loop` and `exit-event-loop` as global words and the internal
// `_add-rate-timer` and `_remove-rate-timer` (a face's rate timer, sending
// it `time` events).
#pragma once

namespace zep::gui {

// Binds the routines to their global words and installs the loop's hooks
// into the runtime (wait). Allocates.
void install_routines();

} // namespace zep::gui
