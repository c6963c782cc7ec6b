// The terminal GUI's event loop: it owns the terminal while a view is shown
// (raw input, mouse reporting, the alternate screen for fullscreen windows,
// the cursor), runs in cycles of about 33 ms that read input, run the
// timers, ask for a frame and parse the input, and gives the terminal back
// when the outermost loop ends or the process leaves any other way.
//
// What lies above the loop (the renderer and the widget tree) plugs in
// through `hooks`; each hook left null does nothing (the event hooks then
// deliver straight to `system/view/awake`, see deliver.h).
#pragma once
#include <cstdint>

#include "view/terminal/input.h"

namespace zep::gui {

struct Hooks {
    // Each cycle: draw a frame when one is marked (the renderer).
    void (*render_frame)();
    // Before runtime output: erase the inline UI and mark it as not drawn.
    void (*erase_ui)();
    // After runtime output: mark a redraw.
    void (*mark_redraw)();
    // When the outermost loop ends: rows of the UI below the terminal
    // cursor, which is moved down past them.
    int32_t (*rows_below_cursor)();
    // Rows of the inline UI: a UI that would reach below the window is
    // anchored higher.
    int32_t (*ui_height)();
    // Number of open windows (a loop with more than one open is nested).
    int32_t (*window_count)();
    // The window a blocking loop level is started for: the last one opened
    // (a widget number, 0 when none).
    uint32_t (*top_window)();
    // Input: answers whether the key was taken. Defaults deliver to
    // system/view/awake.
    bool (*key)(int32_t code, bool special);
    void (*mouse)(const input::MouseEvent& event);
    void (*resize)(int32_t columns, int32_t rows);
    // Each cycle after the input: the double-click counter.
    void (*tick)();
    // When the outermost loop ends: free windows and buffers.
    void (*shutdown)();
};
extern Hooks hooks;

struct TerminalState {
    bool active = false;        // raw mode set by the loop
    bool mouse_on = false;      // mouse reporting enabled
    bool cursor_hidden = false; // private mode 25 reset
    bool alternate_wanted = false;
    bool alternate_entered = false;
    int32_t columns = 80, rows = 24;
    int32_t inline_top = 0, inline_column = 0;
};
extern TerminalState state;

// Runs the loop: with no_wait one non-blocking cycle (ends at once when no
// input is pending); else a blocking loop level that runs until
// post_quit_msg ends it or a throw escapes a cycle. True when the last cycle
// read input.
bool do_events(bool no_wait);

// Gives the terminal back when a window shown without waiting held it and
// no window and no loop are left.
void give_back_when_idle();

// Ends the innermost blocking loop level still running, after its current
// cycle.
void post_quit_msg();

// Ends the loop level started for the window (a widget number) when one
// runs, else the innermost: a window closed under a nested window's loop
// leaves that loop running.
void end_window_loop(uint32_t window);

// Blocking loop levels running and not yet asked to end.
int32_t depth();

// Writes one sequence to standard output in one write (when standard output
// is a terminal).
void write_sequence(const char* bytes, size_t length);
// Shows or hides the cursor (private mode 25), writing only on a change.
void show_cursor(bool visible);
// The cursor was shown or hidden by a sequence written elsewhere (a frame):
// the state follows, so that every way out shows it again.
void note_cursor(bool visible);
// Asks for the cursor position; the report is read with the input. Never
// written when standard input is not a terminal.
void request_cursor_position();
// Reads the window size into state (80 x 24 when unknown).
void read_size();

// Timers: each repeating timer calls its callback with its owner when its
// interval has passed; the loop advances them every cycle.
void add_rate_timer(void* owner, int32_t interval_ms, void (*callback)(void* owner));
// Removes the owner's last added timer.
void remove_rate_timer(void* owner);
// Advances every timer by step ms (one expiry per timer and pass at most).
void advance_timers(int32_t step_ms);

// The wait hook: one non-blocking cycle while the terminal is active;
// false when it is not.
bool on_wait();

} // namespace zep::gui
