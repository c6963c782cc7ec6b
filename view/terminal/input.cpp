/*
 * Collects raw terminal bytes and turns them into handler calls. append adds to a shared buffer
 * and counts each byte. parse takes the buffer over, decodes from its front, and returns an
 * undecoded tail to the front. An incomplete sequence is decoded as it stands once escape_wait_ms
 * pass with the count unchanged, and mouse_event keeps press state in the MouseState that parse
 * uses.
 */
#include "view/terminal/input.h"

#include <vector>

#include "datatypes/event.h"
#include "services/terminal/key_decoder.h"
#include "services/terminal/key_reader.h"

namespace zep::gui::input {

namespace {

std::vector<unsigned char> buffer;
// Bytes ever appended, and that count when a cut sequence was first seen
// waiting, with the time: a cut sequence is taken as it stands once no new
// byte came for escape_wait_ms.
uint64_t appended = 0;
// All ones means no cut sequence is waiting; clear resets it, so the next one starts a fresh wait.
uint64_t waiting_at_count = ~uint64_t{0};
int64_t waiting_since = 0;
MouseState mouse;

void deliver_key(const Handler& handler, int32_t code) {
    using namespace zep::terminal;
    if (code == key::none) return;
    if (code == key::back_tab) return handler.key(back_tab_code, true);
    if (code < 0) return handler.key(code, true);
    if (code == 8) code = 127;
    if (code == 10) code = 13;
    handler.key(code, false);
}

void deliver(const Handler& handler, const zep::terminal::DecodedInput& in) {
    using Kind = zep::terminal::DecodedInput::Kind;
    switch (in.kind) {
    case Kind::key:
        return deliver_key(handler, in.code);
    case Kind::mouse_press:
    case Kind::mouse_release: {
        MouseEvent e;
        if (mouse_event(in.param[0], in.param[1], in.param[2], in.kind == Kind::mouse_release,
                        mouse, e))
            handler.mouse(e);
        return;
    }
    case Kind::cursor_report:
        // Reports count rows and columns from 1.
        return handler.cursor_report(in.param[0] - 1, in.param[1] - 1);
    }
}

} // namespace

void append(const unsigned char* bytes, size_t count) {
    buffer.insert(buffer.end(), bytes, bytes + count);
    appended += count;
}

void clear() {
    buffer.clear();
    waiting_at_count = ~uint64_t{0};
}

size_t buffered() {
    return buffer.size();
}

MouseState& mouse_state() {
    return mouse;
}

void parse(const Handler& handler, int64_t now_ms) {
    // Handlers run scripts, which may run a nested loop that reads or clears
    // the buffer: parse a copy, and put a cut sequence back in front.
    std::vector<unsigned char> bytes;
    bytes.swap(buffer);
    size_t at = 0;
    while (at < bytes.size()) {
        zep::terminal::DecodedInput in =
            zep::terminal::decode_input(bytes.data() + at, bytes.size() - at);
        if (in.length == 0) {
            // A count different from the recorded one means bytes came since, so the wait starts
            // over: cut at count 5 at 100 ms, the sequence is decoded at 100 + escape_wait_ms only
            // if the count is still 5.
            if (appended != waiting_at_count) {
                waiting_at_count = appended;
                waiting_since = now_ms;
                break;
            }
            if (now_ms - waiting_since < zep::terminal::escape_wait_ms) break;
            zep::terminal::DecodedKey k =
                zep::terminal::decode_incomplete(bytes.data() + at, bytes.size() - at);
            at += k.length;
            deliver_key(handler, k.code);
            continue;
        }
        at += in.length;
        deliver(handler, in);
    }
    // The tail goes in front of whatever a handler's nested read appended meanwhile, keeping the
    // byte order.
    buffer.insert(buffer.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end());
}

bool mouse_event(int32_t b, int32_t column, int32_t row, bool release, MouseState& state,
                 MouseEvent& out) {
    out.x = static_cast<float>(column - 1);
    // Rows count from the UI's top, so row inline_top + 1 becomes y 0.
    out.y = static_cast<float>(row - state.inline_top - 1);
    out.wheel = 0;
    out.flags = 0;
    if (b & 4) out.flags |= event::flag::shift;
    if (b & 8) out.flags |= event::flag::alt;
    if (b & 16) out.flags |= event::flag::control;
    // Bits 0-1 give the button and bit 6 adds 4: code 64 is button 4 (wheel +1) and 65 is button 5
    // (wheel -1), while 66 and 67 give 6 and 7, which answer false.
    int32_t button = (b & 3) + ((b & 0x40) >> 4);
    switch (button) {
    case 0:
    case 1:
    case 2:
        // A change of pressed state is a press or a release: button 0 gives type 1 and then 2,
        // button 2 gives 5 and 6.
        if (state.pressed == release) {
            state.pressed = !release;
            out.type = static_cast<uint32_t>(2 * button + 1 + (release ? 1 : 0));
        } else {
            // Motion with the button held.
            out.type = event::type::over;
            out.flags |= event::flag::down;
        }
        return true;
    case 3:
        out.type = event::type::over;
        return true;
    case 4:
    case 5:
        out.type = event::type::wheel;
        out.wheel = button == 4 ? 1.0f : -1.0f;
        return true;
    default:
        return false;
    }
}

} // namespace zep::gui::input
