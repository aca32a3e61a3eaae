/*
 * Checks the drawing helpers of the gradient controls pixel by pixel: gradients, percentage
 * blends, fades, tinting, shrinking, text flags and shadowed text. Bitmaps mostly start out in one
 * flat colour, a routine draws on them, and single pixels are compared with values worked out by
 * hand or by a plain floating-point formula. The fast code paths are held against slower
 * equivalents: row blends against the one-byte blend, and a one-pass fade against a copy followed
 * by a blend. Refused arguments must throw and leave both bitmaps as they were. The tests share
 * helpers but no state, so they can run in any order.
 */
#include "controls/gradient/OrvRBDrawCore.h"
#include "controls/gradient/OrvRBPixelMath.h"

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Region.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Its three channels differ (red 0x56, green 0x34, blue 0x12), so no grey can equal it: a pixel
// that still holds it was not painted.
constexpr TColor Marker = 0x123456;

// Gives a bitmap with one known colour everywhere, so whatever differs afterwards was written by
// the routine under test.
TBitmap Filled(int w, int h, TColor color) {
    TBitmap bitmap(w, h);
    bitmap.Fill(color);
    return bitmap;
}

// The level is cut to a byte, so callers must pass 0 to 255; 256 would come out as black.
TColor Grey(int level) {
    return RGB(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
}

// The plain formula a gradient pixel follows, for checking whole rows.
int Expected(double step, double t, int from) {
    // nearbyint follows the current rounding mode, by default half to even, so 2.5 gives 2.
    // Rounding half up instead would disagree with the drawn pixels on ties.
    return int(std::nearbyint(step * t + from));
}

// The step is (164 - 255) / 33 a row. Row 32 is the last, so t stops one short of the length and
// the end colour itself is not reached: 255 - 32 * 91 / 33 = 166.76, which rounds to 167 rather
// than 164.
TEST(PaintGradientTest, VerticalWhiteToButtonGreyOver33Rows) {
    TBitmap bitmap = Filled(4, 33, Marker);
    PaintGradient(bitmap, Rect(0, 0, 4, 33), clWhite, 0xA4A4A4, gtVertical);
    EXPECT_EQ(bitmap.Pixel(0, 0), clWhite);
    EXPECT_EQ(bitmap.Pixel(3, 32), Grey(167));
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), Grey(Expected(-91.0 / 33, y, 255))) << "pixel " << x << ", " << y;
}

TEST(PaintGradientTest, HorizontalRunsLeftToRightPerChannel) {
    TBitmap bitmap = Filled(10, 2, Marker);
    // Red rises, green falls, blue stays: each channel keeps its own step.
    PaintGradient(bitmap, Rect(0, 0, 10, 2), RGB(0, 200, 50), RGB(100, 0, 50), gtHorizontal);
    // The steps are +10, -20 and 0 over ten columns, so column 9 ends at (90, 20, 50), one step
    // short of the To colour.
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(bitmap.Pixel(x, 1), RGB(std::uint8_t(10 * x), std::uint8_t(200 - 20 * x), 50))
            << "column " << x;
}

TEST(PaintGradientTest, DoubleHorzHasFromOnTheCentreLine) {
    TBitmap bitmap = Filled(10, 3, Marker);
    PaintGradient(bitmap, Rect(0, 0, 10, 3), clBlack, Grey(200), gtDoubleHorz);
    // D = 5; the step is 40 a pixel away from column 5.
    const int expected[10] = {200, 160, 120, 80, 40, 0, 40, 80, 120, 160};
    for (int x = 0; x < 10; ++x)
        EXPECT_EQ(bitmap.Pixel(x, 2), Grey(expected[x])) << "column " << x;
}

// The height of 8 gives D = 4 and a step of 50, with row 4 as the centre. An even height is
// lopsided round that row: row 0 lies 4 away and reaches 200, row 7 lies 3 away and stops at 150.
TEST(PaintGradientTest, DoubleVertHasFromOnTheCentreRow) {
    TBitmap bitmap = Filled(2, 8, Marker);
    PaintGradient(bitmap, Rect(0, 0, 2, 8), clBlack, Grey(200), gtDoubleVert);
    const int expected[8] = {200, 150, 100, 50, 0, 50, 100, 150};
    for (int y = 0; y < 8; ++y)
        EXPECT_EQ(bitmap.Pixel(0, y), Grey(expected[y])) << "row " << y;
}

TEST(PaintGradientTest, FromTopLeftOver13By13) {
    TBitmap bitmap = Filled(13, 13, Marker);
    // D = round(sqrt(338)) = 18, so 180 steps by 10 a pixel of distance.
    PaintGradient(bitmap, Rect(0, 0, 13, 13), clBlack, Grey(180), gtFromTopLeft);
    EXPECT_EQ(bitmap.Pixel(0, 0), clBlack);
    EXPECT_EQ(bitmap.Pixel(12, 0), Grey(120));
    EXPECT_EQ(bitmap.Pixel(12, 12), Grey(170)); // t = 16.97
    // Offsets of 3 and 4 make a distance of exactly 5, so the expected 5 * 10 = 50 involves no
    // rounding.
    EXPECT_EQ(bitmap.Pixel(3, 4), Grey(50));
}

TEST(PaintGradientTest, FromTopRightMeasuresFromTheRightEdge) {
    TBitmap bitmap = Filled(13, 13, Marker);
    PaintGradient(bitmap, Rect(0, 0, 13, 13), clBlack, Grey(180), gtFromTopRight);
    // The distance is taken from Rect.Right, one past the last column.
    EXPECT_EQ(bitmap.Pixel(12, 0), Grey(10));
    // The far left column is 13 away from the right edge, hence 130, while the same corner
    // distance measured from the left in the test above ends at 120.
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(130));
    EXPECT_EQ(bitmap.Pixel(10, 4), Grey(50));
}

TEST(PaintGradientTest, RadialHasFromAtTheCentre) {
    TBitmap bitmap = Filled(20, 10, Marker);
    // Diagonal round(sqrt(500)) = 22, D = 11; centre (10, 5).
    PaintGradient(bitmap, Rect(0, 0, 20, 10), clBlack, Grey(220), gtRadial);
    EXPECT_EQ(bitmap.Pixel(10, 5), clBlack);
    // From the centre this is 3 across and 4 down, distance 5, at 220 / 11 = 20 a pixel.
    EXPECT_EQ(bitmap.Pixel(13, 9), Grey(100));
    // The corner lies sqrt(125) = 11.18 away, just past D = 11, so the colour runs on beyond the
    // To level of 220 to 223.6, rounded to 224. The gradient does not stop at To; the byte range
    // is what limits it.
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(Expected(20.0, std::sqrt(125.0), 0)));
}

// A region limits which pixels are written but leaves the gradient's geometry alone: distance and
// step still come from the rectangle.
TEST(PaintGradientTest, RegionLeavesOutsidePixelsUntouched) {
    TBitmap bitmap = Filled(13, 13, Marker);
    const TRegion region = CreateEllipticRgnIndirect(Rect(0, 0, 13, 13));
    PaintGradient(bitmap, Rect(0, 0, 13, 13), clWhite, clBlack, gtFromTopLeft, &region);
    EXPECT_EQ(bitmap.Pixel(0, 0), Marker);
    EXPECT_EQ(bitmap.Pixel(12, 6), Marker); // the region is 12 pixels across
    // Row 0 at column 4 is inside the ellipse. With t = 4 the level is 255 - 4 * 255 / 18 =
    // 198.33, so 198, the same as without a region.
    EXPECT_EQ(bitmap.Pixel(4, 0), Grey(Expected(-255.0 / 18, 4.0, 255)));
    EXPECT_EQ(bitmap.Pixel(6, 6), Grey(Expected(-255.0 / 18, std::sqrt(72.0), 255)));
}

TEST(PaintGradientTest, EqualColoursFillInOneColour) {
    // One straight and one distance-based type, since equal colours must give the same flat fill
    // whichever way t is measured.
    for (TGradientType type : {gtVertical, gtRadial}) {
        TBitmap bitmap = Filled(6, 6, Marker);
        PaintGradient(bitmap, Rect(1, 1, 5, 5), clBtnFace, clBtnFace, type);
        EXPECT_EQ(bitmap.Pixel(1, 1), Grey(240)) << int(type);
        EXPECT_EQ(bitmap.Pixel(4, 4), Grey(240)) << int(type);
        // The rectangle covers 1 to 4 both ways, as Right and Bottom are exclusive. The pixels
        // diagonally next to its corners, (0, 0) and (5, 5), catch a fill that is one too large on
        // either side.
        EXPECT_EQ(bitmap.Pixel(0, 0), Marker) << int(type);
        EXPECT_EQ(bitmap.Pixel(5, 5), Marker) << int(type);
    }
    TBitmap bitmap = Filled(13, 13, Marker);
    const TRegion region = CreateEllipticRgnIndirect(Rect(0, 0, 13, 13));
    // A fill in one colour must still respect the region: the middle turns green and the corner
    // outside the ellipse keeps the marker.
    PaintGradient(bitmap, Rect(0, 0, 13, 13), clGreen, clGreen, gtFromTopLeft, &region);
    EXPECT_EQ(bitmap.Pixel(6, 6), clGreen);
    EXPECT_EQ(bitmap.Pixel(0, 0), Marker);
}

TEST(PaintGradientTest, ResolvesSystemColoursBeforeMixing) {
    TBitmap bitmap = Filled(2, 2, Marker);
    // The button face stands for grey 240, so over two rows the step is -120. The step has to be
    // worked out from the resolved grey, as the system colour's own value does not hold the
    // channels to mix.
    PaintGradient(bitmap, Rect(0, 0, 2, 2), clBtnFace, clBlack, gtVertical);
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(240));
    EXPECT_EQ(bitmap.Pixel(0, 1), Grey(120));
}

// Lengths of 0 or below and distances past the length: nothing wraps around.
TEST(PaintGradientTest, DegenerateLengthsAndOvershootStayInByteRange) {
    // One degenerate rectangle with the single pixel to look at. For the diagonal type Rect.Left
    // is taken off the length: a 4 by 4 rectangle has a diagonal of 6 after rounding, so Left = 10
    // makes D = -4. Where D is 0 or below the pixel must show the From colour instead of a
    // division by zero or a gradient running backwards.
    struct Case {
        const char* why;
        int bitmapWidth;
        TRect rect;
        TColor from, to;
        TGradientType type;
        TPoint pixel;
        TColor expected;
    };
    const Case cases[] = {
        {"D = 0: one column across",
         1,
         Rect(0, 0, 1, 4),
         Grey(30),
         Grey(200),
         gtDoubleHorz,
         {0, 2},
         Grey(30)},
        {"D = 0: one row high", 4, Rect(0, 0, 4, 1), Grey(30), Grey(200), gtDoubleVert, {3, 0}, Grey(30)},
        {"D < 0: diagonal far right",
         20,
         Rect(10, 0, 14, 4),
         Grey(30),
         Grey(200),
         gtFromTopLeft,
         {13, 3},
         Grey(30)},
        {"D < 0: radial far right", 20, Rect(10, 0, 14, 4), Grey(30), Grey(200), gtRadial, {13, 3}, Grey(30)},
        // D = round(sqrt(32)) - 3 = 3 while (6, 3) lies sqrt(18) away: 85 * 4.24 runs past 255.
        {"t > D upwards saturates at 255",
         8,
         Rect(3, 0, 7, 4),
         clBlack,
         clWhite,
         gtFromTopLeft,
         {6, 3},
         clWhite},
        {"t > D downwards saturates at 0",
         8,
         Rect(3, 0, 7, 4),
         clWhite,
         clBlack,
         gtFromTopLeft,
         {6, 3},
         clBlack},
    };
    for (const Case& c : cases) {
        TBitmap bitmap = Filled(c.bitmapWidth, 4, Marker);
        PaintGradient(bitmap, c.rect, c.from, c.to, c.type);
        EXPECT_EQ(bitmap.Pixel(c.pixel.X, c.pixel.Y), c.expected) << c.why;
    }
}

TEST(PaintGradientTest, EmptyTargetsPaintNothing) {
    // A bitmap without pixels must come through the call unchanged, still empty.
    TBitmap empty;
    PaintGradient(empty, Rect(0, 0, 5, 5), clWhite, clBlack, gtVertical);
    EXPECT_TRUE(empty.Empty());

    TBitmap bitmap = Filled(4, 4, Marker);
    // The first rectangle has no width and the second has its bottom above its top; both count as
    // empty, so the marker must survive everywhere.
    PaintGradient(bitmap, Rect(2, 2, 2, 4), clWhite, clBlack, gtHorizontal);
    PaintGradient(bitmap, Rect(0, 3, 4, 2), clWhite, clBlack, gtVertical);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            EXPECT_EQ(bitmap.Pixel(x, y), Marker);
    // Rectangles larger than the bitmap are clipped to it.
    PaintGradient(bitmap, Rect(-3, -3, 10, 10), clWhite, clBlack, gtVertical);
    // Clipping must not move the gradient: the rectangle is 13 high and starts at -3, so bitmap
    // row 0 is t = 3 and shows 255 - 3 * 255 / 13 = 196.15, so 196, instead of the From colour.
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(Expected(-255.0 / 13, 3, 255)));
}

// The blend of one byte must give what the plain double formula gives, ties included.
TEST(PixelMathTest, BlendWeightsMatchTheDoubleFormulaEverywhere) {
    for (int percent = 0; percent <= 100; ++percent) {
        const double keep = (100 - percent) / 100.0;
        // Taken as one minus keep and not as percent / 100, because the two can differ in the last
        // bit: at 10 percent 1.0 - 0.9 is slightly below 0.1. On a tie that bit decides which way
        // the byte rounds.
        const double mix = 1.0 - keep;
        const OrvRBPixelMath::TBlendWeights blend(percent);
        for (unsigned t = 0; t < 256; ++t)
            for (unsigned o = 0; o < 256; ++o) {
                const int expected = int(std::nearbyint(t * keep + o * mix));
                // ASSERT ends the test at the first mismatch; with over six million combinations,
                // EXPECT could flood the log.
                ASSERT_EQ(blend(std::uint8_t(t), std::uint8_t(o)), expected)
                    << "target " << t << ", overlay " << o << ", percent " << percent;
            }
    }
}

// The row form (integers, sixteen or eight bytes at a time) gives the same bytes for every pair at
// every percentage; rows of odd lengths end in the byte-wise path.
TEST(PixelMathTest, BlendRowsMatchTheBytewiseBlendEverywhere) {
    // 65536 entries hold each pair of bytes once. The 5 more leave a remainder when the length is
    // divided by eight or sixteen, so the end of the row is exercised as well.
    std::vector<std::uint8_t> targets(65536 + 5), overlays(65536 + 5);
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // The high byte of the index is the target and the low byte the overlay: index 0x1234
        // pairs target 0x12 with overlay 0x34. The five extra entries wrap round to target 0 with
        // overlays 0 to 4.
        targets[i] = std::uint8_t(i >> 8);
        overlays[i] = std::uint8_t(i);
    }
    for (int percent = 0; percent <= 100; ++percent) {
        const OrvRBPixelMath::TBlendWeights blend(percent);
        // Row blends in place, so each percentage needs a fresh copy; the untouched targets stay
        // available for the bytewise comparison.
        std::vector<std::uint8_t> row = targets;
        blend.Row(row.data(), overlays.data(), int(row.size()));
        for (std::size_t i = 0; i < row.size(); ++i)
            ASSERT_EQ(row[i], blend(targets[i], overlays[i])) << "target " << int(targets[i]) << ", overlay "
                                                              << int(overlays[i]) << ", percent " << percent;
    }
}

// Rows of every short length, blended in place and into a separate row: the vector code ends a row over
// bytes it has already done, and must give the byte-wise results there too.
TEST(PixelMathTest, ShortRowsMatchTheBytewiseBlendInPlaceAndApart) {
    std::vector<std::uint8_t> targets(48), overlays(48);
    unsigned seed = 7;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        // A linear congruential step with a fixed start value, so a failure repeats on each run.
        // Unsigned overflow wraps by definition, and the bytes come from the upper bits because
        // the low bits of such a generator repeat quickly.
        seed = seed * 1103515245u + 12345u;
        targets[i] = std::uint8_t(seed >> 16);
        overlays[i] = std::uint8_t(seed >> 24);
    }
    for (int percent = 0; percent <= 100; ++percent) {
        const OrvRBPixelMath::TBlendWeights blend(percent);
        // Counts from 0 to 48 take in the empty row, rows shorter than a vector block, whole
        // blocks and blocks with a remainder.
        for (int count = 0; count <= int(targets.size()); ++count) {
            std::vector<std::uint8_t> inPlace = targets;
            // The 0xA5 filling shows a write past count in the separate row. In the in-place row,
            // the original target bytes behind count do the same job.
            std::vector<std::uint8_t> apart(targets.size(), 0xA5);
            blend.Row(inPlace.data(), overlays.data(), count);
            blend.Row(apart.data(), targets.data(), overlays.data(), count);
            for (int i = 0; i < int(targets.size()); ++i) {
                const std::uint8_t expected = i < count ? blend(targets[i], overlays[i]) : targets[i];
                ASSERT_EQ(inPlace[i], expected)
                    << "in place, " << count << " bytes at " << percent << " %, byte " << i;
                ASSERT_EQ(apart[i], i < count ? expected : 0xA5)
                    << "apart, " << count << " bytes at " << percent << " %, byte " << i;
            }
        }
    }
}

// Ties go to the even neighbour (0.5 to 0, 1.5 to 2, 166.5 to 166) and results outside 0 to 255
// are clamped, so 255.5 gives 255 although it would round to 256. Huge values and NaN are included
// because converting them straight to an integer is undefined in C++; NaN has to give 0.
TEST(PixelMathTest, RoundingIsHalfToEvenAndClamped) {
    const struct {
        double value;
        int expected;
    } cases[] = {{0.5, 0},     {1.5, 2},   {2.5, 2}, {166.5, 166}, {-0.5, 0},   {254.6, 255},
                 {255.5, 255}, {300, 255}, {-40, 0}, {1e300, 255}, {-1e300, 0}, {NAN, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(OrvRBPixelMath::RoundToByte(c.value), c.expected) << c.value;
}

TEST(BlendBitmapTest, MixesByPercentWithOverlayOriginOnRectCorner) {
    TBitmap target = Filled(6, 6, Grey(200));
    TBitmap overlay = Filled(4, 4, Grey(100));
    // One black pixel in the overlay's corner shows where its origin lands on the target.
    overlay.Canvas().SetPixels(0, 0, Grey(0));
    BlendBitmap(target, overlay, Rect(2, 2, 6, 6), 25);
    // 200 * 0.75 + 100 * 0.25 = 175; below, the black overlay corner gives 200 * 0.75 = 150.
    EXPECT_EQ(target.Pixel(3, 3), Grey(175));
    EXPECT_EQ(target.Pixel(2, 2), Grey(150)); // overlay's (0, 0)
    EXPECT_EQ(target.Pixel(1, 1), Grey(200));
    // Row 4 belongs to the rectangle but column 1 does not, so this catches a blend that starts
    // too far left.
    EXPECT_EQ(target.Pixel(1, 4), Grey(200));

    // At 100 percent nothing of the target is left, so the result is the overlay whatever the
    // first blend wrote.
    BlendBitmap(target, overlay, Rect(2, 2, 6, 6), 100);
    EXPECT_EQ(target.Pixel(2, 2), clBlack);
    EXPECT_EQ(target.Pixel(5, 5), Grey(100));
}

TEST(BlendBitmapTest, ClipsToBothImages) {
    TBitmap target = Filled(4, 4, Grey(200));
    TBitmap overlay = Filled(2, 2, Grey(0));
    // The rectangle reaches past the overlay and past the target: only the common part is mixed.
    BlendBitmap(target, overlay, Rect(3, 3, 9, 9), 50);
    EXPECT_EQ(target.Pixel(3, 3), Grey(100));
    EXPECT_EQ(target.Pixel(2, 2), Grey(200));
    // The overlay's origin now lies at (-1, -1), off the target. Its pixel (1, 1) falls on target
    // (0, 0), the one place where both images and the rectangle meet, and (1, 1) of the target is
    // already past the overlay.
    BlendBitmap(target, overlay, Rect(-1, -1, 3, 3), 50);
    EXPECT_EQ(target.Pixel(0, 0), Grey(100));
    EXPECT_EQ(target.Pixel(1, 1), Grey(200));
}

// The three images have different colours, so a result tells which of them it came from.
// googletest builds a new fixture for each test, so changes to the images do not carry over.
class DrawFadedTest : public ::testing::Test {
protected:
    TBitmap target = Filled(6, 6, Marker);
    TBitmap base = Filled(6, 6, Grey(200));
    TBitmap overlay = Filled(6, 6, Grey(100));
};

TEST_F(DrawFadedTest, InsetOneKeepsTheFirstRowAndColumn) {
    base.Canvas().SetPixels(0, 0, clBlack);
    // At 0 percent the overlay adds nothing and the moved copy is seen alone. The inset shifts
    // where the base lands and does not crop it: base (4, 4) ends up at (5, 5).
    DrawFaded(target, base, overlay, 0, Rect(0, 0, 6, 6), 1);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(target.Pixel(0, i), Marker) << "column 0, row " << i;
        EXPECT_EQ(target.Pixel(i, 0), Marker) << "row 0, column " << i;
    }
    EXPECT_EQ(target.Pixel(1, 1), clBlack); // base's (0, 0), moved
    EXPECT_EQ(target.Pixel(5, 5), Grey(200));
}

TEST_F(DrawFadedTest, BlendsOverTheUnmovedRect) {
    DrawFaded(target, base, overlay, 50, Rect(0, 0, 6, 6), 1);
    EXPECT_EQ(target.Pixel(3, 3), Grey(150));
    // Column 0 kept the marker and is blended with it: the blend uses the unmoved rectangle.
    const TColor mixed =
        RGB(std::uint8_t((0x56 + 100) / 2), std::uint8_t((0x34 + 100) / 2), std::uint8_t((0x12 + 100) / 2));
    // The marker's channels 86, 52 and 18 averaged with 100 give (93, 76, 59). Blending over the
    // moved rectangle instead would leave the bare marker here.
    EXPECT_EQ(target.Pixel(0, 3), mixed);
}

TEST_F(DrawFadedTest, PercentAboveHundredCountsAsHundredAndInsetZeroCopiesAll) {
    DrawFaded(target, base, overlay, 250, Rect(0, 0, 6, 6), 0);
    EXPECT_EQ(target.Pixel(0, 0), Grey(100));
    // Percentages below 0 count as 0: the copy replaces the 100 left by the first call with the
    // base's 200 and nothing is mixed in.
    DrawFaded(target, base, overlay, -20, Rect(0, 0, 6, 6), 0);
    EXPECT_EQ(target.Pixel(0, 0), Grey(200));
}

// The source and destination areas overlap here, so the copy must read pixels before it overwrites
// them. Red holds the column and green the row, each times ten, so a pixel names the place it came
// from.
TEST_F(DrawFadedTest, BaseMayBeTheTargetItself) {
    for (int x = 0; x < 6; ++x)
        for (int y = 0; y < 6; ++y)
            target.Canvas().SetPixels(x, y, RGB(std::uint8_t(x * 10), std::uint8_t(y * 10), 0));
    // Shift by 4: content from (0, 0) lands at (4, 4), as an overlapping block copy would place it.
    DrawFaded(target, target, overlay, 0, Rect(3, 3, 6, 6), 1);
    EXPECT_EQ(target.Pixel(4, 4), RGB(0, 0, 0));
    EXPECT_EQ(target.Pixel(5, 5), RGB(10, 10, 0));
    // The inset keeps row and column 3 out of the copy, so this pixel still has its own colours.
    EXPECT_EQ(target.Pixel(3, 3), RGB(30, 30, 0));
    DrawFaded(target, target, overlay, 0, Rect(0, 0, 6, 6), 1);
    EXPECT_EQ(target.Pixel(1, 1), RGB(0, 0, 0));
    // Comes from (1, 2). A copy running from the top left would already have replaced that pixel
    // with (0, 1), and this one would read (0, 10, 0).
    EXPECT_EQ(target.Pixel(2, 3), RGB(10, 20, 0));
    EXPECT_EQ(target.Pixel(5, 5),
              RGB(0, 0, 0)); // the (4, 4) written by the first shift, read before it moved
}

// Noise, so that every blend meets halfway bytes and rows hold no repeated pattern.
TBitmap Noise(int w, int h, unsigned seed) {
    TBitmap bitmap(w, h);
    for (int y = 0; y < h; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // Fills the three bytes of each pixel directly, without going through a colour value.
        for (int i = 0; i < w * 3; ++i) {
            seed = seed * 1103515245u + 12345u;
            row[i] = std::uint8_t(seed >> 16);
        }
    }
    return bitmap;
}

// Walks the size of the first image, so the second must be at least as large; the caller compares
// a bitmap with one that started as its copy. Only Width * 3 bytes a row count, so whatever
// follows the pixels in a row cannot cause a difference.
bool SameBytes(const TBitmap& a, const TBitmap& b) {
    for (int y = 0; y < a.Height(); ++y)
        if (std::memcmp(a.ScanLine(y), b.ScanLine(y), std::size_t(a.Width()) * 3) != 0)
            return false;
    return true;
}

// A fade copies and blends in one pass; it must leave exactly what the copy followed by the blend leaves,
// whatever the geometry: odd widths, rectangles past either image, an overlay smaller than the rect, and
// the target as its own base moved either way.
TEST(DrawFadedOnePassTest, EqualsCopyThenBlend) {
    // Cases where the target is its own base move the content in different directions: an inset of
    // 1 at the origin moves it down and right, while a top of -2 without inset moves it up. The
    // safe order for copying rows is opposite in the two, so both are needed.
    const struct {
        const char* why;
        TSize target;
        TSize base; // {0, 0}: the target is its own base
        TSize overlay;
        TRect rect;
        int inset;
    } cases[] = {
        {"footer button", {105, 33}, {105, 33}, {105, 33}, Rect(0, 0, 105, 33), 1},
        {"button pressing over its own frame", {105, 33}, {0, 0}, {105, 33}, Rect(0, 0, 105, 33), 1},
        {"gradient border rim", {37, 21}, {0, 0}, {37, 21}, Rect(3, 3, 34, 18), 1},
        {"radio disc", {113, 17}, {15, 15}, {15, 15}, Rect(2, 1, 17, 16), 0},
        {"odd widths, no inset", {7, 5}, {13, 9}, {6, 4}, Rect(0, 0, 7, 5), 0},
        {"inset two, overlay narrower", {22, 9}, {22, 9}, {17, 9}, Rect(1, 0, 22, 9), 2},
        {"rect past the target's far edges", {20, 12}, {30, 20}, {30, 20}, Rect(5, 4, 35, 24), 1},
        {"rect past the target's near edges", {20, 12}, {30, 20}, {30, 20}, Rect(-4, -3, 16, 9), 1},
        {"own base, rect off the origin", {24, 14}, {0, 0}, {24, 14}, Rect(-2, 3, 22, 14), 1},
        {"own base moved up", {19, 11}, {0, 0}, {19, 11}, Rect(0, -2, 19, 9), 0},
        {"base larger than the copy", {16, 16}, {40, 40}, {16, 16}, Rect(0, 0, 16, 16), 3},
    };
    for (const auto& c : cases) {
        // Percentages strictly between 0 and 100, where base and overlay both show in the result.
        for (int percent : {10, 25, 37, 50, 75, 90}) {
            const bool own = c.base.cx == 0;
            // The seeds differ so that the images do. With equal images a blend would change
            // nothing, and reading from the wrong one would go unnoticed.
            TBitmap target = Noise(c.target.cx, c.target.cy, 1);
            TBitmap base = own ? TBitmap() : Noise(c.base.cx, c.base.cy, 2);
            const TBitmap overlay = Noise(c.overlay.cx, c.overlay.cy, 3);
            TBitmap expected = target;
            TBitmap expectedBase = base;
            // The reference in two steps: 0 percent leaves just the moved copy, then BlendBitmap
            // mixes the overlay over the unmoved rectangle. For an own base the reference bitmap
            // has to serve as its own base too, or it would not meet the overlap.
            DrawFaded(expected, own ? expected : expectedBase, overlay, 0, c.rect, c.inset);
            BlendBitmap(expected, overlay, c.rect, percent);
            DrawFaded(target, own ? target : base, overlay, percent, c.rect, c.inset);
            EXPECT_TRUE(SameBytes(target, expected)) << c.why << " at " << percent << " %";
        }
    }
}

// Each pixel becomes its grey, the truncated mean of its channels, plus the tint per channel,
// capped at 255. With green 128, the pixel of grey 60 gives (60, 188, 60) and white stays white.
TEST(TintBitmapTest, GreyPlusTintSaturated) {
    TBitmap bitmap(3, 1);
    bitmap.Canvas().SetPixels(0, 0, clBlack);
    bitmap.Canvas().SetPixels(1, 0, clWhite);
    bitmap.Canvas().SetPixels(2, 0, RGB(30, 60, 91)); // grey (181 div 3) = 60
    TintBitmap(bitmap, clGreen);
    EXPECT_EQ(bitmap.Pixel(0, 0), TColor(0x008000));
    EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);
    EXPECT_EQ(bitmap.Pixel(2, 0), RGB(60, 188, 60));
    // Runs on the result of the first tint. Black adds nothing, which leaves the plain grey
    // conversion.
    TintBitmap(bitmap, clBlack);
    EXPECT_EQ(bitmap.Pixel(0, 0), Grey(42)); // (0 + 128 + 0) div 3
}

TEST(TintBitmapTest, EightBitBitmapsAreSwitchedToTwentyFourBits) {
    TBitmap bitmap(2, 1);
    bitmap.SetPixelFormat(pf8bit);
    bitmap.SetPalette({clBlack, clWhite});
    // In 8-bit format a row byte is an index into the palette, so these two pixels are black and
    // white. They must be looked up before tinting: black plus the tint is the tint itself, and
    // white saturates.
    bitmap.ScanLine(0)[0] = 0;
    bitmap.ScanLine(0)[1] = 1;
    TintBitmap(bitmap, 0x396CA6);
    EXPECT_EQ(bitmap.PixelFormat(), pf24bit);
    EXPECT_EQ(bitmap.Pixel(0, 0), TColor(0x396CA6));
    EXPECT_EQ(bitmap.Pixel(1, 0), clWhite);
}

TEST(ShrinkBitmapTest, ByFourTakesTheTruncatedMeanOfEachBlock) {
    TBitmap source(52, 52);
    // Red and green vary differently along x and y, so swapped axes or a shifted block change the
    // sums; the blue diagonal gives a mean that does not divide evenly.
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 52; ++x)
            source.Canvas().SetPixels(x, y,
                                      RGB(std::uint8_t((x * 7 + y * 3) % 256), std::uint8_t(x * y % 256),
                                          std::uint8_t(x == y ? 255 : 0)));
    TBitmap target = Filled(13, 13, Marker);
    ShrinkBitmap(source, target, 4);
    for (int r = 0; r < 13; ++r)
        for (int c = 0; c < 13; ++c) {
            // The sums are ints because sixteen bytes can add up to 4080.
            int sumR = 0, sumG = 0, sumB = 0;
            for (int y = r * 4; y < r * 4 + 4; ++y)
                for (int x = c * 4; x < c * 4 + 4; ++x) {
                    const TColor p = source.Pixel(x, y);
                    sumR += GetRValue(p);
                    sumG += GetGValue(p);
                    sumB += GetBValue(p);
                }
            ASSERT_EQ(target.Pixel(c, r),
                      RGB(std::uint8_t(sumR / 16), std::uint8_t(sumG / 16), std::uint8_t(sumB / 16)))
                << "pixel " << c << ", " << r;
        }
    // A diagonal block holds four 255s among sixteen: 1020 div 16 = 63.
    EXPECT_EQ(GetBValue(target.Pixel(2, 2)), 63);
}

TEST(ShrinkBitmapTest, RefusesBadFactorsAndSmallSources) {
    TBitmap source(10, 10);
    TBitmap target(3, 3);
    EXPECT_THROW(ShrinkBitmap(source, target, 0), std::invalid_argument);
    // Three target pixels at a factor of 4 need 12 source pixels, more than the 10 there are. At a
    // factor of 3 they need 9, so the source's last row and column are simply left over.
    EXPECT_THROW(ShrinkBitmap(source, target, 4), std::invalid_argument);
    EXPECT_NO_THROW(ShrinkBitmap(source, target, 3));
}

// The pixel routines walk rows of three bytes a pixel, so a palette bitmap in any of their bitmap
// arguments is refused before a byte is touched, instead of being read or written as if it were 24-bit.
TEST(DrawCoreTest, RoutinesRefuseBitmapsThatAreNot24Bit) {
    // Builds the 8-bit bitmap anew for each case. It is blue, a different colour from the marker
    // in the 24-bit one, so a copy between the two would show.
    const auto palette = [] {
        TBitmap bitmap = Filled(8, 8, clBlue);
        bitmap.SetPixelFormat(pf8bit);
        return bitmap;
    };
    const TRect all = Rect(0, 0, 8, 8);
    const struct {
        const char* routine;
        // A plain function pointer suffices, as the lambdas capture nothing. Each one puts the
        // 8-bit bitmap in a different argument position and may ignore the other parameters.
        void (*draw)(TBitmap& eight, TBitmap& other, const TRect& r);
    } cases[] = {
        {"PaintGradient", [](TBitmap& eight, TBitmap&,
                             const TRect& r) { PaintGradient(eight, r, clWhite, clBlack, gtVertical); }},
        {"BlendBitmap target",
         [](TBitmap& eight, TBitmap& other, const TRect& r) { BlendBitmap(eight, other, r, 50); }},
        {"BlendBitmap overlay",
         [](TBitmap& eight, TBitmap& other, const TRect& r) { BlendBitmap(other, eight, r, 50); }},
        {"DrawFaded target",
         [](TBitmap& eight, TBitmap& other, const TRect& r) { DrawFaded(eight, other, other, 50, r, 1); }},
        {"DrawFaded base",
         [](TBitmap& eight, TBitmap& other, const TRect& r) { DrawFaded(other, eight, other, 50, r, 1); }},
        // A base of another colour shows whether the copy ran before the overlay was refused.
        {"DrawFaded overlay",
         [](TBitmap& eight, TBitmap& other, const TRect& r) {
             const TBitmap base = Filled(8, 8, clRed);
             DrawFaded(other, base, eight, 50, r, 1);
         }},
        {"ShrinkBitmap source",
         [](TBitmap& eight, TBitmap& other, const TRect&) { ShrinkBitmap(eight, other, 1); }},
        {"ShrinkBitmap target",
         [](TBitmap& eight, TBitmap& other, const TRect&) { ShrinkBitmap(other, eight, 1); }},
        {"DrawFocusRect", [](TBitmap& eight, TBitmap&, const TRect& r) { DrawFocusRect(eight, r); }},
    };
    for (const auto& c : cases) {
        TBitmap eight = palette();
        TBitmap other = Filled(8, 8, Marker);
        EXPECT_THROW(c.draw(eight, other, all), std::invalid_argument) << c.routine;
        // Refusing must not convert the bitmap on the way, unlike TintBitmap, which switches an
        // 8-bit bitmap to 24 bits.
        EXPECT_EQ(eight.PixelFormat(), pf8bit) << c.routine;
        EXPECT_EQ(eight.Pixel(3, 3), clBlue) << c.routine;
        EXPECT_EQ(other.Pixel(3, 3), Marker) << c.routine << ": the 24-bit argument is left alone too";
    }
}

TEST(MakeTextFormatTest, Flags) {
    const struct {
        TAlignment alignment;
        bool wordWrap;
        TTextFormat expected;
    } cases[] = {
        {taCenter, false, 0x8804 | DT_CENTER | DT_SINGLELINE},
        {taLeftJustify, false, 0x8804 | DT_SINGLELINE},
        {taRightJustify, false, 0x8804 | DT_RIGHT | DT_SINGLELINE},
        {taCenter, true, 0x8804 | DT_CENTER | DT_WORDBREAK},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeTextFormat(c.alignment, c.wordWrap), c.expected)
            << "alignment " << int(c.alignment) << ", word wrap " << c.wordWrap;
    // Literal values besides the table: the table is built from the DT_ names and would follow a
    // changed constant, while these two pin the actual bits. Left alignment adds no bit of its
    // own, so it differs from centred by 1.
    EXPECT_EQ(MakeTextFormat(taCenter, false), 0x8825u);
    EXPECT_EQ(MakeTextFormat(taLeftJustify, false), 0x8824u);
}

// Which colours a piece of text left on a plain background, and where the ink of one colour starts.
struct TInk {
    // Holds the background and the blended edge pixels too, so the tests ask for exact colours
    // instead of counting entries.
    std::set<TColor> colours;
    // Searches row by row, so it finds the topmost pixel of the colour and the leftmost one in
    // that row. Without a match it gives (-1, -1), which is no pixel; callers first make sure that
    // the colour is there.
    TPoint firstOf(const TBitmap& bitmap, TColor colour) const {
        for (int y = 0; y < bitmap.Height(); ++y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (bitmap.Pixel(x, y) == colour)
                    return {x, y};
        return {-1, -1};
    }
    // The lowest row holding the colour: a drawing one pixel lower shows there in full, uncovered.
    int lastRowOf(const TBitmap& bitmap, TColor colour) const {
        for (int y = bitmap.Height() - 1; y >= 0; --y)
            for (int x = 0; x < bitmap.Width(); ++x)
                if (bitmap.Pixel(x, y) == colour)
                    return y;
        return -1;
    }
};

TInk InkOf(const TBitmap& bitmap) {
    TInk ink;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            ink.colours.insert(bitmap.Pixel(x, y));
    return ink;
}

class DrawShadowTextTest : public ::testing::Test {
protected:
    // Refills the frame before drawing, so a test may call it repeatedly without ink from an
    // earlier call. The shadow colour is red, which nothing else here uses: pure red in the frame
    // means that a shadow was drawn.
    void Draw(bool enabled, bool textShadow) {
        frame.Fill(Grey(128));
        TCanvas& canvas = frame.Canvas();
        // An opaque background would let the text drawn second paint over the shadow around its
        // letters.
        canvas.SetBackgroundMode(bkTransparent);
        font.SetName("Segoe UI");
        font.SetHeight(-15);
        font.SetColor(clBlack);
        // A bold "I" has stems of full coverage, so each drawing leaves pixels of exactly its colour.
        font.SetStyle({fsBold});
        DrawShadowText(canvas, "II", font, enabled, Rect(0, 0, 40, 24), MakeTextFormat(taCenter, false),
                       textShadow, clRed);
    }
    TBitmap frame{40, 24};
    TFont font;
};

TEST_F(DrawShadowTextTest, EnabledWithShadowDrawsTheShadowOneRightAndBelow) {
    Draw(true, true);
    const TInk ink = InkOf(frame);
    ASSERT_TRUE(ink.colours.count(clRed));
    // These must be ASSERTs: with no black in the frame, firstOf would return (-1, -1) and the
    // next check would look at pixel (0, 0).
    ASSERT_TRUE(ink.colours.count(clBlack));
    const TPoint text = ink.firstOf(frame, clBlack);
    EXPECT_EQ(frame.Pixel(text.X + 1, text.Y + 1), clBlack) << "stem continues";
    // The text covers most of its shadow; the shadow's bottom row shows one below the text's.
    EXPECT_EQ(ink.lastRowOf(frame, clRed), ink.lastRowOf(frame, clBlack) + 1);
    // The canvas is left with the text's own colour, not the shadow's, as the text is drawn last,
    // over its shadow.
    EXPECT_EQ(frame.Canvas().Font().Color(), clBlack);
}

TEST_F(DrawShadowTextTest, EnabledWithoutShadowDrawsOnce) {
    Draw(true, false);
    const TInk ink = InkOf(frame);
    EXPECT_TRUE(ink.colours.count(clBlack));
    EXPECT_FALSE(ink.colours.count(clRed));
}

TEST_F(DrawShadowTextTest, DisabledIsEmbossedWhateverTheShadowSetting) {
    // The shadow setting must make no difference once the text is disabled, so both values go
    // through the same checks.
    for (bool shadow : {true, false}) {
        Draw(false, shadow);
        const TInk ink = InkOf(frame);
        EXPECT_TRUE(ink.colours.count(clWhite)) << shadow;   // button highlight, moved
        EXPECT_TRUE(ink.colours.count(Grey(160))) << shadow; // button shadow
        EXPECT_FALSE(ink.colours.count(clRed)) << shadow;
        EXPECT_FALSE(ink.colours.count(clBlack)) << shadow;
        // The white copy sits one pixel lower than the grey one, which gives the embossed look;
        // its bottom row therefore shows uncovered.
        EXPECT_EQ(ink.lastRowOf(frame, clWhite), ink.lastRowOf(frame, Grey(160)) + 1) << shadow;
        // The font keeps the system colour as it was set, while the pixels above show the grey 160
        // it resolves to.
        EXPECT_EQ(frame.Canvas().Font().Color(), clBtnShadow) << shadow;
    }
}

} // namespace
