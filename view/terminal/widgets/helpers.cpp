// The ui text and the owned type state of widgets.
#include "runtime/base/heap.h"
#include "runtime/value_make.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui::kit {

void set_ui(Widget* widget, const Cell* string) {
    if (is_type(string, type_id::string)) widget->ui = value::series_node(string);
}

void free_type_state(Widget* widget) {
    if (!widget->type_state) return;
    if (widget->type == canonical("rich-text")) {
        free_runs(static_cast<RichTextState*>(widget->type_state)->runs);
        heap::free(widget->type_state);
    } else if (widget->type == canonical("field")) {
        heap::free(widget->type_state);
    } else {
        return; // a text list keeps a number there
    }
    widget->type_state = nullptr;
}

} // namespace zep::tui::kit
