// The state of one draw run and the surface it draws on: the cell buffer
// (a face's draw block) or an image's pixels (`draw-image`), one cell being
// one pixel. Every point a rasteriser gives is relative to the origin and
// is drawn only inside the clip box, so nothing is written outside the
// face's visible box, the cell buffer or the image.
#pragma once
#include <cstdint>

#include "services/image/bitmap.h"
#include "view/terminal/text_cells.h"
#include "view/terminal/widget.h"

namespace zep::tui::draw {

// A point in cells, relative to the origin until a rasteriser offsets it.
struct Point {
    int64_t x, y;
};

struct DrawContext {
    image_codec::Bitmap* bitmap = nullptr; // the image's pixels, or null: the cell buffer
    int64_t origin_x = 0, origin_y = 0;    // absolute position of the point 0x0
    Rect clip{0, 0, 0, 0};                 // absolute, x1 and y1 exclusive
    uint32_t flags = 0;                    // text-style flags of the face renderer
    bool pen_on = true;
    bool pen_given = false;          // a `pen` colour was given
    uint32_t pen_color = 0;          // tui-color of outlines
    uint32_t pen_pixel = 0xFF000000; // ARGB of outlines on an image (opaque black)
    bool fill_on = false;
    uint32_t fill_color = 0;
    uint32_t fill_pixel = 0;
    bool font_color_set = false;
    uint32_t text_color = 0;      // foreground of `text`
    uint32_t face_text_color = 0; // the face's own text colour (its font's, or the default)
    bool silent = false;          // system/view/silent?: errors end the draw quietly
    bool stopped = false;         // a silenced error ended the draw

    bool inside(int64_t x, int64_t y) const {
        return x >= clip.x0 && x < clip.x1 && y >= clip.y0 && y < clip.y1;
    }
    // Absolute points: an outline cell, a border character.
    void plot_pen(int64_t x, int64_t y) const;
    // The filled cells of row y from x0 to x1 (inclusive, either order).
    void fill_span(int64_t y, int64_t x0, int64_t x1) const;
    void plot_border(int64_t x, int64_t y, uint32_t code_point) const;
};

// Rasterisers; points relative to the origin.
// Bresenham from a to b (both ends drawn), the pen colour; only the part
// inside the clip box is walked.
void plot_line(const DrawContext& c, Point a, Point b);
// The box with corners a and b (either order, both inclusive): filled
// with the fill on, a square border with the pen on.
void box(const DrawContext& c, Point a, Point b);
// Filled rows with the fill on, then the three edges with the pen on.
void triangle(const DrawContext& c, Point p0, Point p1, Point p2);
// The integer ellipse around a centre with radii rx (across) and ry.
void ellipse(const DrawContext& c, Point centre, int64_t rx, int64_t ry);
// Text at a point, wrapped at the clip's right edge (cells only).
void text(const DrawContext& c, Point at, const TextSource* source, const StyledRuns* runs,
          uint32_t para_flags);

} // namespace zep::tui::draw
