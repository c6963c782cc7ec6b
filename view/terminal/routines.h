// The terminal GUI's routines reached from the language: those of
// system/view/platform and TUI-helpers (stored into the objects the library
// made), the global `event?`, `send-event-os` and `find-flag?`, the word
// `null-handle`, and the backend's own start (colour depth, the widget
// tree's hooks into the loop, the renderer and the collector).
#pragma once

#include "runtime/cell.h"

namespace zep::gui {

// Stores the routines and starts the backend; runs once per process after
// the library's top level. Allocates.
void install_routines();

// Runs a draw block onto an image for `draw-image`; null until the draw
// dialect is installed (the image is then left as it is).
extern void (*draw_image_hook)(Cell* image, const Cell* commands);

} // namespace zep::gui
