#include "controls/layout/OrvGraphics.h"

#include "PixelText.h"

#include <gtest/gtest.h>

namespace {

constexpr TColor kBackground = RGB(255, 0, 255); // a colour no ramp below produces

TBitmap Blank(int w, int h) {
    TBitmap b(w, h);
    b.Fill(kBackground);
    return b;
}

TEST(FillBandedGradient, NoBandsPaintsNothingAndFails) {
    for (int count : {0, -1}) {
        TBitmap b = Blank(8, 4);
        EXPECT_FALSE(FillBandedGradient(b.Canvas(), {0, 0, 8, 4}, count, clBlack, clWhite, bdLeftToRight));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(b.Pixel(x, y), kBackground) << "count " << count << " at " << x << "," << y;
    }
}

// Four bands from black to white: 63.75 per step, so 127.5 rounds to the even 128 and 191.25 to 191. The
// rectangle sits away from the origin so that its offset and its edges are checked too.
TEST(FillBandedGradient, FourBandsBlackToWhiteInEitherDirection) {
    const int levels[] = {64, 128, 191, 255};
    {
        TBitmap b = Blank(8, 4);
        EXPECT_TRUE(FillBandedGradient(b.Canvas(), {2, 1, 6, 3}, 4, clBlack, clWhite, bdLeftToRight));
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 8; ++x) {
                const bool inside = x >= 2 && x < 6 && y >= 1 && y < 3;
                const TColor want = inside ? Grey(levels[x - 2]) : kBackground;
                EXPECT_EQ(Rgb(b.Pixel(x, y)), Rgb(want)) << "left to right at " << x << "," << y;
            }
    }
    {
        TBitmap b = Blank(3, 6);
        EXPECT_TRUE(FillBandedGradient(b.Canvas(), {0, 1, 3, 5}, 4, clBlack, clWhite, bdTopToBottom));
        for (int y = 0; y < 6; ++y) {
            const TColor want = y >= 1 && y < 5 ? Grey(levels[y - 1]) : kBackground;
            EXPECT_EQ(Rgb(b.Pixel(1, y)), Rgb(want)) << "top to bottom at row " << y;
        }
    }
}

// 256 bands over 120 columns: most bands are empty, the first column falls to band 2 and the last to band
// 255, so neither end colour itself is painted. Every column gets some band.
TEST(FillBandedGradient, ManyBandsOverFewColumns) {
    TBitmap b = Blank(120, 1);
    ASSERT_TRUE(FillBandedGradient(b.Canvas(), {0, 0, 120, 1}, 256, clBlack, clWhite, bdLeftToRight));
    EXPECT_EQ(Rgb(b.Pixel(0, 0)), Rgb(Grey(2)));     // round(2 x 255/256) = round(1.99)
    EXPECT_EQ(Rgb(b.Pixel(119, 0)), Rgb(Grey(254))); // round(255 x 255/256) = round(254.004)
    int previous = -1;
    for (int x = 0; x < 120; ++x) {
        const TColor c = b.Pixel(x, 0);
        ASSERT_NE(c, kBackground) << "column " << x << " left unpainted";
        EXPECT_GT(int(GetRValue(c)), previous) << "column " << x;
        previous = GetRValue(c);
    }
}

TEST(FillBandedGradient, ResolvesSystemColoursAndKeepsTheCanvasBrush) {
    TBitmap b = Blank(4, 1);
    TCanvas& canvas = b.Canvas();
    canvas.Brush().SetColor(clRed);
    canvas.Brush().SetStyle(bsClear);
    ASSERT_TRUE(FillBandedGradient(canvas, {0, 0, 4, 1}, 2, clBtnFace, clBlack, bdLeftToRight));
    EXPECT_EQ(Rgb(b.Pixel(0, 0)), Rgb(Grey(120))); // clBtnFace is grey 240; one of two steps toward black
    EXPECT_EQ(Rgb(b.Pixel(3, 0)), Rgb(Grey(0)));
    EXPECT_EQ(canvas.Brush().Color(), clRed);
    EXPECT_EQ(canvas.Brush().Style(), bsClear);
}

// A rectangle wider than the canvas (a fade strip wider than its panel) is only partly visible.
TEST(FillBandedGradient, StripStartingLeftOfTheCanvasShowsItsRightPart) {
    TBitmap b = Blank(4, 1);
    ASSERT_TRUE(FillBandedGradient(b.Canvas(), {-4, 0, 4, 1}, 8, clBlack, clWhite, bdLeftToRight));
    // Bands 5..8 of 8 land on columns 0..3: 255 x i / 8 rounded.
    const int want[] = {159, 191, 223, 255};
    for (int x = 0; x < 4; ++x)
        EXPECT_EQ(Rgb(b.Pixel(x, 0)), Rgb(Grey(want[x]))) << "column " << x;
}

TEST(RoundHalfEven, HalvesGoToTheEvenNeighbour) {
    const struct {
        double value;
        int rounded;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {228.5, 228}, {127.5, 128}, {191.25, 191}, {0.49, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundHalfEven(c.value), c.rounded) << c.value;
}

} // namespace
