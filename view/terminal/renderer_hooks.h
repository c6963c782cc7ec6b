// Plugs the screen renderer into the event loop's hooks: each cycle renders
// the marked frame to standard output, runtime output erases the inline UI
// first and has it drawn again after, and the end of the outermost loop
// frees the cell buffer. Installed with the backend's routines; hooks set
// after it (by a test probe) take its place.
#pragma once

namespace zep::gui {

void install_renderer_hooks();

} // namespace zep::gui
