// The two ways into the draw dialect: a face's draw block from the face
// renderer, and `draw-image`. Each makes the context of one run.
#include "boot/routines/registry.h"
#include "datatypes/image.h"
#include "runtime/stack.h"
#include "view/terminal/colors.h"
#include "view/terminal/draw/dialect.h"
#include "view/terminal/draw/walk.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/face_paint.h"
#include "view/terminal/routines.h"

namespace zep::tui::draw {

namespace {

bool silent() {
    const Cell* flag = boot::routines::field_cell("system/view/silent?");
    return flag && cell_type(flag) == type_id::logic && flag->data1 != 0;
}

// Keeps the pixels locked while they are drawn on, also when an error
// ends the draw.
class PixelLock {
  public:
    explicit PixelLock(image_codec::Bitmap* bitmap) : bitmap_(bitmap) {
        image_codec::bitmap_lock(bitmap_);
    }
    ~PixelLock() { image_codec::bitmap_unlock(bitmap_); }
    PixelLock(const PixelLock&) = delete;
    PixelLock& operator=(const PixelLock&) = delete;

  private:
    image_codec::Bitmap* bitmap_;
};

void hook_image(Cell* image, const Cell* commands) {
    draw_image(image, commands);
}

} // namespace

void draw_face(const Widget* widget, int x, int y, Rect box, uint32_t flags) {
    init_words();
    const Cell* draw = face_value(&widget->face, face_field::draw);
    if (!is_type(draw, type_id::block)) return;
    DrawContext c;
    c.origin_x = x;
    c.origin_y = y;
    c.clip = box;
    c.flags = flags;
    const Cell* font = face_value(&widget->face, face_field::font);
    // A font without a colour leaves the terminal's default.
    if (is_type(font, type_id::object) &&
        is_type(face_value(font, font_color_field), type_id::tuple))
        c.face_text_color = color_to_palette(font_color(font));
    c.text_color = c.face_text_color;
    c.silent = silent();
    Cell* saved_top = stack::arguments.top;
    Cell* block = stack::push(draw);
    run(c, block);
    stack::arguments.top = saved_top;
}

void draw_image(Cell* image, const Cell* commands) {
    init_words();
    if (!is_type(commands, type_id::block)) return;
    image_codec::Bitmap* bitmap = image::bitmap_of(image);
    DrawContext c;
    c.bitmap = bitmap;
    c.clip = {0, 0, static_cast<int>(bitmap->width), static_cast<int>(bitmap->height)};
    c.silent = silent();
    PixelLock lock(bitmap);
    Cell* saved_top = stack::arguments.top;
    Cell* block = stack::push(commands);
    run(c, block);
    stack::arguments.top = saved_top;
}

void install() {
    draw_hook = draw_face;
    gui::draw_image_hook = hook_image;
}

} // namespace zep::tui::draw
