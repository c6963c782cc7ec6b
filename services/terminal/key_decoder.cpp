#include "services/terminal/key_decoder.h"

#include "runtime/unicode/utf8.h"

namespace zep::terminal {

namespace {

constexpr unsigned char esc = 0x1B;
constexpr int32_t replacement = 0xFFFD;
// A control sequence longer than this is not one a keyboard sends: it is
// taken whole as soon as this many bytes are seen.
constexpr size_t longest_sequence = 32;

// Cursor keys and the few others that end in a letter (CSI or SS3).
int32_t letter_key(unsigned char final_byte) {
    switch (final_byte) {
    case 'A':
        return key::up;
    case 'B':
        return key::down;
    case 'C':
        return key::right;
    case 'D':
        return key::left;
    case 'H':
        return key::home;
    case 'F':
        return key::end;
    case 'P':
    case 'Q':
    case 'R':
    case 'S':
        return key::f1 - (final_byte - 'P');
    default:
        return key::none;
    }
}

// Keys of the form CSI number ~ (modifiers after a ";" do not change them).
int32_t tilde_key(int number) {
    switch (number) {
    case 1:
    case 7:
        return key::home;
    case 4:
    case 8:
        return key::end;
    case 2:
        return key::insert;
    case 3:
        return key::delete_;
    case 5:
        return key::page_up;
    case 6:
        return key::page_down;
    case 11:
    case 12:
    case 13:
    case 14:
    case 15:
        return key::f1 - (number - 11);
    case 17:
    case 18:
    case 19:
    case 20:
    case 21:
        return key::f1 - 5 - (number - 17);
    case 23:
    case 24:
        return key::f1 - 10 - (number - 23);
    default:
        return key::none;
    }
}

// ESC [ parameters final: parameters are digits and ";" (and the private
// markers "<=>?"), the final byte lies in 0x40-0x7E. Up to four parameters
// are kept; more are dropped.
DecodedInput decode_csi(const unsigned char* bytes, size_t count) {
    using Kind = DecodedInput::Kind;
    int first = -1;
    int32_t params[4] = {0, 0, 0, 0};
    int param_count = 1;
    for (size_t i = 2; i < count; ++i) {
        unsigned char b = bytes[i];
        if (b >= 0x40 && b <= 0x7E) {
            if ((b == 'M' || b == 'm') && param_count == 3)
                return {i + 1,
                        b == 'M' ? Kind::mouse_press : Kind::mouse_release,
                        key::none,
                        {params[0], params[1], params[2]}};
            if (b == 'R' && param_count == 2)
                return {i + 1, Kind::cursor_report, key::none, {params[0], params[1], 0}};
            if (b == 'Z') return {i + 1, Kind::key, key::back_tab, {}};
            if (b == '~') return {i + 1, Kind::key, tilde_key(first), {}};
            return {i + 1, Kind::key, letter_key(b), {}};
        }
        if (b >= '0' && b <= '9') {
            if (param_count == 1) first = (first < 0 ? 0 : first) * 10 + (b - '0');
            if (first > 1000) first = 1000;
            int32_t& p = params[param_count <= 4 ? param_count - 1 : 3];
            if (param_count <= 4 && p < 100000) p = p * 10 + (b - '0');
        } else if (b == ';') {
            ++param_count;
        } else if (b < 0x20 || b > 0x3F) {
            // Not part of a sequence: the escape and "[" were typed keys.
            return {1, Kind::key, key::escape, {}};
        }
    }
    // Not complete yet. A long run is read to its final byte when that has
    // arrived (above), so none of it is taken as typed keys; one that goes
    // on past any key's length is taken whole instead of waiting for ever.
    if (count >= longest_sequence) return {count, Kind::key, key::none, {}};
    return {0, Kind::key, key::none, {}};
}

// ESC O, optional modifier digits, final: the SS3 keys (F1-F4, cursor keys
// in application mode). Anything else after ESC O is the unknown key it
// ends.
DecodedKey decode_ss3(const unsigned char* bytes, size_t count) {
    for (size_t i = 2; i < count; ++i) {
        unsigned char b = bytes[i];
        if (b >= 0x40 && b <= 0x7E) return {i + 1, letter_key(b)};
        if (!(b >= '0' && b <= '9') && b != ';') return {i + 1, key::none};
        if (i + 1 >= longest_sequence) return {i + 1, key::none};
    }
    return {0, key::none};
}

DecodedKey decode_character(const unsigned char* bytes, size_t count) {
    if (bytes[0] < 0x80) return {1, bytes[0]};
    unicode::Utf8Char c = unicode::decode_utf8_checked(bytes, static_cast<uint32_t>(count));
    switch (c.status) {
    case unicode::Utf8Char::ok:
        return {c.length, c.cp};
    case unicode::Utf8Char::truncated:
        return {0, key::none};
    default:
        return {malformed_length(bytes, count, c.length), replacement};
    }
}

} // namespace

size_t malformed_length(const unsigned char* p, size_t available, size_t asked) {
    size_t n = 1;
    while (n < asked && n < available && (p[n] & 0xC0) == 0x80) ++n;
    return n;
}

DecodedInput decode_input(const unsigned char* bytes, size_t count) {
    using Kind = DecodedInput::Kind;
    auto as_input = [](DecodedKey k) { return DecodedInput{k.length, Kind::key, k.code, {}}; };
    if (count == 0) return {0, Kind::key, key::none, {}};
    if (bytes[0] != esc) return as_input(decode_character(bytes, count));
    if (count == 1) return {0, Kind::key, key::none, {}};
    unsigned char second = bytes[1];
    if (second == '[') return decode_csi(bytes, count);
    if (second == 'O') return as_input(decode_ss3(bytes, count));
    if (second == esc) return {1, Kind::key, key::escape, {}};
    // Alt and a character: the character.
    DecodedKey c = decode_character(bytes + 1, count - 1);
    if (c.length == 0) return as_input(c);
    return {c.length + 1, Kind::key, c.code, {}};
}

DecodedKey decode_key(const unsigned char* bytes, size_t count) {
    DecodedInput in = decode_input(bytes, count);
    if (in.kind != DecodedInput::Kind::key || in.code == key::back_tab)
        return {in.length, key::none};
    return {in.length, in.code};
}

DecodedKey decode_incomplete(const unsigned char* bytes, size_t count) {
    if (count == 0) return {0, key::none};
    if (bytes[0] == esc) {
        if (count == 1) return {1, key::escape};
        // ESC [ or ESC O with nothing after it: Alt and the character.
        if (count == 2) return {2, bytes[1]};
        return {count, key::none};
    }
    return {count, replacement};
}

} // namespace zep::terminal
