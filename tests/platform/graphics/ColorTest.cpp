/*
 * Checks how a colour value packs its channels and how ColorToRGB turns system colour indexes and
 * explicit values into plain RGB.
 */
#include "platform/graphics/Color.h"

#include <gtest/gtest.h>

TEST(ColorTest, ChannelsComeFromLowByteUpward) {
    // Red is the low byte 0x39, green 0x6C and blue 0xA6, the reverse of the order the hexadecimal
    // digits suggest.
    TColor c = 0x00A66C39;
    EXPECT_EQ(GetRValue(c), 0x39);
    EXPECT_EQ(GetGValue(c), 0x6C);
    EXPECT_EQ(GetBValue(c), 0xA6);
    EXPECT_EQ(RGB(0x39, 0x6C, 0xA6), c);
}

TEST(ColorTest, ColorToRGBResolvesSystemColoursFromTheWindows7Table) {
    struct Case {
        // A system colour is clSystemColor combined with a table index; an index without an entry
        // must give black.
        TColor In;
        TColor Out;
    } cases[] = {
        {clBtnFace, RGB(240, 240, 240)},
        {clWindow, RGB(255, 255, 255)},
        {clBtnShadow, RGB(160, 160, 160)},
        {clBtnHighlight, RGB(255, 255, 255)},
        {clHighlightText, RGB(255, 255, 255)},
        {clGrayText, RGB(109, 109, 109)},
        {clHighlight, RGB(51, 153, 255)},
        {clInfoBk, RGB(255, 255, 225)},
        {clMenuBar, RGB(240, 240, 240)},
        {clScrollBar, RGB(200, 200, 200)},
        {clSystemColor | 25, clBlack},  // the table's hole
        {clSystemColor | 200, clBlack}, // beyond the table
        {clGray, clGray},
        {0x12A4A4A4, 0xA4A4A4}, // explicit: high byte dropped
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColorToRGB(c.In), c.Out) << std::hex << "input 0x" << c.In;
}
