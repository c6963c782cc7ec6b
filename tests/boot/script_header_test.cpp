// The search for a script's Zep header in its text.
#include <gtest/gtest.h>

#include "boot/script.h"
#include "tests/services/lexer_fixture.h"

namespace {

using zep::boot::script::find_header;
using ScriptHeader = zep::testing::LexerTest;

TEST_F(ScriptHeader, FoundWhereTheWordIsFollowedByBlanksAndABracket) {
    struct Case {
        const char* text;
        bool found;
        bool system;
        size_t offset;
    } cases[] = {
        {"Zep []", true, false, 0},
        {"Zep[]", true, false, 0},
        {"#!/usr/bin/zep\nZep [Title: \"x\"]", true, false, 15},
        {"Zep \t\n\n [", true, false, 0},
        {"Zep/System [", true, true, 0},
        {"Zep/System[", true, true, 0},
        // The word Zep itself: not a part of another word, a string or a
        // comment, and followed by the bracket.
        {"MyZep [] Zep []", true, false, 9},
        {"Zep is here\nZep [", true, false, 12},
        {"Zep is here; Zep [", false, false, 0},
        {"print \"Zep [\" Zep []", true, false, 14},
        {"{Zep [\n} Zep []", true, false, 9},
        // Lines that are no source text are passed over.
        {"#!/usr/bin/env zep\n\"open\nZep []", true, false, 25},
        {"x [\nZep [] 1", true, false, 4},
        // Case-sensitive; a carriage return stops the header from being found.
        {"zep []", false, false, 0},
        {"ZEP []", false, false, 0},
        {"Zep\r\n[", false, false, 0},
        {"Zep/system [", false, false, 0},
        {"Zep", false, false, 0},
        {"", false, false, 0},
        {"print 1", false, false, 0},
    };
    for (const Case& c : cases) {
        auto header = find_header(c.text);
        EXPECT_EQ(header.found, c.found) << c.text;
        if (!c.found) continue;
        EXPECT_EQ(header.system, c.system) << c.text;
        EXPECT_EQ(header.offset, c.offset) << c.text;
    }
}

} // namespace
