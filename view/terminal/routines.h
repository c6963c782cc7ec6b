// The terminal GUI's routines reached from the language: those of
// system/view/platform and TUI-helpers (stored into the objects the library
// made), the global `event?`, `send-event-os` and `find-flag?`, the word
// `null-handle`, and the backend's own start (colour depth, the widget
// tree's hooks into the loop, the renderer and the collector).
#pragma once

#include "runtime/cell.h"

namespace zep::gui {

// Registers the routines' code, so that a library payload holding the
// routines finds it; runs before the payload is decoded. Allocates.
void register_routine_codes();
// Makes the routines and stores them into their words and fields (the
// objects the library made): at start-up when the library ran from its
// source, and in the first stage, which writes them into the payload.
// Allocates.
void make_routines();
// Starts the backend, the routines made first unless the payload held
// them; runs once per process after the library's top level. Allocates.
void install_routines(bool routines_made = false);

// Runs a draw block onto an image for `draw-image`; null until the draw
// dialect is installed (the image is then left as it is).
extern void (*draw_image_hook)(Cell* image, const Cell* commands);

} // namespace zep::gui
