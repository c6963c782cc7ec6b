#include <algorithm>
#include <cmath>

#include "view/terminal/cells.h"
#include "view/terminal/draw/surface.h"

namespace zep::tui::draw {

namespace {

constexpr uint32_t full_block = 0x2588;
constexpr uint32_t space = ' ';

namespace border {
constexpr uint32_t top_left = 0x250C, top_right = 0x2510, bottom_left = 0x2514,
                   bottom_right = 0x2518, vertical = 0x2502, horizontal = 0x2500;
} // namespace border

// Radii beyond this draw nothing: the walk takes a step per cell of the
// radii, and no terminal or image reaches that far.
constexpr int64_t largest_radius = 65535;

uint32_t* pixel_at(const image_codec::Bitmap* b, int64_t x, int64_t y) {
    return b->pixels + static_cast<uint64_t>(y) * b->width + static_cast<uint64_t>(x);
}

// floor(n / d) for d > 0.
int64_t floor_div(__int128 n, __int128 d) {
    __int128 q = n / d;
    if ((n % d != 0) && (n < 0)) --q;
    return static_cast<int64_t>(q);
}

uint32_t border_char(int64_t x, int64_t y, Point a, Point b) {
    bool left = x == a.x, right = x == b.x, top = y == a.y, bottom = y == b.y;
    if (top && left) return border::top_left;
    if (top && right) return border::top_right;
    if (bottom && left) return border::bottom_left;
    if (bottom && right) return border::bottom_right;
    if (left || right) return border::vertical;
    if (top || bottom) return border::horizontal;
    return 0;
}

} // namespace

void DrawContext::plot_pen(int64_t x, int64_t y) const {
    if (!inside(x, y)) return;
    if (bitmap) {
        *pixel_at(bitmap, x, y) = pen_pixel;
        return;
    }
    TuiCell* cell = cell_at(static_cast<int>(x), static_cast<int>(y));
    cell->code_point = full_block;
    cell->foreground = pen_color;
}

void DrawContext::fill_span(int64_t y, int64_t x0, int64_t x1) const {
    if (y < clip.y0 || y >= clip.y1) return;
    int64_t from = std::max<int64_t>(std::min(x0, x1), clip.x0);
    int64_t to = std::min<int64_t>(std::max(x0, x1), clip.x1 - 1);
    if (from > to) return;
    if (bitmap) {
        std::fill(pixel_at(bitmap, from, y), pixel_at(bitmap, to, y) + 1, fill_pixel);
        return;
    }
    TuiCell* cell = cell_at(static_cast<int>(from), static_cast<int>(y));
    for (int64_t x = from; x <= to; ++x, ++cell) {
        cell->code_point = space;
        cell->background = fill_color;
    }
}

void DrawContext::plot_border(int64_t x, int64_t y, uint32_t code_point) const {
    if (!inside(x, y)) return;
    if (bitmap) {
        *pixel_at(bitmap, x, y) = pen_pixel;
        return;
    }
    TuiCell* cell = cell_at(static_cast<int>(x), static_cast<int>(y));
    cell->code_point = code_point;
    cell->foreground = pen_color;
}

// The points of the integer Bresenham walk from a to b have a closed form:
// along the longer axis the k-th point moves k cells, along the other
// floor((2 k short + long) / (2 long)) cells (the walk's own error terms,
// summed). So only the steps whose long-axis coordinate lies inside the
// clip box are visited, however far apart the ends are.
void plot_line(const DrawContext& c, Point a, Point b) {
    if (!c.pen_on) return;
    int64_t x0 = a.x + c.origin_x, y0 = a.y + c.origin_y;
    int64_t x1 = b.x + c.origin_x, y1 = b.y + c.origin_y;
    int64_t adx = x1 > x0 ? x1 - x0 : x0 - x1, ady = y1 > y0 ? y1 - y0 : y0 - y1;
    int64_t sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    bool x_major = adx >= ady;
    int64_t steps = x_major ? adx : ady;
    int64_t start = x_major ? x0 : y0, step = x_major ? sx : sy;
    int64_t low = x_major ? c.clip.x0 : c.clip.y0, high = (x_major ? c.clip.x1 : c.clip.y1) - 1;
    // k such that start + step * k lies in [low, high].
    int64_t k0 = step > 0 ? low - start : start - high;
    int64_t k1 = step > 0 ? high - start : start - low;
    k0 = std::max<int64_t>(k0, 0);
    k1 = std::min(k1, steps);
    int64_t minor_steps = x_major ? ady : adx;
    bool narrow = steps < (int64_t{1} << 30); // 2 * short * k + steps fits 64 bits
    for (int64_t k = k0; k <= k1; ++k) {
        int64_t minor = steps == 0 ? 0
                        : narrow
                            ? (2 * minor_steps * k + steps) / (2 * steps)
                            : floor_div(__int128{2} * minor_steps * k + steps, __int128{2} * steps);
        if (x_major)
            c.plot_pen(x0 + sx * k, y0 + sy * minor);
        else
            c.plot_pen(x0 + sx * minor, y0 + sy * k);
    }
}

void box(const DrawContext& c, Point a, Point b) {
    if (!c.pen_on && !c.fill_on) return;
    Point tl{std::min(a.x, b.x) + c.origin_x, std::min(a.y, b.y) + c.origin_y};
    Point br{std::max(a.x, b.x) + c.origin_x, std::max(a.y, b.y) + c.origin_y};
    int64_t left = std::max<int64_t>(tl.x, c.clip.x0),
            right = std::min<int64_t>(br.x, c.clip.x1 - 1);
    int64_t top = std::max<int64_t>(tl.y, c.clip.y0),
            bottom = std::min<int64_t>(br.y, c.clip.y1 - 1);
    if (left > right || top > bottom) return;
    if (c.fill_on)
        for (int64_t y = top; y <= bottom; ++y) c.fill_span(y, left, right);
    if (!c.pen_on) return;
    // The border: the box's own edges, where they lie inside the clip.
    for (int64_t y : {tl.y, br.y})
        if (y >= top && y <= bottom)
            for (int64_t x = left; x <= right; ++x) c.plot_border(x, y, border_char(x, y, tl, br));
    for (int64_t x : {tl.x, br.x})
        if (x >= left && x <= right)
            for (int64_t y = top; y <= bottom; ++y)
                if (uint32_t ch = border_char(x, y, tl, br)) c.plot_border(x, y, ch);
}

void triangle(const DrawContext& c, Point p0, Point p1, Point p2) {
    Point p[3] = {{p0.x + c.origin_x, p0.y + c.origin_y},
                  {p1.x + c.origin_x, p1.y + c.origin_y},
                  {p2.x + c.origin_x, p2.y + c.origin_y}};
    std::stable_sort(p, p + 3, [](const Point& a, const Point& b) { return a.y < b.y; });
    if (c.fill_on) {
        int64_t height = p[2].y - p[0].y, upper = p[1].y - p[0].y, lower = p[2].y - p[1].y;
        int64_t first = std::max<int64_t>(0, c.clip.y0 - p[0].y);
        int64_t last = std::min<int64_t>(height - 1, c.clip.y1 - 1 - p[0].y);
        for (int64_t i = first; i <= last; ++i) {
            bool second_half = i > upper || p[1].y == p[0].y;
            double alpha = static_cast<double>(i) / static_cast<double>(height);
            double beta = static_cast<double>(i - (second_half ? upper : 0)) /
                          static_cast<double>(second_half ? lower : upper);
            double ax = static_cast<double>(p[0].x) +
                        std::trunc(static_cast<double>(p[2].x - p[0].x) * alpha);
            double bx = second_half ? static_cast<double>(p[1].x) +
                                          std::trunc(static_cast<double>(p[2].x - p[1].x) * beta)
                                    : static_cast<double>(p[0].x) +
                                          std::trunc(static_cast<double>(p[1].x - p[0].x) * beta);
            // Both ends lie within the three points' columns, so they fit.
            c.fill_span(p[0].y + i, static_cast<int64_t>(ax), static_cast<int64_t>(bx));
        }
    }
    if (c.pen_on) {
        DrawContext edges = c;
        edges.origin_x = edges.origin_y = 0;
        plot_line(edges, p[0], p[1]);
        plot_line(edges, p[1], p[2]);
        plot_line(edges, p[2], p[0]);
    }
}

void ellipse(const DrawContext& c, Point centre, int64_t rx, int64_t ry) {
    if (rx < 0 || ry < 0 || rx > largest_radius || ry > largest_radius) return;
    int64_t cx = centre.x + c.origin_x, cy = centre.y + c.origin_y;
    // The walk meets each row first at its outermost point, whose fill
    // covers those of the points after it on that row: they are skipped.
    int64_t filled_y = -1;
    auto plot = [&c, cx](int64_t px, int64_t py, bool fill) {
        if (c.pen_on) c.plot_pen(px, py);
        if (fill && c.fill_on && px != cx) c.fill_span(py, px < cx ? px + 1 : px - 1, cx);
    };
    int64_t a = rx, b = ry;
    int64_t x = -a, y = 0;
    int64_t dx = (1 + 2 * x) * b * b, dy = x * x, err = dx + dy;
    do {
        bool fill = y != filled_y;
        filled_y = y;
        plot(cx - x, cy + y, fill);
        plot(cx + x, cy + y, fill);
        plot(cx + x, cy - y, fill);
        plot(cx - x, cy - y, fill);
        int64_t e2 = 2 * err;
        if (e2 >= dx) {
            ++x;
            dx += 2 * b * b;
            err += dx;
        }
        if (e2 <= dy) {
            ++y;
            dy += 2 * a * a;
            err += dy;
        }
    } while (x <= 0);
    // The tips of flat ellipses.
    while (y++ < b) {
        plot(cx, cy + y, false);
        plot(cx, cy - y, false);
    }
}

void text(const DrawContext& c, Point at, const TextSource* source, const StyledRuns* runs,
          uint32_t para_flags) {
    if (c.bitmap) return; // an image has no characters
    int64_t x = at.x + c.origin_x, y = at.y + c.origin_y;
    constexpr int64_t far = 1 << 30;
    if (x < -far || x > far || y < -far || y > far) return;
    TextStyle style{c.flags | attr::escapes, para_flags, 0, 0, runs};
    if (c.font_color_set)
        style.foreground = c.text_color;
    else if (c.pen_on && c.pen_given)
        style.foreground = c.pen_color;
    else
        style.foreground = c.face_text_color;
    text_to_cells(runs ? nullptr : source, static_cast<int>(x), static_cast<int>(y), c.clip, style);
}

} // namespace zep::tui::draw
