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

} // namespace
