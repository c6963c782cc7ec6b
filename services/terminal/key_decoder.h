// Turns the bytes a terminal sends for key presses into key codes. Keys
// without a character have negative codes (the same numbers the terminal
// GUI uses); a key with a character gives its code point, control
// characters included (Ctrl-A is 1, Tab 9, Enter 13, Esc 27).
#pragma once
#include <cstddef>
#include <cstdint>

namespace zep::terminal {

namespace key {
constexpr int32_t none = 0; // a key without a character and without a code
constexpr int32_t enter = 13;
constexpr int32_t escape = 27;
constexpr int32_t up = -20;
constexpr int32_t down = -21;
constexpr int32_t right = -22;
constexpr int32_t left = -23;
constexpr int32_t end = -24;
constexpr int32_t home = -25;
constexpr int32_t insert = -26;
constexpr int32_t delete_ = -27;
constexpr int32_t page_up = -28;
constexpr int32_t page_down = -29;
constexpr int32_t back_tab = -30; // Shift-Tab; decode_key answers key::none for it
constexpr int32_t f1 = -31;       // F1 to F12 are -31 to -42
constexpr int32_t f12 = -42;
} // namespace key

struct DecodedKey {
    size_t length; // bytes taken; 0 when the bytes begin a key that is not complete yet
    int32_t code;
};

// Decodes the key at the start of [bytes, bytes + count). An escape byte
// alone, or the start of a sequence, answers length 0: the caller reads on,
// or takes a lone Esc when no more bytes come in a short while
// (decode_lone_escape). Escape followed by a character is that character
// (Alt held). Unknown sequences are taken whole as key::none; malformed
// UTF-8 gives U+FFFD for the bytes that cannot form a character.
DecodedKey decode_key(const unsigned char* bytes, size_t count);

// Everything a terminal sends on its input: keys, mouse reports (mouse
// modes 1000, 1003, 1006) and cursor position reports.
struct DecodedInput {
    enum class Kind : uint8_t { key, mouse_press, mouse_release, cursor_report };
    size_t length; // bytes taken; 0 when the input is not complete yet
    Kind kind;
    int32_t code;     // key: as decode_key, with key::back_tab for Shift-Tab
    int32_t param[3]; // mouse: button code, column, row (1-based); report: row, column
};

// Decodes the key or report at the start of the bytes. A CSI sequence ending
// in "M" or "m" with three parameters is a mouse press or release (with or
// without the SGR "<" marker); one ending in "R" with two parameters is a
// cursor position report.
DecodedInput decode_input(const unsigned char* bytes, size_t count);

// What the pending bytes mean when nothing more arrived: a lone Esc, or a
// cut sequence taken whole as key::none (a cut UTF-8 character as U+FFFD).
DecodedKey decode_incomplete(const unsigned char* bytes, size_t count);

// Bytes a malformed UTF-8 sequence at p spans: its lead and the
// continuation bytes that follow it, at most `asked` (the length the lead
// announces) and `available`.
size_t malformed_length(const unsigned char* p, size_t available, size_t asked);

} // namespace zep::terminal
