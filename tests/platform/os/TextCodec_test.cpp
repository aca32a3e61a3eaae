#include "platform/os/TextCodec.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// UTF-8 text and the bytes the IDE's code page gives it. A character the code page cannot hold comes
// out as one "?" whatever its UTF-8 length.
TEST(AnsiCodePage, ConvertsToAndFromUtf8) {
    const struct {
        std::string utf8;
        std::string ansi;
        bool roundTrip;
        const char* why;
    } cases[] = {
        {"ASCII only", "ASCII only", true, "plain text is left alone"},
        {"\xC3\xA9t\xC3\xA9", "\xE9t\xE9", true, "été: Latin-1 letters"},
        {"\xE2\x82\xAC 5", "\x80 5", true, "the euro sign lives at 0x80"},
        {"\xC5\x92uvre \xE2\x80\x94 \xC5\xB8", "\x8Cuvre \x97 \x9F", true, "Œ, em dash, Ÿ from 0x80..0x9F"},
        {"\xC2\x81", "\x81", true, "an unassigned byte stands for the C1 control of its value"},
        {"\xCE\xA9mega", "?mega", false, "Greek capital omega: not in the code page"},
        {"a\xE4\xB8\xAD\xF0\x9F\x98\x80z", "a??z", false, "a three- and a four-byte character"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8ToAnsi(c.utf8), c.ansi) << c.why;
        if (c.roundTrip) {
            EXPECT_EQ(AnsiToUtf8(c.ansi), c.utf8) << c.why;
        }
    }
}

// Every byte of the code page comes back as itself, so a file read and written again keeps its bytes.
TEST(AnsiCodePage, EveryByteSurvivesARoundTrip) {
    std::string all;
    for (int b = 1; b < 256; ++b)
        all += static_cast<char>(b);
    EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(all)), all);
}

// UTF-16LE is read four ASCII units at a time; every other character, and a text that ends inside a
// group of four, must come out as one unit at a time would give it, wherever it falls.
TEST(Utf16Le, DecodesEveryCharacterWhereverItFallsAmongAsciiUnits) {
    const std::string Others[] = {"\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9F\x98\x80", std::string(1, '\x7F')};
    for (const std::string& Other : Others)
        for (std::size_t Before = 0; Before < 9; ++Before)
            for (std::size_t After = 0; After < 5; ++After) {
                const std::string Text = std::string(Before, 'a') + Other + std::string(After, 'z');
                std::string Back;
                ASSERT_TRUE(Utf16LeToUtf8(Utf8ToUtf16Le(Text), Back)) << Text;
                EXPECT_EQ(Back, Text);
            }
}

TEST(Utf16Le, RefusesUnpairedSurrogatesAndAnOddByteCount) {
    const std::string High("\x3D\xD8", 2), Low("\x00\xDE", 2), A("a\0", 2);
    for (std::size_t Before = 0; Before < 6; ++Before) {
        std::string Lead;
        for (std::size_t I = 0; I < Before; ++I)
            Lead += A;
        std::string Ignored;
        EXPECT_TRUE(Utf16LeToUtf8(Lead + High + Low + A, Ignored)) << Before;
        EXPECT_FALSE(Utf16LeToUtf8(Lead + High + A + A + A, Ignored)) << Before;
        EXPECT_FALSE(Utf16LeToUtf8(Lead + Low + High + A, Ignored)) << Before;
        EXPECT_FALSE(Utf16LeToUtf8(Lead + High, Ignored)) << Before;
        EXPECT_FALSE(Utf16LeToUtf8(Lead + A + "b", Ignored)) << Before;
    }
}

} // namespace
