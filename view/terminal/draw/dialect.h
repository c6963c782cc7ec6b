// The draw dialect on the terminal: a face's `draw` block drawn into the
// cell buffer by the face renderer, and `draw-image` drawing onto an
// image's pixels. Points are cells (pixels on an image) relative to the
// face's top-left (the image's), and nothing is drawn outside the face's
// visible box (the image).
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/draw/surface.h"

namespace zep::tui::draw {

// Interprets a block held in a cell of the argument stack, nested blocks
// in turn. Errors are script draw-invalid or draw-infinite; with the
// context silent they end the draw quietly (the cells drawn stay) and run
// answers false. Allocates.
bool run(DrawContext& c, Cell* block);

// The face renderer's hook: the face's draw block at its origin (x, y),
// clipped to its visible box, with the renderer's text flags. Allocates.
void draw_face(const Widget* widget, int x, int y, Rect box, uint32_t flags);
// `draw-image`'s hook: the commands onto the image's pixels. Allocates.
void draw_image(Cell* image, const Cell* commands);

// Finds the dialect's words and installs both hooks; run once at start.
// Allocates.
void install();

} // namespace zep::tui::draw
