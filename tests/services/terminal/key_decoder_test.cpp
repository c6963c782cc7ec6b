#include "services/terminal/key_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace zep::terminal {
namespace {

struct Case {
    const char* bytes;
    size_t length; // expected bytes taken
    int32_t code;
};

// Byte sequences terminals send, and what they decode to. Home and End come
// in the forms of xterm (CSI H/F, SS3 H/F), the VT220 (CSI 1~/4~) and rxvt
// (CSI 7~/8~); tmux sends CSI 1~ and CSI 4~.
const Case cases[] = {
    {"a", 1, 'a'},
    {"\r", 1, key::enter},
    {"\t", 1, '\t'},
    {"\x01", 1, 1},
    {"\x03", 1, 3},
    {"\x7f", 1, 127},
    {"\xc3\xa9", 2, 0xE9},
    {"\xe4\xb8\xad", 3, 0x4E2D},
    {"\xf0\x9f\x98\x80", 4, 0x1F600},
    {"\x1b[A", 3, key::up},
    {"\x1b[B", 3, key::down},
    {"\x1b[C", 3, key::right},
    {"\x1b[D", 3, key::left},
    {"\x1bOA", 3, key::up},
    {"\x1bOD", 3, key::left},
    {"\x1b[H", 3, key::home},
    {"\x1b[F", 3, key::end},
    {"\x1bOH", 3, key::home},
    {"\x1bOF", 3, key::end},
    {"\x1b[1~", 4, key::home},
    {"\x1b[4~", 4, key::end},
    {"\x1b[7~", 4, key::home},
    {"\x1b[8~", 4, key::end},
    {"\x1b[2~", 4, key::insert},
    {"\x1b[3~", 4, key::delete_},
    {"\x1b[5~", 4, key::page_up},
    {"\x1b[6~", 4, key::page_down},
    {"\x1b[1;5C", 6, key::right}, // modifiers do not change the key
    {"\x1b[3;2~", 6, key::delete_},
    {"\x1bOP", 3, -31},
    {"\x1bO2P", 4, -31}, // Shift-F1 as some terminals send it
    {"\x1bO5A", 4, key::up},
    {"\x1b[15~", 5, -35},
    {"\x1b[17~", 5, -36},
    {"\x1b[24~", 5, -42},
    {"\x1b[1;2P", 6, -31},
    {"\x1b[Z", 3, key::none},         // Shift-Tab: no character, no code
    {"\x1b[<0;10;5M", 10, key::none}, // a mouse report is no key
    {"\x1b[12;40R", 8, key::none},    // nor is a cursor position report
    {"\x1b[99~", 5, key::none},       // unknown
    {"\x1b\x1b", 1, key::escape},
    {"\x1bx", 2, 'x'},    // Alt-x
    {"\xff", 1, 0xFFFD},  // cannot begin a character
    {"\xc3(", 1, 0xFFFD}, // broken sequence: the lead byte alone
    {"ab", 1, 'a'},       // one key at a time
    {"\x1b[Ax", 3, key::up},
};

TEST(KeyDecoder, DecodesTheSequencesTerminalsSend) {
    for (const Case& c : cases) {
        std::string bytes(c.bytes);
        DecodedKey k =
            decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        EXPECT_EQ(k.length, c.length) << "bytes " << ::testing::PrintToString(bytes);
        EXPECT_EQ(k.code, c.code) << "bytes " << ::testing::PrintToString(bytes);
    }
}

// A sequence that is not complete yet asks for more bytes; when none come,
// the escape alone is Esc and a cut sequence is taken whole.
TEST(KeyDecoder, IncompleteSequencesWaitThenResolve) {
    const char* incomplete[] = {"\x1b", "\x1b[", "\x1bO", "\x1b[1", "\x1b[1;", "\xe4\xb8", "\xf0"};
    for (const char* text : incomplete) {
        std::string bytes(text);
        const auto* p = reinterpret_cast<const unsigned char*>(bytes.data());
        EXPECT_EQ(decode_key(p, bytes.size()).length, 0u) << ::testing::PrintToString(bytes);
        DecodedKey k = decode_incomplete(p, bytes.size());
        EXPECT_EQ(k.length, bytes.size()) << ::testing::PrintToString(bytes);
    }
    const unsigned char esc[] = {0x1b};
    EXPECT_EQ(decode_incomplete(esc, 1).code, key::escape);
    const unsigned char cut[] = {0xe4, 0xb8};
    EXPECT_EQ(decode_incomplete(cut, 2).code, 0xFFFD);
}

// A run of parameter bytes that never ends is taken as one unknown key
// instead of waiting for ever.
TEST(KeyDecoder, OverlongSequenceIsTakenWhole) {
    std::string bytes = "\x1b[" + std::string(40, '1');
    DecodedKey k = decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_GT(k.length, 0u);
    EXPECT_EQ(k.code, key::none);
}

// A long sequence whose final byte has arrived is taken to that byte: none
// of its parameters are left to be read as typed keys.
TEST(KeyDecoder, LongSequenceIsTakenToItsFinalByte) {
    std::string sequence = "\x1b[1;2;3;4;5;6;7;8;9;10;11;12;13;99x";
    std::string bytes = sequence + "a";
    DecodedKey k = decode_key(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    EXPECT_EQ(k.length, sequence.size());
    EXPECT_EQ(k.code, key::none);
}

} // namespace
} // namespace zep::terminal
