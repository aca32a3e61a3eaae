#include "platform/os/Guid.h"

#include <gtest/gtest.h>
#include <regex>
#include <set>

TEST(Guid, RegistryFormIsThirtyEightUpperCaseCharacters) {
    TGuid Guid;
    Guid.D1 = 0x0a1b2c3d;
    Guid.D2 = 0x4e5f;
    Guid.D3 = 0x0a6b;
    const std::uint8_t Tail[8] = {0x8c, 0x7d, 0x8e, 0x9f, 0xa0, 0xb1, 0xc2, 0x03};
    std::copy(std::begin(Tail), std::end(Tail), Guid.D4);
    EXPECT_EQ(GuidToString(Guid), "{0A1B2C3D-4E5F-0A6B-8C7D-8E9FA0B1C203}");
}

TEST(Guid, NewIdentifiersAreRandomVersionFourAndDistinct) {
    const std::regex Form("\\{[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}\\}");
    std::set<std::string> Seen;
    for (int I = 0; I < 1000; ++I) {
        std::string Text = NewGuidString();
        ASSERT_TRUE(std::regex_match(Text, Form)) << Text;
        Seen.insert(Text);
    }
    EXPECT_EQ(Seen.size(), 1000u);
}
