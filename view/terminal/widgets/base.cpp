// base: the generic look, or, with a `caret` option naming another face, an
// invisible marker that puts the terminal cursor at its own position while
// that face has the focus.
#include "runtime/symbol.h"
#include "view/terminal/face_fields.h"
#include "view/terminal/renderer.h"
#include "view/terminal/widget_tree.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

void caret_option(Widget* widget, int x, int y) {
    uint32_t caret = kit::canonical("caret");
    const Cell* options = kit::widget_field(widget, face_field::options);
    if (!kit::is_type(options, type_id::block)) return;
    uint32_t count;
    const Cell* values = series_cells(options, count);
    if (count % 2 != 0) return;
    for (uint32_t i = 0; i < count; i += 2) {
        if (!kit::is_word(values + i, caret)) continue;
        widget->flags |= kit::flag::caret_option;
        if (!kit::is_type(values + i + 1, type_id::object)) continue;
        Widget* target = face_widget(values + i + 1);
        if (!target) continue;
        if (!(target->flags & widget_flag::caret)) {
            target->flags |= widget_flag::caret;
            count_caret(target);
        }
        if (target->flags & widget_flag::focused) {
            render_state.caret_column = x;
            render_state.caret_row = y;
        }
    }
}

namespace {

void render_base(Widget* widget, int x, int y) {
    if (widget->flags & kit::flag::caret_option) {
        caret_option(widget, x, y);
        return;
    }
    render_face(x, y, widget, attr::escapes);
}

} // namespace

Widget* make_base(Widget* widget) {
    widget->render = render_base;
    caret_option(widget, 0, 0);
    return widget;
}

} // namespace zep::tui
