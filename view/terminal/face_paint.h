// Faces into cells: the generic face renderer every widget paints itself
// with, images as half-block cells, the para flags, the font helpers and the
// text-box metrics of rich-text faces. Face fields are read by their
// position in face! (font! and para! likewise).
#pragma once
#include <cstdint>

#include "runtime/cell.h"
#include "view/terminal/text_cells.h"
#include "view/terminal/widget.h"

namespace zep::tui {

namespace face_field {
constexpr int type = 0, offset = 1, size = 2, text = 3, image = 4, color = 5, options = 12,
              state = 15, para = 18, font = 19, draw = 22;
} // namespace face_field

// The widget's box at absolute (x, y), cut by its direct parent (unless that
// is a window) and by the cell buffer.
Rect visible_box(int x, int y, const Widget* widget);

// Paints the face of the widget at absolute (x, y): background, image
// cells, ui text, the face text (or its hint) aligned by its para, then its
// draw block. flags: cell attributes for the text, attr::no_text to leave
// the face text out.
void render_face(int x, int y, const Widget* widget, uint32_t flags);

// Runs a face's draw block for the face renderer; installed by the draw
// dialect, null until then.
using DrawHook = void (*)(const Widget* widget, int x, int y, Rect box, uint32_t flags);
extern DrawHook draw_hook;

// Makes the widget's image cells from an image (a none cell frees them):
// two pixel rows per cell, the top one as background of a lower half block,
// the bottom one as its foreground. Allocates.
void image_to_cells(Widget* widget, const Cell* image);

// A colour value of a face (a tuple): its first four bytes as one
// little-endian word (a 3-byte tuple has alpha 0).
uint32_t tuple_color(const Cell* tuple);
uint32_t para_flags(const Cell* para);
// The font's colour when it is a tuple, else 0.
uint32_t font_color(const Cell* font);
void reset_font_state(Cell* font);
// Marks the para field changed in a shown face's change mask.
void update_para(Cell* face);

// Text-box metrics of a rich-text face: query types 0 (caret to offset),
// 6 (its lower corner), 1 (offset to caret), 5 (offset to character),
// 2 (line height), 3 (size of the laid-out text), 4 (line count). The
// answer goes into out; none when the face text is not a string.
Cell* text_box_metrics(const Cell* face, const Cell* arg0, int type, Cell* out);

// The characters of a string from its position.
TextSource text_source(const Cell* string);

// The walks behind it, on a text and a box width.
struct Caret {
    int x;
    int line;
};
Caret caret_to_offset(const TextSource& text, long box_width, long index, bool lower);
int offset_to_caret(const TextSource& text, long box_width, double target_x, double target_y,
                    bool character);

} // namespace zep::tui
