// progress: a bar of characters that TUI-helpers/make-progress-ui writes
// into the face text; drawn as it stands (no escape sequences).
#include "runtime/stack.h"
#include "view/terminal/widgets/kit.h"
#include "view/terminal/widgets/widgets.h"

namespace zep::tui {

namespace {

int progress_update(Widget* widget) {
    kit::call_helper(widget, "make-progress-ui");
    stack::pop(1);
    return 0;
}

void render_progress(Widget* widget, int x, int y) {
    render_face(x, y, widget, 0);
}

} // namespace

Widget* make_progress(Widget* widget) {
    widget->update = progress_update;
    widget->render = render_progress;
    progress_update(widget);
    return widget;
}

} // namespace zep::tui
