// The terminal GUI's input: the bytes the terminal sends while a view is
// shown, kept in a buffer and parsed each loop cycle into keys, mouse
// events and cursor position reports. Keys are decoded by the shared key
// decoder (services/terminal/key_decoder). A sequence cut at the end of the
// buffer waits for the next bytes; when none came for escape_wait_ms it is
// taken as it stands, so a lone Esc is told from a split sequence by time.
#pragma once
#include <cstddef>
#include <cstdint>

namespace zep::gui::input {

// Special key code of Shift-Tab as the widget tree receives it (key 9 with
// the shift flag there).
constexpr int32_t back_tab_code = 10;

// One mouse event from an SGR report: the event type id (event!), the cell
// relative to the UI's top-left, the modifier and button flags, the wheel
// amount.
struct MouseEvent {
    uint32_t type;
    float x, y;
    uint32_t flags;
    float wheel;
};

struct Handler {
    // A key: a code point (control keys as their code, 8 given as 127 and
    // 10 as 13), or with special set a negative key code or back_tab_code.
    void (*key)(int32_t code, bool special);
    void (*mouse)(const MouseEvent& event);
    // A cursor position report, 0-based.
    void (*cursor_report)(int32_t row, int32_t column);
};

// Appends bytes read from the terminal.
void append(const unsigned char* bytes, size_t count);
// Forgets the buffered bytes.
void clear();
size_t buffered();

// Parses the buffered bytes, calling the handler for each event; now_ms is
// a monotonic clock in milliseconds. Bytes of a sequence not complete yet
// stay buffered.
void parse(const Handler& handler, int64_t now_ms);

// The mouse state of SGR decoding: the row of the UI's top (0-based) and the
// last press or release seen (starts released).
struct MouseState {
    int32_t inline_top = 0;
    bool pressed = false;
};

// Turns an SGR report (button code, 1-based column and row, press or
// release) into an event; false when the report gives none (buttons 6, 7).
bool mouse_event(int32_t button_code, int32_t column, int32_t row, bool release, MouseState& state,
                 MouseEvent& out);

// The state parse uses for mouse reports.
MouseState& mouse_state();

} // namespace zep::gui::input
