/*
 * Checks the text form of a GUID on one fixed value, then draws a thousand new identifiers and
 * tests each for its shape and all of them together for being distinct.
 */
#include "platform/os/Guid.h"

#include <gtest/gtest.h>
#include <set>

TEST(Guid, RegistryFormIsThirtyEightUpperCaseCharacters) {
    TGuid Guid;
    Guid.D1 = 0x0a1b2c3d;
    Guid.D2 = 0x4e5f;
    Guid.D3 = 0x0a6b;
    // The eight bytes of D4 print in array order; the first two stand before the last hyphen and
    // the other six after it.
    const std::uint8_t Tail[8] = {0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0x03};
    std::copy(std::begin(Tail), std::end(Tail), Guid.D4);
    EXPECT_EQ(GuidToString(Guid), "{0A1B2C3D-4E5F-0A6B-8C7D-8E9FA0B1C203}");
}

namespace {

// {8-4-4-4-12} in upper-case hexadecimal, version 4 and the RFC 4122 variant.
bool IsRandomGuidText(const std::string& Text) {
    if (Text.size() != 38 || Text.front() != '{' || Text.back() != '}')
        return false;
    for (std::size_t I = 1; I < 37; ++I) {
        // The brace takes index 0, so groups of 8, 4, 4 and 4 digits put the hyphens at 9, 14, 19
        // and 24.
        bool Hyphen = I == 9 || I == 14 || I == 19 || I == 24;
        char C = Text[I];
        if (Hyphen ? C != '-' : !((C >= '0' && C <= '9') || (C >= 'A' && C <= 'F')))
            return false;
    }
    // Index 15 opens the third group and holds the version; index 20 opens the fourth, where
    // variant bits 10 leave only 8, 9, A or B.
    return Text[15] == '4' && std::string("89AB").find(Text[20]) != std::string::npos;
}

} // namespace

TEST(Guid, NewIdentifiersAreRandomVersionFourAndDistinct) {
    std::set<std::string> Seen;
    for (int I = 0; I < 1000; ++I) {
        std::string Text = NewGuidString();
        ASSERT_TRUE(IsRandomGuidText(Text)) << Text;
        Seen.insert(Text);
    }
    EXPECT_EQ(Seen.size(), 1000u);
}
