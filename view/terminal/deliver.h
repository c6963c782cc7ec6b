// Delivery of the loop's events to the library: each event becomes an
// event! value passed to `system/view/awake`. Errors and throws inside the
// call are absorbed: the event then counts as not taken. Until the widget
// tree routes events to widgets (installing the loop's hooks), the loop
// delivers keys, mouse events, size changes and timer events through here
// with no face.
#pragma once
#include <cstdint>
#include <functional>

#include "datatypes/event.h"
#include "view/terminal/input.h"

namespace zep::gui::deliver {

// Calls system/view/awake with the event; true when it answered `done`.
// Allocates.
bool to_face(const event::Record& record);

// The loop's default event handlers.
bool key(int32_t code, bool special);
void mouse(const input::MouseEvent& event);
void resize(int32_t columns, int32_t rows);

// The first face of system/view/screens (when that is a block) gets the
// size as a pair. Allocates.
void set_screen_size(int32_t columns, int32_t rows);

// system/view/platform/mouse-event? is true.
bool mouse_wanted();

// Runs body under a barrier frame that stops every error and throw;
// answers 0, or the code that was stopped (the stacks put back as they
// were). With report, an error stopped is printed first. The process's
// quiet exit passes. Allocates.
uint32_t guarded(const std::function<void()>& body, bool report = false);

} // namespace zep::gui::deliver
