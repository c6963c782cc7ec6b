// The screen renderer: turns the cell buffer into one frame of text and
// escape sequences and writes it in one write. The first frame after
// anything that makes the screen unknown (start, resize, an erased inline
// UI, a switch of screens) is written whole; after that only the cells that
// differ from the previous frame are written, each run of them after one
// cursor move, and a frame where nothing changed writes nothing.
//
// Inline UIs are drawn below the prompt and located by rows-up: the number
// of rows the cursor sits below the UI's top row after a frame. The
// alternate screen starts every whole frame at the home position.
#pragma once
#include <cstdint>
#include <string>

#include "view/terminal/cells.h"

namespace zep::tui {

// What the renderer asks of the widget tree at each frame. Installed by the
// widget tree; while none is installed, render draws nothing.
struct FrameSource {
    // The current window's box in cells (x0, y0, x1, y1); false when no
    // window is shown.
    bool (*window_box)(double box[4]);
    // Draws the current window's widgets into the cell buffer.
    void (*draw)();
    // Whether the focused widget shows a caret.
    bool (*caret_focused)();
    // Keeps the inline UI inside the console before a frame (may be null).
    void (*hold_inline)();
};
void set_frame_source(const FrameSource* source);

struct RenderState {
    bool redraw = false;           // a frame must be rendered
    bool alternate_screen = false; // a fullscreen window owns the alternate screen
    int rows_up = 0;               // rows between the UI's top row and the cursor
    int caret_column = 0;          // where the focused caret wants the cursor
    int caret_row = 0;
    bool drawn = false; // a frame has been written
};
extern RenderState render_state;

// Marks that something visible changed.
inline void mark_redraw() {
    render_state.redraw = true;
}
// Forgets the previous frame, so that the next one is written whole (after
// the screen was cleared, switched or resized, or the terminal was given
// back and taken again).
void forget_previous_frame();

// Appends the sequences that change the terminal's style from `previous` to
// `next` (attributes one sequence each, then colours); answers next.
const TuiCell& sgr_diff(std::string& out, const TuiCell& previous, const TuiCell& next);

// Composes the cell buffer into a frame (in frame_output()): whole, or the
// changes since the previous frame when that is known. caret tells whether
// the focused widget shows a caret. Clears the redraw flag, sets drawn.
void compose_screen(bool caret);
// The bytes of the last composed frame.
const std::string& frame_output();

// One pass: when a redraw is due, fits the cell buffer to the current
// window, clears it, has the widget tree draw into it, composes the frame
// and writes it to fd in one write. Answers the bytes written.
size_t render(int fd);

// Before other output while an inline UI is shown: moves the cursor back to
// the UI's top row and erases from there to the end of the screen. The UI
// is written whole again by the next render (redraw_inline_ui).
void erase_inline_ui(int fd);
// After other output: the next frame redraws the UI in full below it.
void redraw_inline_ui(int fd);

// Writes all bytes to fd, retrying after interruptions and partial writes.
void write_all(int fd, const char* bytes, size_t length);

// Whether the last frame left the terminal's cursor shown (true before any).
bool cursor_shown();

// Leaves the terminal: frees the cell buffer and forgets every frame.
void reset_renderer();

} // namespace zep::tui
