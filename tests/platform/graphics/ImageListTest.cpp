#include "platform/graphics/ImageList.h"
#include "platform/graphics/Canvas.h"

#include "PixelArt.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

// Two 3 x 2 images side by side on a lime key: a blue one with a black corner, and a red one.
TBitmap Strip() {
    TBitmap b(6, 2);
    b.Fill(clLime);
    b.Canvas().SetPixels(1, 0, clBlue);
    b.Canvas().SetPixels(2, 0, clBlack);
    b.Canvas().SetPixels(4, 1, clRed);
    b.Canvas().SetPixels(5, 1, clWhite);
    b.Canvas().SetPixels(5, 0, clRed);
    return b;
}

} // namespace

TEST(ImageListTest, AddSplitsAStripAndDrawsByIndexWithoutTheKeyColour) {
    TImageList list(3, 2);
    TBitmap strip = Strip();
    strip.SetTransparent(true); // key: the bottom-left pixel, lime
    EXPECT_EQ(list.Add(strip), 0);
    EXPECT_EQ(list.Count(), 2);
    EXPECT_EQ(list.AddMasked(Strip(), clLime), 2);
    EXPECT_EQ(list.Count(), 4);

    TBitmap target = WhiteBitmap(5, 3);
    list.Draw(target.Canvas(), 1, 1, 1);
    list.Draw(target.Canvas(), 0, 0, 7); // no such image: nothing
    EXPECT_EQ(ColorArt(target, {{clWhite, '.'}, {clRed, 'R'}}), PixelArt({".....", "...R.", "..R.."}));

    TBitmap copy;
    list.GetBitmap(0, copy);
    EXPECT_EQ(copy.Width(), 3);
    EXPECT_EQ(copy.Pixel(1, 0), clBlue);
    EXPECT_THROW(list.GetBitmap(4, copy), std::out_of_range);
}

TEST(ImageListTest, DisabledImagesAreDrawnGreyTowardTheButtonFace) {
    TImageList list(3, 2);
    list.AddMasked(Strip(), clLime);
    TBitmap target = WhiteBitmap(3, 2);
    list.Draw(target.Canvas(), 0, 0, 0, false);
    // Blue (0, 0, 255): grey 85, half-way to 240 is 162; black: 0 -> 120; the key stays out.
    EXPECT_EQ(target.Pixel(1, 0), RGB(162, 162, 162));
    EXPECT_EQ(target.Pixel(2, 0), RGB(120, 120, 120));
    EXPECT_EQ(target.Pixel(0, 0), clWhite);
}

TEST(ImageListTest, ImagesMustMatchTheListSize) {
    TImageList list(3, 2);
    EXPECT_THROW(list.Add(TBitmap(4, 2)), std::invalid_argument);
    EXPECT_THROW(list.Add(TBitmap(3, 3)), std::invalid_argument);
    EXPECT_EQ(list.Count(), 0);
    list.Add(TBitmap(3, 2));
    list.SetSize(16, 16);
    EXPECT_EQ(list.Count(), 0);
}
