#include "view/terminal/renderer_hooks.h"

#include <unistd.h>

#include "view/terminal/loop.h"
#include "view/terminal/renderer.h"

namespace zep::gui {
namespace {

// Frames are written only to a terminal the loop has taken over. While the
// loop holds the alternate screen, a frame starts at its home position (the
// cursor left where the output before the view ended) and mouse rows count
// from its top.
void render_frame() {
    if (!state.active) return;
    tui::render_state.alternate_screen = state.alternate_entered;
    if (tui::render(STDOUT_FILENO) > 0) note_cursor(tui::cursor_shown());
}

void erase_ui() {
    tui::erase_inline_ui(STDOUT_FILENO);
}

void redraw_ui() {
    tui::render_state.alternate_screen = state.alternate_entered;
    tui::redraw_inline_ui(STDOUT_FILENO);
    if (tui::render_state.drawn) note_cursor(tui::cursor_shown());
}

} // namespace

void install_renderer_hooks() {
    hooks.render_frame = render_frame;
    hooks.erase_ui = erase_ui;
    hooks.mark_redraw = redraw_ui;
    hooks.shutdown = tui::reset_renderer;
}

} // namespace zep::gui
