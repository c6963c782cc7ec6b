#include "view/terminal/input.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datatypes/event.h"

namespace zep::gui::input {
namespace {

std::vector<std::string> seen;

void on_key(int32_t code, bool special) {
    seen.push_back((special ? "special " : "key ") + std::to_string(code));
}
void on_mouse(const MouseEvent& e) {
    std::string s = "mouse " + std::to_string(e.type) + " " + std::to_string(int(e.x)) + " " +
                    std::to_string(int(e.y));
    if (e.flags) s += " flags " + std::to_string(e.flags);
    if (e.wheel != 0) s += " wheel " + std::to_string(int(e.wheel));
    seen.push_back(s);
}
void on_report(int32_t row, int32_t column) {
    seen.push_back("report " + std::to_string(row) + " " + std::to_string(column));
}
const Handler handler{on_key, on_mouse, on_report};

struct Case {
    std::string bytes;
    std::vector<std::string> events;
};

using namespace std::string_literals;
using namespace event;

std::string mouse(uint32_t type, int x, int y, uint32_t flags = 0, int wheel = 0) {
    std::string s =
        "mouse " + std::to_string(type) + " " + std::to_string(x) + " " + std::to_string(y);
    if (flags) s += " flags " + std::to_string(flags);
    if (wheel) s += " wheel " + std::to_string(wheel);
    return s;
}

// Byte sequences of xterm and tmux and what reaches the widget tree. The
// UI's top row is 3 (0-based) for the mouse reports.
const std::vector<Case> cases = {
    {"a", {"key 97"}},
    {"\xc3\xa9\xf0\x9f\x98\x80", {"key 233", "key 128512"}},
    {"\x08\n\r\t", {"key 127", "key 13", "key 13", "key 9"}},
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {"special -20", "special -21", "special -22", "special -23"}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {"special -25", "special -24", "special -25", "special -24"}},
    {"\x1b[1~\x1b[4~", {"special -25", "special -24"}}, // tmux's Home and End
    {"\x1b[3~\x1b[5~\x1b[6~", {"special -27", "special -28", "special -29"}},
    {"\x1bOP\x1bOS\x1b[15~\x1b[24~", {"special -31", "special -34", "special -35", "special -42"}},
    {"\x1b[15;2~\x1b[3;5~", {"special -35", "special -27"}}, // modifiers do not change the key
    {"\x1b[1;5A", {"special -20"}},                          // Ctrl-Up is Up
    {"\x1b[Z", {"special 10"}},                              // Shift-Tab
    {"\x1bx", {"key 120"}},                                  // Alt-x
    {"\x1b[99~", {}},                                        // unknown: nothing
    {"\x1b[12;40R", {"report 11 39"}},
    // SGR mouse: press, drag, release of the left button; the middle and
    // right buttons; modifiers; the wheel; motion without a button.
    {"\x1b[<0;10;5M\x1b[<32;11;5M\x1b[<0;11;5m",
     {mouse(type::down, 9, 1), mouse(type::over, 10, 1, flag::down), mouse(type::up, 10, 1)}},
    {"\x1b[<1;1;4M\x1b[<1;1;4m", {mouse(type::mid_down, 0, 0), mouse(type::mid_up, 0, 0)}},
    {"\x1b[<2;2;6M\x1b[<2;2;6m", {mouse(type::alt_down, 1, 2), mouse(type::alt_up, 1, 2)}},
    {"\x1b[<20;1;5M\x1b[<28;1;5m",
     {mouse(type::down, 0, 1, flag::shift | flag::control),
      mouse(type::up, 0, 1, flag::shift | flag::control | flag::alt)}},
    {"\x1b[<64;1;4M\x1b[<65;1;4M",
     {mouse(type::wheel, 0, 0, 0, 1), mouse(type::wheel, 0, 0, 0, -1)}},
    {"\x1b[<35;7;8M", {mouse(type::over, 6, 4)}},
    {"\x1b[<66;1;4M", {}}, // buttons 6 and 7 give nothing
    // Wrong parameter counts: no mouse event, no key.
    {"\x1b[<0;1M\x1b[M", {}},
    {"\x1b[<0;1;2;3;4;5M", {}},
};

std::vector<std::string> run(const std::string& bytes, size_t split) {
    seen.clear();
    clear();
    mouse_state() = MouseState{3, false};
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
    append(p, split);
    parse(handler, 0);
    append(p + split, bytes.size() - split);
    parse(handler, 1);
    EXPECT_EQ(buffered(), 0u) << bytes;
    return seen;
}

TEST(GuiInput, SequencesBecomeEventsWhateverTheReadBoundaries) {
    for (const Case& c : cases) {
        for (size_t split = 0; split <= c.bytes.size(); ++split)
            EXPECT_EQ(run(c.bytes, split), c.events) << "bytes split at " << split;
    }
}

// A lone Esc is told from a sequence cut between two reads by time: it
// waits for more bytes and is taken once none came for a while.
TEST(GuiInput, LoneEscapeWaitsForTheRestOfASequence) {
    seen.clear();
    clear();
    append(reinterpret_cast<const unsigned char*>("\x1b"), 1);
    parse(handler, 1000);
    parse(handler, 1020);
    EXPECT_TRUE(seen.empty());
    append(reinterpret_cast<const unsigned char*>("[A"), 2);
    parse(handler, 1030);
    EXPECT_EQ(seen, std::vector<std::string>{"special -20"});

    seen.clear();
    append(reinterpret_cast<const unsigned char*>("\x1b"), 1);
    parse(handler, 2000);
    parse(handler, 2039);
    EXPECT_TRUE(seen.empty());
    parse(handler, 2040);
    EXPECT_EQ(seen, std::vector<std::string>{"key 27"});
    EXPECT_EQ(buffered(), 0u);

    // The wait starts again when more of a sequence arrives.
    seen.clear();
    append(reinterpret_cast<const unsigned char*>("\x1b["), 2);
    parse(handler, 3000);
    append(reinterpret_cast<const unsigned char*>("<0;1"), 4);
    parse(handler, 3039);
    parse(handler, 3070);
    EXPECT_TRUE(seen.empty());
    append(reinterpret_cast<const unsigned char*>(";4M"), 3);
    parse(handler, 3075);
    EXPECT_EQ(seen.size(), 1u);
}

} // namespace
} // namespace zep::gui::input
