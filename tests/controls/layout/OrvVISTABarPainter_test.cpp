/*
 * Pins down the arithmetic of a glass-style progress bar, from colour blending through the frame,
 * track and fill to the moving marquee block and the position text. Each test draws into a bitmap
 * with no form involved and compares pixels with values worked out by hand, so a change of
 * rounding anywhere shows up as a difference of one level. The size tests fix what happens when
 * there is too little room: the glass is left out, or the image is not touched.
 */
#include "controls/layout/OrvVISTABarPainter.h"

#include "PixelText.h"
#include "platform/graphics/Canvas.h"

#include <gtest/gtest.h>

namespace {

// Per channel the result is c2 + floor((c1 - c2) x d / 256), with d the percentage rounded to
// 256ths. For lime over white at 5 percent, d is 13 and red becomes 255 + floor(-12.95) = 242.
// Truncating instead of flooring would give 243.
TEST(BlendColors, MovesTheSecondColourTowardTheFirstWithFlooredSteps) {
    const struct {
        TColor c1, c2;
        int percent;
        TColor want;
        const char* why;
    } cases[] = {
        {clWhite, clSilver, 50, Grey(223), "63 x 128 / 256 = 31.5, floored"},
        {clRed, clBlack, 50, RGB(127, 0, 0), "255 x 128 / 256 = 127.5, floored"},
        {clBlack, clWhite, 50, Grey(127), "a negative step floors away from zero: 255 - 128"},
        {clLime, clWhite, 5, RGB(242, 255, 242), "d = round(12.8) = 13"},
        {clLime, clBlack, 60, RGB(0, 153, 0), "d = round(153.6) = 154"},
        {clLime, clBlack, 80, RGB(0, 204, 0), "d = round(204.8) = 205"},
        {clBtnFace, clBlack, 50, Grey(120), "system colours resolve first"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(BlendColors(c.c1, c.c2, c.percent)), Rgb(c.want)) << c.why;
}

// The installer's bar, 457 x 17: the glass inside is 455 x 15 with its upper part 6 rows high.
class VistaBar457 : public ::testing::Test {
protected:
    // Everything but the position keeps its default, so the expected values below also fix the
    // default colours and range.
    TBitmap Render(int position) {
        TProgressBarLook look;
        look.Position = position;
        TBitmap image;
        RenderProgressBar(image, 457, 17, look);
        return image;
    }
};

TEST_F(VistaBar457, FrameAndEmptyTrack) {
    const TBitmap image = Render(0);
    ASSERT_EQ(image.Width(), 457);
    ASSERT_EQ(image.Height(), 17);
    // The glass starts at (1, 1), so rows and columns named in the reasons are one less than the
    // image coordinates: (6, 6) is row 5, column 5. Shading comes in two steps, the row first and
    // then the columns near the sides. At (1, 7) the row gives 181, and the outer column adds
    // floor((200 - 181) / 8) = 2, hence 183.
    const struct {
        int x, y;
        TColor want;
        const char* why;
    } cases[] = {
        {0, 0, Grey(223), "corner: white and silver blended"},
        {456, 0, Grey(223), "corner"},
        {0, 16, Grey(223), "corner"},
        {456, 16, Grey(223), "corner"},
        {1, 0, clSilver, "top edge"},
        {455, 0, clSilver, "top edge"},
        {0, 8, Grey(0xA0), "left edge"},
        {456, 8, Grey(0xA0), "right edge, not covered by the track"},
        {200, 16, Grey(0xA0), "bottom edge"},
        {1, 1, Grey(246), "outer column: 253 + floor((200 - 253) / 8)"},
        {455, 1, Grey(246), "mirrored outer column"},
        {2, 1, Grey(240), "upper part: 253 + floor((202 - 253) / 4)"},
        {6, 6, Grey(220), "row 5 = 224, column 5 = 210: 224 + floor(-14 / 4)"},
        {31, 11, Grey(224), "lower part, row 10 = 195: 195 + (253 - 195) / 2"},
        {31, 15, Grey(220), "the bottom row takes a quarter, not a half: 209 + floor(44 / 4)"},
        {1, 15, Grey(207), "bottom of the outer column: 209 + floor(-9 / 8), floored"},
        {1, 7, Grey(183), "first row of the lower part starts partway: 160 + 53 x 6 / 15 = 181"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(image.Pixel(c.x, c.y)), Rgb(c.want)) << c.x << "," << c.y << ": " << c.why;
}

// Position 50 of 0..100: 457 x 0.5 = 228.5 rounds to the even 228, so the fill covers columns 1..226 and
// column 227 keeps the track.
TEST_F(VistaBar457, HalfFilled) {
    const TBitmap image = Render(50);
    // The fill shades its sides at its own width, not the bar's, so column 226 must equal column 1
    // although it lies in the middle of the bar.
    const struct {
        int x, y;
        TColor want;
        const char* why;
    } cases[] = {
        {1, 1, RGB(211, 239, 211), "outer fill column, top row"},
        {226, 1, RGB(211, 239, 211), "mirrored outer fill column: the fill's last column"},
        {227, 1, Grey(253), "track beyond the fill"},
        {2, 1, RGB(182, 224, 182), "fill, upper part"},
        {31, 11, RGB(63, 221, 63), "fill, lower part, half way to the inner colour"},
        {31, 15, RGB(31, 213, 31), "fill, bottom row"},
        {0, 0, Grey(223), "the frame stays"},
        {100, 16, Grey(0xA0), "the frame stays"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(image.Pixel(c.x, c.y)), Rgb(c.want)) << c.x << "," << c.y << ": " << c.why;
}

// Max set below Position: the fill is wider than the bar and is cut at the image edge, over the frame.
TEST(RenderProgressBar, FillWiderThanTheBarIsCut) {
    TProgressBarLook look;
    look.Position = 100;
    // The position is twice the maximum, so the fill is computed at twice the width of 40.
    look.Max = 50;
    TBitmap image;
    RenderProgressBar(image, 40, 17, look);
    EXPECT_EQ(image.Width(), 40);
    // R.Right = 80: the glass is 78 wide, so column 39 holds an inner fill column, not the outline.
    EXPECT_EQ(GetGValue(image.Pixel(39, 8)) > GetRValue(image.Pixel(39, 8)), true) << Rgb(image.Pixel(39, 8));
}

TEST(RenderProgressBar, AltModeLeavesTheInsideWhite) {
    TProgressBarLook look;
    look.AltMode = true;
    TBitmap image;
    RenderProgressBar(image, 30, 17, look);
    // The loops leave out the outermost rows and columns, where the frame is.
    for (int y = 1; y < 16; ++y)
        for (int x = 1; x < 29; ++x)
            ASSERT_EQ(Rgb(image.Pixel(x, y)), Rgb(clWhite)) << x << "," << y;
}

// Three rows leave the glass one row high, below the two it needs: only the frame is drawn, even full.
TEST(RenderProgressBar, ThreeRowsHighDrawsOnlyTheFrame) {
    // Position 100 would show a fill if one were drawn, so equal results for both positions prove
    // that the fill is dropped together with the track.
    for (int position : {0, 100}) {
        TProgressBarLook look;
        look.Position = position;
        TBitmap image;
        RenderProgressBar(image, 6, 3, look);
        const TColor c = Grey(223), s = clSilver, o = Grey(0xA0), w = clWhite;
        const TColor want[3][6] = {{c, s, s, s, s, c}, {o, w, w, w, w, o}, {c, o, o, o, o, c}};
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 6; ++x)
                EXPECT_EQ(Rgb(image.Pixel(x, y)), Rgb(want[y][x]))
                    << "position " << position << " at " << x << "," << y;
    }
}

TEST(RenderProgressBar, NoSizeLeavesTheImageAlone) {
    TBitmap image(3, 3);
    // A red image of another size reveals both a resize and any drawing.
    image.Fill(clRed);
    RenderProgressBar(image, 0, 17, TProgressBarLook{});
    RenderProgressBar(image, 10, -1, TProgressBarLook{});
    EXPECT_EQ(image.Width(), 3);
    EXPECT_EQ(image.Pixel(1, 1), clRed);
}

TEST(ProgressText, PositionOrPercentage) {
    TProgressBarLook look;
    look.Max = 3;
    look.Position = 1;
    EXPECT_EQ(ProgressText(look), "1");
    look.Percentage = true;
    // Percentages are rounded to the nearest whole number: 1 of 3 is 33.3 and gives 33, while 2 of
    // 3 is 66.7 and gives 67.
    EXPECT_EQ(ProgressText(look), "33%");
    look.Position = 2;
    EXPECT_EQ(ProgressText(look), "67%");
    // Position equals Max here, yet the result is 0 and not 100, because a range of zero cannot be
    // divided by.
    look.Max = look.Min = 2;
    EXPECT_EQ(ProgressText(look), "0%") << "an empty range shows an empty bar";
}

// The text is centred with truncating halves and drawn without a box; without ShowPosText nothing is.
TEST(RenderProgressBar, PositionTextBetweenPrefixAndSuffix) {
    TProgressBarLook look;
    look.Max = 3;
    look.Position = 1;
    look.Percentage = true;
    look.PosTextPrefix = "[";
    look.PosTextSuffix = "]";
    look.Font.SetColor(clBlack);
    TBitmap plain;
    // The text settings are already in place, so this image also shows that they have no effect
    // while ShowPosText is off.
    RenderProgressBar(plain, 120, 20, look);

    look.ShowPosText = true;
    TBitmap withText;
    RenderProgressBar(withText, 120, 20, look);

    // The expected image is the plain bar with the same text drawn over it, which keeps the test
    // independent of the font's actual pixels.
    TBitmap want(plain);
    TCanvas& canvas = want.Canvas();
    canvas.SetFont(look.Font);
    canvas.Brush().SetStyle(bsClear);
    const TSize extent = canvas.TextExtent("[33%]");
    canvas.TextOut((120 - extent.cx) / 2, (20 - extent.cy) / 2, "[33%]");
    EXPECT_EQ(FirstDifference(withText, want), "");
    // Guards the comparison above, which would also succeed if no text had appeared in either
    // image.
    EXPECT_NE(FirstDifference(withText, plain), "");
}

// Block weights for a 100-pixel image, Size 40 and Fade 30: L = 40 columns, F = 12 fading ones on each
// side. Over white toward black a weight m leaves floor(255 x m / 256).
TEST(DrawMarqueeBlock, WeightsFadeFromTheEdgesToTheCore) {
    TBitmap image(100, 4);
    image.Fill(clWhite);
    // F is 40 x 30 / 100 = 12. Column i of the block gets trunc(159 x (12 - i) / 12) + 96, less
    // one: 254 at i = 0 and 108 at i = 11. From i = 12 the core weight 95 applies, and the right
    // side mirrors column i at 39 - i. The right edge 50 is exclusive.
    DrawMarqueeBlock(image, {10, 1, 50, 4}, clBlack, 40, 30);
    const struct {
        int x;
        int level;
        const char* why;
    } cases[] = {
        {9, 255, "left of the block"},
        {10, 253, "outer weight 254"},
        {21, 107, "last fading column: v = trunc(159 / 12) + 96 = 109, weight 108"},
        {22, 94, "core weight 95"},
        {37, 94, "core"},
        {38, 107, "mirrored fade"},
        {49, 253, "mirrored outer weight"},
        {50, 255, "right of the block"},
    };
    for (const auto& c : cases)
        for (int y = 0; y < 4; ++y) // every row, the frame rows included
            EXPECT_EQ(Rgb(image.Pixel(c.x, y)), Rgb(Grey(c.level)))
                << "column " << c.x << " row " << y << ": " << c.why;
}

TEST(DrawMarqueeBlock, EdgeCasesOfTheWeights) {
    {
        SCOPED_TRACE("no fade: every column has the core weight");
        TBitmap image(100, 2);
        image.Fill(clWhite);
        DrawMarqueeBlock(image, {0, 1, 40, 4}, clBlack, 40, 0);
        EXPECT_EQ(Rgb(image.Pixel(0, 0)), Rgb(Grey(94)));
        EXPECT_EQ(Rgb(image.Pixel(39, 0)), Rgb(Grey(94)));
        EXPECT_EQ(Rgb(image.Pixel(40, 0)), Rgb(clWhite));
    }
    {
        SCOPED_TRACE(
            "a fade above half the block leaves middle weights at 0: those columns become the colour");
        TBitmap image(100, 2);
        image.Fill(clWhite);
        // 40 - 32 = 8, so weights are laid in columns 0 to 7 and their mirror images 32 to 39.
        // Column 20 lies between them and keeps weight 0, which leaves nothing of the white.
        DrawMarqueeBlock(image, {0, 1, 40, 4}, clBlack, 40, 80); // F = 32, only i < 8 is laid
        EXPECT_EQ(Rgb(image.Pixel(0, 0)), Rgb(Grey(253)));
        EXPECT_EQ(Rgb(image.Pixel(20, 0)), Rgb(clBlack));
    }
    {
        SCOPED_TRACE("a block starting left of the image tints only what lies inside");
        TBitmap image(100, 2);
        image.Fill(clWhite);
        // The block spans columns -39 to 0, so 39 of its 40 columns fall outside the image and
        // must be skipped without shifting the weights.
        DrawMarqueeBlock(image, {-39, 1, 1, 4}, clBlack, 40, 30);
        EXPECT_EQ(Rgb(image.Pixel(0, 0)), Rgb(Grey(253))) << "column 0 is the block's last, weight 254";
        EXPECT_EQ(Rgb(image.Pixel(1, 0)), Rgb(clWhite));
    }
    {
        SCOPED_TRACE("R two rows high leaves a glass of one row: nothing");
        TBitmap image(100, 2);
        image.Fill(clWhite);
        DrawMarqueeBlock(image, {0, 1, 40, 3}, clBlack, 40, 30);
        EXPECT_EQ(Rgb(image.Pixel(0, 0)), Rgb(clWhite));
    }
}

TEST(DrawGlassBar, SizeGuard) {
    const struct {
        TRect r;
        bool drawn;
    } cases[] = {{{0, 0, 2, 3}, true}, {{0, 0, 1, 3}, false}, {{0, 0, 5, 2}, false}, {{0, 0, 5, 3}, true}};
    // Each rejected size misses just one limit: 1 x 3 is too narrow and 5 x 2 too low. Three rows
    // leave the two glass rows that are the minimum. The image starts red, so a changed corner
    // pixel means that something was drawn.
    for (const auto& c : cases) {
        TBitmap image(6, 4);
        image.Fill(clRed);
        DrawGlassBar(image, c.r, clLime, TGlassPart::gpTrack);
        EXPECT_EQ(image.Pixel(0, 0) != clRed, c.drawn) << c.r.Right << " x " << c.r.Bottom;
    }
}

} // namespace
