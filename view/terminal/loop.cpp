#include "view/terminal/loop.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <memory>
#include <poll.h>
#include <string>
#include <unistd.h>
#include <vector>

#include "runtime/base/output_hooks.h"
#include "services/terminal/tty.h"
#include "view/terminal/deliver.h"

namespace zep::gui {

Hooks hooks{};
TerminalState state;

namespace {

constexpr int32_t cycle_ms = 33;

// Cursor position requests not answered yet.
int32_t reports_pending = 0;

// The blocking loop levels running, innermost last: the window each was
// started for (its widget number, 0 when none) and whether it was asked to
// end. A level runs until it is asked to end; closing a window ends the
// level started for it, not whichever is innermost.
struct Level {
    uint32_t window = 0;
    bool ended = false;
};
std::vector<Level> levels;

struct Timer {
    bool one_shot = false;
    bool stopped = false;
    bool removed = false;
    int32_t elapsed = 0;
    int32_t interval = 0;
    void* owner = nullptr;
    void (*callback)(void*) = nullptr;
};
std::vector<std::unique_ptr<Timer>> timers;
// Timers removed while a pass visits them are freed after it.
int timer_passes = 0;
std::vector<std::unique_ptr<Timer>> removed_timers;

// When the timers last advanced (monotonic ms), or below 0 before the first
// cycle. They advance by the real time since: a cycle that input cut short
// moves them by what it lasted, not by a whole cycle.
double timers_advanced_at = -1;

int64_t now_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000 + ts.tv_nsec / 1000000;
}

double now_precise_ms() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) * 1000.0 + static_cast<double>(ts.tv_nsec) / 1e6;
}

bool input_is_terminal() {
    return isatty(STDIN_FILENO) == 1;
}

bool output_is_terminal() {
    return isatty(STDOUT_FILENO) == 1;
}

// What puts the terminal back on any way out: the modes now set, undone.
void update_restore_sequence() {
    std::string undo;
    if (state.mouse_on) undo += "\x1b[?1000l\x1b[?1003l\x1b[?1015l\x1b[?1006l";
    if (state.alternate_entered) undo += "\x1b[?1049l";
    if (state.cursor_hidden) undo += "\x1b[?25h";
    terminal::set_restore_sequence(STDOUT_FILENO, undo.empty() ? nullptr : undo.c_str());
}

void set_private_mode(int mode, bool on) {
    char text[32];
    int n = std::snprintf(text, sizeof text, "\x1b[?%d%c", mode, on ? 'h' : 'l');
    write_sequence(text, static_cast<size_t>(n));
}

void switch_mouse(bool on) {
    for (int mode : {1000, 1003, 1015, 1006}) set_private_mode(mode, on);
    state.mouse_on = on;
    update_restore_sequence();
}

void enter_alternate_screen() {
    set_private_mode(1049, true);
    write_sequence("\x1b[2J", 4);
    state.alternate_entered = true;
    update_restore_sequence();
}

void leave_alternate_screen() {
    set_private_mode(1049, false);
    state.alternate_entered = false;
    update_restore_sequence();
}

void drain_reports();
void leave_for_exit();

// Runtime output while the terminal is ours: the inline UI goes away first
// and comes back below the text.
void before_output() {
    if (!state.active) return;
    if (hooks.erase_ui) hooks.erase_ui();
    std::fflush(nullptr);
}

void after_output() {
    if (!state.active) return;
    // The UI comes back where the output ended: the position is asked for
    // before the redraw moves the cursor into the UI, so that the answer
    // gives the UI's new top row (mouse rows are read from it).
    request_cursor_position();
    if (hooks.mark_redraw) hooks.mark_redraw();
}

void setup() {
    if (state.active || !input_is_terminal() || !output_is_terminal()) return;
    if (!terminal::enter_raw_mode(STDIN_FILENO)) return;
    terminal::watch_resize();
    terminal::take_resized();
    read_size();
    state.active = true;
    output::terminal_hooks = {before_output, after_output, leave_for_exit};
}

void restore() {
    if (!state.active) return;
    output::terminal_hooks = {nullptr, nullptr, nullptr};
    terminal::set_restore_sequence(STDOUT_FILENO, nullptr);
    terminal::restore_mode();
    state.active = false;
}

// Reads what the terminal sent; answers the number of bytes. Only a
// terminal taken over by the loop is read.
size_t read_input(bool keep) {
    if (!state.active) return 0;
    size_t total = 0;
    unsigned char bytes[4096];
    for (;;) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        if (poll(&p, 1, 0) <= 0 || !(p.revents & POLLIN)) break;
        ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
        if (n <= 0) break;
        if (keep) input::append(bytes, static_cast<size_t>(n));
        total += static_cast<size_t>(n);
        if (static_cast<size_t>(n) < sizeof bytes) break;
    }
    return total;
}

// Waits up to ms for input (a window size change ends the wait early too).
void wait_for_input(int32_t ms) {
    if (ms <= 0) return;
    if (state.active) {
        pollfd p{STDIN_FILENO, POLLIN, 0};
        poll(&p, 1, ms);
    } else {
        timespec ts{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
        nanosleep(&ts, nullptr);
    }
}

void on_key(int32_t code, bool special) {
    bool taken = hooks.key ? hooks.key(code, special) : deliver::key(code, special);
    // Raw input turns Ctrl-C into a key: one that nothing took ends the
    // program as Ctrl-C does elsewhere. The terminal is given back first,
    // which the signal's handler cannot do, so the shell goes on below the
    // UI with no cursor report owed.
    if (code == 3 && !special && !taken) {
        leave_for_exit();
        kill(getpid(), SIGINT);
    }
}

void on_mouse(const input::MouseEvent& e) {
    if (hooks.mouse)
        hooks.mouse(e);
    else
        deliver::mouse(e);
}

void on_cursor_report(int32_t row, int32_t column) {
    if (reports_pending > 0) --reports_pending;
    int32_t height = hooks.ui_height ? hooks.ui_height() : 0;
    if (row + height > state.rows) row = state.rows - height;
    state.inline_top = row < 0 ? 0 : row;
    state.inline_column = column;
    // A click read in the same batch as the answer is on the UI drawn at
    // the new top row: mouse rows are read from it at once.
    if (!state.alternate_entered) input::mouse_state().inline_top = state.inline_top;
}

const input::Handler input_handler{on_key, on_mouse, on_cursor_report};

void on_resize() {
    read_size();
    deliver::set_screen_size(state.columns, state.rows);
    // A terminal that changes size moves an inline UI with the text around
    // it (a shorter one scrolls it up, a taller one brings rows back from
    // its history): the UI is erased from where it now is and anchored
    // again where the terminal reports the cursor, as around output, so
    // that mouse rows still count from its top.
    bool inline_ui = !state.alternate_entered;
    if (inline_ui && hooks.erase_ui) hooks.erase_ui();
    if (hooks.resize)
        hooks.resize(state.columns, state.rows);
    else
        deliver::resize(state.columns, state.rows);
    if (inline_ui) after_output();
}

// The real time since the timers last advanced, in whole ms; the fraction
// left over counts towards the next step.
int32_t timer_step() {
    double now = now_precise_ms();
    if (timers_advanced_at < 0) timers_advanced_at = now;
    double passed = now - timers_advanced_at;
    constexpr double longest = 3600.0 * 1000.0;
    if (passed > longest) {
        timers_advanced_at = now;
        return static_cast<int32_t>(longest);
    }
    auto step = static_cast<int32_t>(passed);
    timers_advanced_at += step;
    return step;
}

// One cycle after its wait: timers, the frame, the input.
void cycle_work() {
    if (terminal::take_resized() && state.active) on_resize();
    advance_timers(timer_step());
    if (hooks.render_frame) hooks.render_frame();
    input::mouse_state().inline_top = state.alternate_entered ? 0 : state.inline_top;
    input::parse(input_handler, now_ms());
    if (hooks.tick) hooks.tick();
}

// A pass with no input: a size change, the timers, the frame. A cut
// sequence whose wait ran out is taken; the double-click clock, which counts
// whole cycles, is left alone.
void idle_work() {
    if (terminal::take_resized() && state.active) on_resize();
    advance_timers(timer_step());
    if (hooks.render_frame) hooks.render_frame();
    if (input::buffered() > 0) input::parse(input_handler, now_ms());
}

void ignore_key(int32_t, bool) {}
void ignore_mouse(const input::MouseEvent&) {}
const input::Handler reports_only{ignore_key, ignore_mouse, on_cursor_report};

// Waits a little for the answers to cursor position requests, so that none
// arrives after the terminal was given back (where it would be echoed and
// read by whatever reads the terminal next). Keys met meanwhile are dropped,
// as all input pending at the end is.
void drain_reports() {
    for (int waited = 0; state.active && reports_pending > 0 && waited < 250; waited += 10) {
        wait_for_input(10);
        read_input(true);
        input::parse(reports_only, now_ms());
    }
    reports_pending = 0;
}

// The terminal given back as it was found; the shell goes on below the UI.
// The windows stay: finish_outermost frees them, a way out of the process
// does not need to.
void give_back() {
    if (state.active && !state.alternate_entered) {
        int32_t below = hooks.rows_below_cursor ? hooks.rows_below_cursor() : 0;
        if (below > 0) {
            char text[32];
            int n = std::snprintf(text, sizeof text, "\x1b[%dB", below);
            write_sequence(text, static_cast<size_t>(n));
        }
        write_sequence("\r\n", 2);
    }
    if (state.mouse_on) switch_mouse(false);
    if (state.alternate_entered) leave_alternate_screen();
    show_cursor(true);
    drain_reports();
    read_input(false);
    restore();
    input::clear();
    input::mouse_state() = input::MouseState{};
}

void finish_outermost() {
    give_back();
    if (hooks.shutdown) hooks.shutdown();
}

// The process is about to end (an uncaught error, the error exit, quit, the
// end of the script): the terminal is given back whole first, so that what
// the way out writes next lands on the normal screen in cooked mode and no
// answer the terminal still owes reaches the shell. Giving back clears the
// terminal hooks, so a second call does nothing.
void leave_for_exit() {
    if (state.active) give_back();
}

} // namespace

void write_sequence(const char* bytes, size_t length) {
    if (!output_is_terminal()) return;
    std::fflush(nullptr);
    size_t done = 0;
    while (done < length) {
        ssize_t n = write(STDOUT_FILENO, bytes + done, length - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        done += static_cast<size_t>(n);
    }
}

void show_cursor(bool visible) {
    if (visible != state.cursor_hidden) return;
    set_private_mode(25, visible);
    state.cursor_hidden = !visible;
    update_restore_sequence();
}

void note_cursor(bool visible) {
    if (visible != state.cursor_hidden) return;
    state.cursor_hidden = !visible;
    update_restore_sequence();
}

void request_cursor_position() {
    // Only a terminal we read answers it; the answer is read with the input.
    if (!state.active) return;
    write_sequence("\x1b[6n", 4);
    ++reports_pending;
}

void read_size() {
    int columns = 0, rows = 0;
    if (!terminal::window_size(STDOUT_FILENO, columns, rows) &&
        !terminal::window_size(STDIN_FILENO, columns, rows))
        columns = rows = 0;
    if (columns <= 0 || rows <= 0) columns = 80, rows = 24;
    state.columns = columns;
    state.rows = rows;
}

int32_t depth() {
    int32_t running_levels = 0;
    for (const Level& level : levels)
        if (!level.ended) ++running_levels;
    return running_levels;
}

void post_quit_msg() {
    for (size_t i = levels.size(); i-- > 0;) {
        if (levels[i].ended) continue;
        levels[i].ended = true;
        return;
    }
}

void end_window_loop(uint32_t window) {
    for (size_t i = levels.size(); window && i-- > 0;) {
        if (levels[i].window != window) continue;
        levels[i].ended = true;
        return;
    }
    post_quit_msg();
}

// Takes the terminal over for the windows: raw input, the alternate screen
// when a fullscreen window wants it, mouse reporting when asked for.
void take_over() {
    setup();
    if (!state.alternate_wanted) request_cursor_position();
    if (state.alternate_wanted && !state.alternate_entered && state.active)
        enter_alternate_screen();
    bool wanted = deliver::mouse_wanted();
    if (state.active && wanted != state.mouse_on) switch_mouse(wanted);
    timers_advanced_at = now_precise_ms();
}

// Calls of do_events running (blocking or not).
int32_t running = 0;

bool do_events(bool no_wait) {
    int32_t windows = hooks.window_count ? hooks.window_count() : 0;
    // A loop started inside a running one is nested too, whatever the
    // number of windows: only the outermost gives the terminal back and
    // frees the windows.
    bool nested = no_wait || windows > 1 || !levels.empty();
    // A window shown without waiting, with no loop running, takes the
    // terminal over and is drawn at once; the terminal stays taken until
    // its last window closes (or a blocking loop around it ends).
    bool first_shown = no_wait && levels.empty() && running == 0 && windows > 0 && !state.active &&
                       input_is_terminal() && output_is_terminal();
    size_t level = levels.size();
    if (!no_wait) levels.push_back({hooks.top_window ? hooks.top_window() : 0, false});
    ++running;
    if (!nested || first_shown) {
        take_over();
    } else if (!no_wait) {
        input::clear();
    }
    bool got = false;
    int32_t elapsed = 0;
    for (;;) {
        bool ended_early = false;
        uint32_t code = deliver::guarded(
            [&] {
                got = read_input(true) > 0;
                if (no_wait && !got && !first_shown) {
                    // No input and no wait; the timers still run and what
                    // they change is drawn, so that a window shown without
                    // waiting stays live while the script waits.
                    idle_work();
                    ended_early = true;
                    return;
                }
                if (elapsed <= cycle_ms) wait_for_input(cycle_ms - elapsed);
                double start = now_precise_ms();
                cycle_work();
                // The input is parsed after the frame: a call that does not
                // wait draws what its keys and clicks changed at once, since
                // the next call draws nothing unless more input comes.
                if (no_wait && hooks.render_frame) hooks.render_frame();
                elapsed = static_cast<int32_t>(now_precise_ms() - start);
            },
            true);
        // A throw escaped the cycle (an error, such as a face's draw block
        // failing while it is rendered, was printed): this level ends, once
        // (a level that was already asked to end does not end the one
        // outside it too).
        if (code && !no_wait) levels[level].ended = true;
        if (ended_early || no_wait || levels[level].ended) break;
    }
    if (!no_wait) levels.pop_back();
    --running;
    if (nested) {
        if (!no_wait) {
            read_input(false);
            input::clear();
        }
        give_back_when_idle();
    } else {
        finish_outermost();
    }
    return got;
}

void give_back_when_idle() {
    if (running > 0 || !state.active) return;
    if (hooks.window_count && hooks.window_count() > 0) return;
    finish_outermost();
}

void add_rate_timer(void* owner, int32_t interval_ms, void (*callback)(void*)) {
    auto t = std::make_unique<Timer>();
    t->interval = interval_ms;
    t->owner = owner;
    t->callback = callback;
    timers.push_back(std::move(t));
}

void remove_rate_timer(void* owner) {
    for (size_t i = timers.size(); i-- > 0;) {
        if (timers[i]->owner != owner) continue;
        std::unique_ptr<Timer> t = std::move(timers[i]);
        timers.erase(timers.begin() + static_cast<std::ptrdiff_t>(i));
        if (timer_passes > 0) {
            t->removed = true;
            removed_timers.push_back(std::move(t));
        }
        return;
    }
}

void advance_timers(int32_t step_ms) {
    std::vector<Timer*> visiting;
    for (auto& t : timers) visiting.push_back(t.get());
    struct Pass {
        Pass() { ++timer_passes; }
        ~Pass() {
            if (--timer_passes == 0) removed_timers.clear();
        }
    } pass;
    for (Timer* t : visiting) {
        if (t->removed) continue;
        t->elapsed += step_ms;
        if (t->stopped || t->elapsed < t->interval) continue;
        t->elapsed = 0;
        t->stopped = t->one_shot;
        t->callback(t->owner);
    }
}

bool on_wait() {
    if (!state.active) return false;
    do_events(true);
    return true;
}

} // namespace zep::gui
