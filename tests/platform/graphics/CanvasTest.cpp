/*
 * Draws on small in-memory bitmaps and checks the resulting pixels, so the drawing rules are
 * pinned down to the exact pixel. Most tests set up a white scene, change the pen, brush, origin
 * or clip of its canvas, make one or more drawing calls, and compare the bitmap with a text
 * picture or a coordinate list. The copy and stretch tests instead work out each expected pixel
 * from the source image. Drawing goes through the canvas in its own coordinates, while checks
 * mostly read the bitmap directly, which shows up mistakes in origin and clip.
 */
#include "platform/graphics/Canvas.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Region.h"

#include "PixelArt.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>
#include <vector>

namespace {

// Any colour missing from this legend comes out as '?', so a stray colour fails a picture
// comparison rather than passing as background.
constexpr std::initializer_list<TLegend> PenBrush = {{clWhite, '.'}, {clBlack, 'P'}, {clRed, 'B'}};

// A white bitmap whose canvas has a black one-pixel pen and a red solid brush.
struct TScene {
    // Must stay declared before Canvas: members are initialised in declaration order, and Canvas
    // is bound to the canvas of this bitmap.
    TBitmap Bitmap;
    // A copied scene would still refer to the canvas of the scene it was copied from, so each test
    // builds its scenes in place.
    TCanvas& Canvas;

    // Only the colours are set here; the pen's width and both solid styles are the canvas
    // defaults, and the expected pictures depend on them.
    TScene(int w, int h) : Bitmap(WhiteBitmap(w, h)), Canvas(Bitmap.Canvas()) {
        Canvas.Pen().SetColor(clBlack);
        Canvas.Brush().SetColor(clRed);
    }
    std::string Art() const { return ColorArt(Bitmap, PenBrush); }
};

// Returns (x, y) pairs row by row from the top, left to right within a row. A list compared with
// the result needs that same order. Ink in white cannot be told from background.
std::vector<std::pair<int, int>> LitPixels(const TBitmap& bitmap) {
    std::vector<std::pair<int, int>> lit;
    for (int y = 0; y < bitmap.Height(); ++y)
        for (int x = 0; x < bitmap.Width(); ++x)
            if (bitmap.Pixel(x, y) != clWhite)
                lit.emplace_back(x, y);
    return lit;
}

} // namespace

TEST(CanvasTest, RectangleOutlinesAndFillsByTheExclusiveEdgeRule) {
    struct Case {
        const char* Why;
        TPenStyle Pen;
        TBrushStyle Brush;
        // Left, top, right, bottom, with right and bottom exclusive: {0, 0, 7, 5} puts its outline
        // on columns 0 and 6 and rows 0 and 4. With a clear pen the fill stops one earlier, at
        // column 5 and row 3.
        TRect R;
        std::vector<std::string> Expected;
    } cases[] = {
        {"outline on columns 0 and W-1, rows 0 and H-1; brush inside",
         psSolid,
         bsSolid,
         {0, 0, 7, 5},
         {"PPPPPPP", "PBBBBBP", "PBBBBBP", "PBBBBBP", "PPPPPPP"}},
        {"clear brush leaves the inside alone",
         psSolid,
         bsClear,
         {0, 0, 7, 5},
         {"PPPPPPP", "P.....P", "P.....P", "P.....P", "PPPPPPP"}},
        {"without a pen the fill is one pixel smaller each way",
         psClear,
         bsSolid,
         {0, 0, 7, 5},
         {"BBBBBB.", "BBBBBB.", "BBBBBB.", "BBBBBB.", "......."}},
        {"a one-row rectangle lights its whole row",
         psSolid,
         bsSolid,
         {0, 4, 7, 5},
         {".......", ".......", ".......", ".......", "PPPPPPP"}},
        {"a one-column rectangle lights its whole column",
         psSolid,
         bsSolid,
         {2, 0, 3, 5},
         {"..P....", "..P....", "..P....", "..P....", "..P...."}},
        {"reversed corners are swapped first",
         psSolid,
         bsClear,
         {7, 5, 0, 0},
         {"PPPPPPP", "P.....P", "P.....P", "P.....P", "PPPPPPP"}},
    };
    for (const Case& c : cases) {
        // A new scene for each case keeps pixels and styles from carrying over to the next.
        TScene s(7, 5);
        s.Canvas.Pen().SetStyle(c.Pen);
        s.Canvas.Brush().SetStyle(c.Brush);
        s.Canvas.Rectangle(c.R);
        EXPECT_EQ(s.Art(), PixelArt(c.Expected)) << c.Why;
    }
}

TEST(CanvasTest, FillRectAndFrameRectUseTheBrush) {
    TScene s(6, 4);
    // Covers columns 1 to 3 and rows 1 to 2. No outline is added, although the scene's pen is
    // solid black.
    s.Canvas.FillRect({1, 1, 4, 3});
    EXPECT_EQ(s.Art(), PixelArt({"......", ".BBB..", ".BBB..", "......"}));

    TScene f(6, 4);
    // The frame comes out in the brush's red, not the pen's black, and the inside stays white.
    f.Canvas.FrameRect({0, 0, 6, 4});
    EXPECT_EQ(f.Art(), PixelArt({"BBBBBB", "B....B", "B....B", "BBBBBB"}));

    // Both fills share one scene because neither may leave a mark; a single painted pixel from
    // either would show in the picture.
    TScene none(6, 4);
    none.Canvas.FillRect({4, 1, 1, 3}); // right before left: nothing
    none.Canvas.Brush().SetStyle(bsClear);
    none.Canvas.FillRect({0, 0, 6, 4});
    EXPECT_EQ(none.Art(), PixelArt({"......", "......", "......", "......"}));
}

// On a shallow line each column gets the nearest row. From (0, 0) to (4, 1) the height at x = 2 is
// exactly 0.5, which goes up to row 0, while 0.75 at x = 3 goes to row 1. Drawing the same line
// backwards must choose the same pixels apart from the end point left out, so ties may not depend
// on direction.
TEST(CanvasTest, LinesLeaveOutTheEndPointAndBreakTiesUpwardOrLeftward) {
    using Pixels = std::vector<std::pair<int, int>>;
    struct Case {
        TPoint From, To;
        Pixels Expected;
    } cases[] = {
        {{0, 0}, {4, 1}, {{0, 0}, {1, 0}, {2, 0}, {3, 1}}},
        {{4, 1}, {0, 0}, {{1, 0}, {2, 0}, {3, 1}, {4, 1}}}, // the tie at x = 2 still goes up
        {{0, 0}, {6, 2}, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 1}, {5, 2}}},
        {{0, 0}, {1, 4}, {{0, 0}, {0, 1}, {0, 2}, {1, 3}}}, // steep: the tie at y = 2 goes left
        {{1, 4}, {0, 0}, {{0, 1}, {0, 2}, {1, 3}, {1, 4}}},
        {{5, 2}, {1, 2}, {{2, 2}, {3, 2}, {4, 2}, {5, 2}}}, // horizontal, drawn leftward
        {{3, 0}, {3, 3}, {{3, 0}, {3, 1}, {3, 2}}},
        {{0, 0}, {3, 3}, {{0, 0}, {1, 1}, {2, 2}}},
        {{2, 2}, {2, 2}, {}}, // zero length draws nothing
    };
    for (const Case& c : cases) {
        TScene s(7, 5);
        s.Canvas.MoveTo(c.From.X, c.From.Y);
        s.Canvas.LineTo(c.To.X, c.To.Y);
        // A copy, because the case is const and the sort works in place.
        Pixels expected = c.Expected;
        // Sorts by y and then x, the order LitPixels scans in, so the cases can list their pixels
        // in any order.
        std::sort(expected.begin(), expected.end(),
                  [](auto a, auto b) { return std::tie(a.second, a.first) < std::tie(b.second, b.first); });
        EXPECT_EQ(LitPixels(s.Bitmap), expected)
            << "from (" << c.From.X << ", " << c.From.Y << ") to (" << c.To.X << ", " << c.To.Y << ")";
        // The pen position moves to the end point even though that pixel is unlit, and a following
        // LineTo starts there. The zero-length case is held to this too.
        EXPECT_EQ(s.Canvas.PenPos(), c.To);
    }
}

TEST(CanvasTest, PolylineLeavesOnlyItsLastPointUnlit) {
    TScene s(6, 5);
    // The last segment runs leftward from (4, 3) and lights columns 4, 3 and 2 of row 3.
    s.Canvas.Polyline({{0, 0}, {4, 0}, {4, 3}, {1, 3}});
    // (4, 0) and (4, 3) end one segment and start the next, so they are lit; (1, 3) ends the polyline.
    EXPECT_EQ(s.Art(), PixelArt({"PPPPP.", "....P.", "....P.", "..PPP.", "......"}));
}

TEST(CanvasTest, DottedAndClearPens) {
    TScene s(13, 2);
    s.Canvas.Pen().SetStyle(psDot);
    s.Canvas.MoveTo(0, 0);
    // The pattern is three pixels on, three off, starting at the first point: 0 to 2 and 6 to 8
    // are lit, and 12 begins a third dot. The gaps stay white; the red brush does not show through
    // them.
    s.Canvas.LineTo(13, 0);
    s.Canvas.Pen().SetStyle(psClear);
    s.Canvas.MoveTo(0, 1);
    s.Canvas.LineTo(13, 1);
    EXPECT_EQ(s.Art(), PixelArt({"PPP...PPP...P", "............."}));
}

TEST(CanvasTest, WidePenIsCentredWithItsExtraPixelOnTheTopLeftSide) {
    // Width 4 covers rows y - 2 .. y + 1 along a straight run; the round caps are the pen's disc.
    TScene s(11, 9);
    s.Canvas.Pen().SetWidth(4);
    s.Canvas.MoveTo(2, 5);
    // Ink reaches from column 2 - 2 = 0 to column 8 + 1 = 9, so the right cap is centred on the
    // end point itself, unlike a one-pixel line, which leaves its end point out.
    s.Canvas.LineTo(8, 5);
    EXPECT_EQ(s.Art(), PixelArt({"...........", "...........", "...........", ".PPPPPPPP..", "PPPPPPPPPP.",
                                 "PPPPPPPPPP.", ".PPPPPPPP..", "...........", "..........."}));
}

TEST(CanvasTest, RoundRectCorners) {
    struct Case {
        TRect R;
        // Full width and height of the corner ellipse, not its radii. In the last case a width of
        // 2 is enough to give square corners, although the height is 8.
        int W, H;
        std::vector<std::string> Expected;
    } cases[] = {
        {{0, 0, 8, 6}, 5, 5, {".PPPPPP.", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", "PBBBBBBP", ".PPPPPP."}},
        {{0, 0, 14, 12},
         10,
         10,
         {"...PPPPPPPP...", "..PBBBBBBBBP..", ".PBBBBBBBBBBP.", "PBBBBBBBBBBBBP", "PBBBBBBBBBBBBP",
          "PBBBBBBBBBBBBP", "PBBBBBBBBBBBBP", "PBBBBBBBBBBBBP", "PBBBBBBBBBBBBP", ".PBBBBBBBBBBP.",
          "..PBBBBBBBBP..", "...PPPPPPPP..."}},
        // Corners of 2 or less make a plain rectangle.
        {{0, 0, 5, 4}, 2, 8, {"PPPPP", "PBBBP", "PBBBP", "PPPPP"}},
    };
    for (const Case& c : cases) {
        // Right and Bottom serve as the bitmap size only because every case starts at (0, 0); the
        // shape then fills the bitmap exactly.
        TScene s(c.R.Right, c.R.Bottom);
        s.Canvas.RoundRect(c.R.Left, c.R.Top, c.R.Right, c.R.Bottom, c.W, c.H);
        EXPECT_EQ(s.Art(), PixelArt(c.Expected)) << c.W << " x " << c.H << " corners";
    }
    // Without a pen the shape of (l, t, r - 1, b - 1) is filled, outline pixels included.
    TScene clear(8, 6);
    clear.Canvas.Pen().SetStyle(psClear);
    clear.Canvas.RoundRect(0, 0, 8, 6, 5, 5);
    EXPECT_EQ(clear.Art(),
              PixelArt({".BBBBB..", "BBBBBBB.", "BBBBBBB.", "BBBBBBB.", ".BBBBB..", "........"}));
}

TEST(CanvasTest, EllipseOutlineMatchesTheClassicThirteenPixelCircle) {
    TScene s(13, 13);
    s.Canvas.Brush().SetStyle(bsClear);
    // The exclusive box of 13 puts the centre on pixel (6, 6), with the outline reaching 6 pixels
    // out to columns and rows 0 and 12.
    s.Canvas.Ellipse(0, 0, 13, 13);
    EXPECT_EQ(s.Art(),
              PixelArt({"....PPPPP....", "...P.....P...", "..P.......P..", ".P.........P.", "P...........P",
                        "P...........P", "P...........P", "P...........P", "P...........P", ".P.........P.",
                        "..P.......P..", "...P.....P...", "....PPPPP...."}));
    // The brush fills every pixel strictly between the outline pixels of a row.
    TScene filled(13, 13);
    filled.Canvas.Ellipse(0, 0, 13, 13);
    EXPECT_EQ(filled.Bitmap.Pixel(6, 6), clRed);
    // Row 1 has its outline at columns 3 and 9, so x = 4 is the first filled pixel and x = 2 lies
    // outside the shape.
    EXPECT_EQ(filled.Bitmap.Pixel(4, 1), clRed);
    EXPECT_EQ(filled.Bitmap.Pixel(3, 1), clBlack);
    EXPECT_EQ(filled.Bitmap.Pixel(2, 1), clWhite);
}

TEST(CanvasTest, WidePenEllipseIsSymmetricAndCentredOnTheOutline) {
    // The radio button's ring: a 4-pixel pen on the ellipse inscribed in (3, 3, 49, 49) of a 52 x 52 image.
    TScene s(52, 52);
    s.Canvas.Brush().SetStyle(bsClear);
    s.Canvas.Pen().SetWidth(4);
    s.Canvas.Ellipse(3, 3, 49, 49);
    std::string art = s.Art();
    // Each row of the text is 52 letters and a newline, hence the stride of 53.
    auto at = [&](int x, int y) { return art[std::size_t(y) * 53 + std::size_t(x)]; };
    // Starting values outside the image let the first inked pixel replace both. If nothing is
    // drawn they remain, and the checks below fail.
    int minX = 52, maxX = -1;
    for (int y = 0; y < 52; ++y)
        for (int x = 0; x < 52; ++x)
            if (at(x, y) == 'P') {
                minX = std::min(minX, x);
                maxX = std::max(maxX, x);
            }
    // An even width puts its extra pixel on the top/left side: ink from l - 2 to r - 1 + 1.
    EXPECT_EQ(minX, 1);
    EXPECT_EQ(maxX, 49);
    for (int y = 0; y < 52; ++y) {
        for (int x = 0; x < 52; ++x) {
            // The ink spans 1 to 49, so a pixel and its mirror add up to 50 and the centre is 25.
            // The same sum serves for y because the ellipse's box is square and placed alike on
            // both axes.
            int mx = minX + maxX - x, my = minX + maxX - y;
            bool inside = mx >= 0 && mx < 52 && my >= 0 && my < 52;
            // Column and row 51 would mirror to -1, so they must be blank. The inside flag also
            // keeps the lookups below within the text.
            ASSERT_TRUE(inside || at(x, y) == '.') << x << ", " << y << "\n" << art;
            if (inside) {
                // ASSERT rather than EXPECT ends the test at the first mismatch, since each
                // message prints the whole 52-row picture.
                ASSERT_EQ(at(x, y), at(mx, y)) << "left-right at " << x << ", " << y << "\n" << art;
                ASSERT_EQ(at(x, y), at(x, my)) << "top-bottom at " << x << ", " << y << "\n" << art;
                // Swapping x and y needs no range check because the image is square.
                ASSERT_EQ(at(x, y), at(y, x)) << "diagonal at " << x << ", " << y << "\n" << art;
            }
        }
    }
    // The ring is 4 pixels thick where it crosses the middle row, and the inside is untouched.
    EXPECT_EQ(art.substr(25 * 53, 8), ".PPPP...");
    EXPECT_EQ(at(25, 25), '.');
}

TEST(CanvasTest, EllipticRegionSpansPointTestAndFill) {
    TRegion region = CreateEllipticRgnIndirect({0, 0, 13, 13});
    // Right and bottom are pulled in by one: a 12 x 12 disc.
    const std::vector<std::pair<int, int>> spans = {{4, 8},  {2, 10}, {1, 11}, {1, 11}, {0, 12}, {0, 12},
                                                    {0, 12}, {0, 12}, {1, 11}, {1, 11}, {2, 10}, {4, 8}};
    // Must hold before the loop asks for rows 0 to 11; the size check inside it likewise protects
    // the [0] lookups.
    ASSERT_EQ(region.RowCount(), 12);
    for (int y = 0; y < 12; ++y) {
        ASSERT_EQ(region.Row(y).size(), 1u) << "row " << y;
        // Spans are half-open: row 0 with {4, 8} contains x = 4 to 7.
        EXPECT_EQ(region.Row(y)[0].Left, spans[std::size_t(y)].first) << "row " << y;
        EXPECT_EQ(region.Row(y)[0].Right, spans[std::size_t(y)].second) << "row " << y;
    }
    EXPECT_TRUE(PtInRegion(region, 6, 6));
    // The four corners of the 12 x 12 box, then one point just past its right edge and one just
    // past its bottom edge.
    for (auto [x, y] : {std::pair{0, 0}, {11, 0}, {0, 11}, {11, 11}, {12, 6}, {6, 12}})
        EXPECT_FALSE(PtInRegion(region, x, y)) << x << ", " << y;
    // Mirrors add up to 11 here. Running to 12 takes in the column and row just outside the disc,
    // whose mirror is -1 and must count as not contained.
    for (int y = 0; y < 13; ++y)
        for (int x = 0; x < 13; ++x)
            EXPECT_EQ(region.Contains(x, y),
                      region.Contains(11 - x, y) && region.Contains(x, 11 - y) && region.Contains(y, x))
                << x << ", " << y;

    TScene s(14, 14);
    s.Canvas.SetOrigin({1, 1});
    // The region is taken relative to the origin, so bitmap pixel (x, y) answers to region point
    // (x - 1, y - 1). The colour comes from the argument, not from the red brush.
    s.Canvas.FillRgn(region, clBlack);
    for (int y = 0; y < 14; ++y)
        for (int x = 0; x < 14; ++x)
            EXPECT_EQ(s.Bitmap.Pixel(x, y) == clBlack, region.Contains(x - 1, y - 1)) << x << ", " << y;
}

TEST(CanvasTest, OverlappingBlockCopyWithinOneBitmapMovesContentExactly) {
    // Every pixel gets its own colour, red from x (at most 200) and green from y (at most 200), so
    // a pixel copied from the wrong place cannot go unnoticed.
    auto patterned = [] {
        TBitmap b(6, 5);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 6; ++x)
                b.Canvas().SetPixels(x, y, RGB(std::uint8_t(x * 40), std::uint8_t(y * 50), 7));
        return b;
    };
    const TBitmap original = patterned();
    struct Case {
        // The signs call for different copy orders. With (1, 1), a plain top-left to bottom-right
        // copy would read pixels it had already overwritten.
        int Dx, Dy;
    } cases[] = {{1, 1}, {-1, -1}, {2, 0}, {-2, 0}, {0, 1}, {1, -1}};
    for (const Case& c : cases) {
        TBitmap b = patterned();
        // Copy the whole image by (Dx, Dy); pixels with no source keep their old value.
        b.Canvas().BitBlt(c.Dx, c.Dy, 6, 5, b.Canvas(), 0, 0);
        for (int y = 0; y < 5; ++y) {
            for (int x = 0; x < 6; ++x) {
                // For shift (1, 1), pixel (0, 0) would come from (-1, -1), which does not exist,
                // so it keeps its colour; pixel (1, 1) takes the old (0, 0).
                int sx = x - c.Dx, sy = y - c.Dy;
                bool moved = sx >= 0 && sx < 6 && sy >= 0 && sy < 5;
                TColor expected = moved ? original.Pixel(sx, sy) : original.Pixel(x, y);
                EXPECT_EQ(b.Pixel(x, y), expected)
                    << "shift (" << c.Dx << ", " << c.Dy << ") at " << x << ", " << y;
            }
        }
    }
}

TEST(CanvasTest, BlockCopyBetweenCanvasesHonoursOriginsAndClip) {
    TBitmap source = WhiteBitmap(4, 4);
    source.Canvas().SetPixels(1, 1, clBlue);
    source.Canvas().SetPixels(2, 1, clLime);
    TScene s(6, 6);
    s.Canvas.SetOrigin({2, 2});
    // Given relative to the origin: it admits bitmap columns 2 and 3 and rows 2 to 4.
    s.Canvas.SetClipRect({0, 0, 2, 3});
    // The copy starts at bitmap (1, 1), so source pixel (1, 1) lands on (2, 2) and source pixel
    // (2, 1) on (3, 2).
    s.Canvas.BitBlt(-1, -1, 4, 4, source.Canvas(), 0, 0);
    EXPECT_EQ(s.Bitmap.Pixel(2, 2), clBlue);
    EXPECT_EQ(s.Bitmap.Pixel(3, 2), clLime);
    EXPECT_EQ(s.Bitmap.Pixel(1, 1), clWhite); // outside the clip rectangle
    // The clip reads back in canvas coordinates, and the copy has left it unchanged.
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(0, 0, 2, 3));
}

TEST(CanvasTest, StretchDrawByAnIntegerFactorMakesBlocks) {
    TBitmap small(2, 2);
    small.Canvas().SetPixels(0, 0, clRed);
    small.Canvas().SetPixels(1, 0, clLime);
    small.Canvas().SetPixels(0, 1, clBlue);
    small.Canvas().SetPixels(1, 1, clBlack);
    TBitmap big = WhiteBitmap(10, 10);
    big.Canvas().StretchDraw({1, 1, 9, 9}, small);
    for (int y = 0; y < 10; ++y) {
        for (int x = 0; x < 10; ++x) {
            bool inside = x >= 1 && x < 9 && y >= 1 && y < 9;
            // With a factor of 4, x = 1 to 4 maps to source column 0 and x = 5 to 8 to column 1.
            // The inside test comes first because x = 9 would give column 2, beyond the source.
            TColor expected = inside ? small.Pixel((x - 1) / 4, (y - 1) / 4) : clWhite;
            EXPECT_EQ(big.Pixel(x, y), expected) << x << ", " << y;
        }
    }
}

TEST(CanvasTest, DrawLeavesOutTheTransparentColourTakenFromTheBottomLeftPixel) {
    TBitmap glyph(3, 2);
    glyph.Fill(clLime);
    glyph.Canvas().SetPixels(1, 0, clBlue);
    glyph.Canvas().SetPixels(2, 1, clBlack);
    // Pixel (0, 1) still has the lime fill. The key can be read before transparency is switched
    // on, and the next draw shows that it has no effect until then.
    EXPECT_EQ(glyph.TransparentColor(), clLime);

    TScene opaque(4, 3);
    opaque.Canvas.Draw(1, 1, glyph);
    EXPECT_EQ(ColorArt(opaque.Bitmap, {{clWhite, '.'}, {clLime, 'L'}, {clBlue, 'U'}, {clBlack, 'K'}}),
              PixelArt({"....", ".LUL", ".LLK"}));

    glyph.SetTransparent(true);
    TScene keyed(4, 3);
    keyed.Canvas.Draw(1, 1, glyph);
    EXPECT_EQ(ColorArt(keyed.Bitmap, {{clWhite, '.'}, {clLime, 'L'}, {clBlue, 'U'}, {clBlack, 'K'}}),
              PixelArt({"....", "..U.", "...K"}));

    glyph.SetTransparentColor(clBlue); // fixed colour overrides the bottom-left rule
    TScene fixed(4, 3);
    fixed.Canvas.Draw(1, 1, glyph);
    // Blue glyph pixel (1, 0) falls here and is now left out, while the lime ones, no longer the
    // key, are painted.
    EXPECT_EQ(fixed.Bitmap.Pixel(2, 1), clWhite);
    EXPECT_EQ(fixed.Bitmap.Pixel(1, 1), clLime);
}

// Rows of every kind of mixture, at widths on both sides of the sixteen pixels a keyed draw takes at a
// time and at offsets that cut into them: only key pixels are left out, not pixels that share one or two
// of its channels, and the target keeps its own pixels exactly there.
TEST(CanvasTest, KeyedDrawLeavesOutExactlyTheKeyPixelsInEveryMixture) {
    const TColor key = RGB(0x10, 0x20, 0x30);
    // The first three differ from the key by one in a single channel. The last two hold the key's
    // channel values in another order, so comparing values without regard to their channel would
    // wrongly match them.
    const TColor nearKeys[] = {RGB(0x10, 0x20, 0x31), RGB(0x11, 0x20, 0x30), RGB(0x10, 0x21, 0x30),
                               RGB(0x30, 0x20, 0x10), RGB(0x20, 0x30, 0x10)};
    for (int width : {1, 15, 16, 17, 31, 32, 33, 47, 113}) {
        for (int offset : {0, 5}) {
            // Row 0 all key, row 1 none, the other rows key pixels, near-key pixels and others mixed.
            TBitmap image(width, 6);
            // A fixed seed for each width and offset makes a failing mixture repeatable.
            unsigned seed = unsigned(width * 31 + offset);
            for (int y = 0; y < 6; ++y)
                for (int x = 0; x < width; ++x) {
                    seed = seed * 1103515245u + 12345u;
                    // Taken from the upper bits because the low bits of such a generator repeat
                    // after short cycles. Values 0 to 2 give the key, 3 to 5 a near-key and 6 to 7
                    // an arbitrary colour.
                    const unsigned pick = (seed >> 16) % 8;
                    TColor c = pick < 3   ? key
                               : pick < 6 ? nearKeys[(seed >> 20) % 5]
                                          : TColor(seed >> 8 & 0xFFFFFF);
                    // The arbitrary colour could also happen to equal the key, so row 1 is checked
                    // on the finished colour rather than on pick.
                    if (y == 0)
                        c = key;
                    else if (y == 1 && c == key)
                        c = nearKeys[0];
                    image.Canvas().SetPixels(x, y, c);
                }
            // Set explicitly, since the bottom-left pixel belongs to a mixed row and need not be
            // the key.
            image.SetTransparentColor(key);
            image.SetTransparent(true);
            // Leaves one row above and below the image and offset columns on each side, where a
            // draw that overruns would show.
            TBitmap target(width + 2 * offset, 8);
            for (int y = 0; y < target.Height(); ++y)
                for (int x = 0; x < target.Width(); ++x)
                    target.Canvas().SetPixels(x, y, RGB(std::uint8_t(x), std::uint8_t(y), 0xEE));
            const TBitmap before = target;
            target.Canvas().Draw(offset, 1, image);
            for (int y = 0; y < target.Height(); ++y)
                for (int x = 0; x < target.Width(); ++x) {
                    const bool covered = x >= offset && x < offset + width && y >= 1 && y < 7;
                    // Pixels outside the image are treated as key, so they share the rule that the
                    // target stays as it was.
                    const TColor drawn = covered ? image.Pixel(x - offset, y - 1) : key;
                    const TColor expected = drawn == key ? before.Pixel(x, y) : drawn;
                    ASSERT_EQ(target.Pixel(x, y), expected)
                        << "width " << width << ", offset " << offset << ", pixel " << x << ", " << y;
                }
        }
    }
}

TEST(CanvasTest, OriginAndClipBoundEveryOperation) {
    TScene s(12, 8);
    s.Canvas.SetOrigin({5, 2});
    s.Canvas.SetClipRect({0, 0, 4, 3});
    s.Canvas.FillRect({-10, -10, 100, 100});
    // The outline falls on -1 and 9, outside the clip, so only the red inside reaches the visible
    // area and no black appears.
    s.Canvas.Rectangle(-1, -1, 10, 10);
    EXPECT_EQ(s.Art(), PixelArt({"............", "............", ".....BBBB...", ".....BBBB...",
                                 ".....BBBB...", "............", "............", "............"}));
    EXPECT_EQ(s.Canvas.Pixels(0, 0), clRed);
    // Bitmap pixel (4, 2) exists but lies outside the clip, and reading it gives clNone.
    EXPECT_EQ(s.Canvas.Pixels(-1, 0), clNone);
    s.Canvas.SetPixels(4, 0, clBlack); // outside the clip: ignored
    EXPECT_EQ(s.Bitmap.Pixel(9, 2), clWhite);
    s.Canvas.ResetClip();
    // Without a clip the bounds are the whole 12 x 8 bitmap seen from origin (5, 2): 0 - 5, 0 - 2,
    // 12 - 5 and 8 - 2.
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(-5, -2, 7, 6));
}

TEST(CanvasTest, ClipRectStaysWithinTheBitmap) {
    TScene s(4, 4);
    s.Canvas.SetClipRect({-3, -3, 10, 10});
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(0, 0, 4, 4));
    // Narrows the current clip instead of replacing it: the requested bottom of 9 stays at 4.
    s.Canvas.IntersectClipRect({1, 1, 3, 9});
    EXPECT_EQ(s.Canvas.ClipRect(), Rect(1, 1, 3, 4));
}
