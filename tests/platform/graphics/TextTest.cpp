/*
 * Checks how fonts are chosen and how text is measured and drawn on in-memory bitmaps. The layout
 * tests draw the same picture twice on white, through DrawText and through plain TextOut calls at
 * positions worked out in the test, and compare the two pixel by pixel. TextOut is therefore the
 * yardstick, and is itself held to the coverage formula in a test of its own. Positions mostly
 * come from measuring on a one-pixel probe canvas with the same font, so the probe and the drawing
 * must keep using equal fonts.
 */
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/PixelOps.h"

#include "PixelArt.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>

namespace {

// The sign of height matters: -15 is the pixel size itself, while 17 is the whole cell and also
// ends in a pixel size of 15. Black is set so that the ink stands out from the white that Render
// starts with.
TFont MakeFont(const std::string& name, int height, TFontStyles style = {}) {
    TFont f;
    f.SetName(name);
    f.SetHeight(height);
    f.SetColor(clBlack);
    f.SetStyle(style);
    return f;
}

// Draws with paint on a white w x h bitmap whose canvas has the given font and a clear brush.
TBitmap Render(int w, int h, const TFont& font, const std::function<void(TCanvas&)>& paint) {
    TBitmap b = WhiteBitmap(w, h);
    TCanvas& c = b.Canvas();
    c.SetFont(font);
    // With a solid brush TextOut would also fill the text cell, and the comparisons would see
    // background as well as glyphs.
    c.Brush().SetStyle(bsClear);
    paint(c);
    return b;
}

// Columns [first, last] holding any pixel that is not white; (-1, -1) for a blank image.
std::pair<int, int> InkColumns(const TBitmap& b) {
    // -1 marks that no ink was found yet, which 0 could not do because it is a valid column.
    int first = -1, last = -1;
    for (int x = 0; x < b.Width(); ++x)
        for (int y = 0; y < b.Height(); ++y)
            if (b.Pixel(x, y) != clWhite) {
                // Columns are visited from left to right, so first is set once and last is
                // overwritten by every later inked column: ink in columns 3, 5 and 7 gives {3, 7},
                // both ends included.
                if (first < 0)
                    first = x;
                last = x;
            }
    return {first, last};
}

// Shared by many tests, so a test that needs another colour or height changes a copy.
const TFont Caption = MakeFont("Segoe UI", -15);

} // namespace

#ifdef _WIN32
// The system's font mapper decides which face stands for a name; whatever it picks is an outline face
// that draws, also for a name no font has.
TEST(FontTest, EveryNameGetsADrawingSystemFace) {
    for (const char* name :
         {"Segoe UI", "Tahoma", "Arial", "MS Sans Serif", "Trebuchet MS", "No Such Font At All", ""}) {
        // The font is a temporary that is gone after this statement, yet the reference is used
        // below, so a face has to be owned by something that outlives the TFont it came from.
        TFontFace& face = MakeFont(name, -15).Face();
        EXPECT_FALSE(face.FamilyName().empty()) << name;
        EXPECT_GT(face.Glyph(U'x').Advance, 0) << name;
        // The system's 65 grey levels reach full coverage inside a stem.
        const std::vector<std::uint8_t>& stem = MakeFont(name, -40, {fsBold}).Face().Glyph(U'I').Coverage;
        // Stops the test here, because max_element of an empty range gives an iterator that must
        // not be dereferenced.
        ASSERT_FALSE(stem.empty()) << name;
        EXPECT_EQ(*std::max_element(stem.begin(), stem.end()), 255) << name;
        // A tab has no advance of its own; moving to a tab stop is the work of DrawText with
        // DT_EXPANDTABS.
        EXPECT_EQ(face.Glyph(U'\t').Advance, 0) << name;
    }
}
#else
TEST(FontTest, WindowsNamesMapToFreeFontsAndUnknownNamesFallBack) {
    struct Case {
        const char* Name;
        const char* Family;
    } cases[] = {
        {"Segoe UI", "Liberation Sans"},
        {"Tahoma", "Liberation Sans"},
        {"Arial", "Liberation Sans"},
        {"MS Sans Serif", "Liberation Sans"},
        {"segoe ui", "Liberation Sans"},
        {"Trebuchet MS", "Clear Sans"},
        {"No Such Font At All", "Liberation Sans"},
        {"", "Liberation Sans"},
    };
    for (const Case& c : cases) {
        TFontFace& face = MakeFont(c.Name, -15).Face();
        EXPECT_EQ(face.FamilyName(), c.Family) << c.Name;
        EXPECT_FALSE(face.FileName().empty()) << c.Name;
    }
}
#endif

TEST(FontTest, HeightsFollowTheFrameworkSignRule) {
    // Liberation Sans: Windows ascent 1854 and descent 434 of 2048 units, each scaled and rounded.
    struct Case {
        int Height;
        // For a pixel size of 15 the ascent is 1854 * 15 / 2048 = 13.58, rounded to 14, and the
        // descent 434 * 15 / 2048 = 3.18, rounded to 3. The positive height goes the other way: 17
        // * 2048 / (1854 + 434) = 15.2, hence a pixel size of 15.
        int PixelSize, Ascent, Descent;
    } cases[] = {
        {-15, 15, 14, 3}, // the wizard's buttons and labels
        {-12, 12, 11, 3}, {-19, 19, 17, 4}, {-11, 11, 10, 2}, {17, 15, 14, 3}, // positive: the cell height
        {0, 11, 10, 2},                                                        // the default
    };
    for (const Case& c : cases) {
        TFontFace& face = MakeFont("Segoe UI", c.Height).Face();
        EXPECT_EQ(face.PixelSize(), c.PixelSize) << c.Height;
        EXPECT_EQ(face.Ascent(), c.Ascent) << c.Height;
        EXPECT_EQ(face.Descent(), c.Descent) << c.Height;
        // Measuring needs a canvas but no room to draw, so one pixel is enough.
        TBitmap b(1, 1);
        b.Canvas().SetFont(MakeFont("Segoe UI", c.Height));
        // The expected height is built from the face's metrics alone: 14 + 3 = 17 for -15, the
        // line height that later tests count on.
        EXPECT_EQ(b.Canvas().TextHeight("any"), c.Ascent + c.Descent) << c.Height;
    }
}

TEST(FontTest, SettersRaiseOnChangeOnlyForRealChanges) {
    TFont f;
    int changes = 0;
    f.OnChange = [&] { ++changes; };
    // Setting a value the font already holds must not notify; the name given next is the one a new
    // font starts with.
    f.SetHeight(f.Height());
    f.SetName(TFont::DefaultName);
    EXPECT_EQ(changes, 0);
    f.SetStyle({fsBold});
    f.SetColor(clRed);
    EXPECT_EQ(changes, 2);
    TFont other = MakeFont("Arial", -20, {fsItalic});
    // Name, height, style and colour all differ here, yet the count goes from 2 to 3: Assign
    // raises one event for the whole change, not one for each property.
    f.Assign(other);
    EXPECT_EQ(changes, 3);
    f.Assign(other);
    EXPECT_EQ(changes, 3);
    EXPECT_TRUE(f.SameAs(other));
    EXPECT_EQ(f.Face().PixelSize(), 20);
}

TEST(TextTest, WidthsAddUpAndGlyphsAreCached) {
    TBitmap b(1, 1);
    TCanvas& c = b.Canvas();
    c.SetFont(Caption);
    EXPECT_EQ(c.TextWidth(""), 0);
    // Text measured in two pieces must come out as wide as the whole, so nothing may be added or
    // taken away where the pieces meet.
    EXPECT_EQ(c.TextWidth("Suivant >"), c.TextWidth("Suivant") + c.TextWidth(" >"));
    EXPECT_GT(c.TextWidth("W"), c.TextWidth("i"));
    TFontFace& face = Caption.Face();
    // Compares addresses, not contents: the second request must return the cached glyph itself and
    // not an equal copy.
    EXPECT_EQ(&face.Glyph(U'é'), &face.Glyph(U'é'));
    EXPECT_GT(c.TextWidth("Réparer"), c.TextWidth("Rparer")); // UTF-8 accents are one glyph each
    // Changing the canvas's own font in place must reach the next measurement. From here on the
    // canvas measures in bold, on both sides of the comparisons below, so these stay valid.
    c.Font().SetStyle({fsBold});
    EXPECT_GT(c.TextWidth("Suivant"), MakeFont("Segoe UI", -15).Face().TextWidth("Suivant"));
    // A malformed byte stands for one replacement character; a cut sequence at the end too.
    const int replacement = c.TextWidth("\xEF\xBF\xBD");
    // 0xFF never occurs in UTF-8, and 0xC3 opens a two-byte sequence whose second byte is missing
    // here. Both must count as one U+FFFD instead of vanishing or swallowing what follows.
    EXPECT_EQ(c.TextWidth("a\xFF"), c.TextWidth("a") + replacement);
    EXPECT_EQ(c.TextWidth("a\xC3"), c.TextWidth("a") + replacement);
}

TEST(TextTest, EveryStyleOfTheFormsFontsDrawsInk) {
    // Bold and italic come from the family's own faces where it has them, and are made up otherwise.
    for (const char* name : {"Segoe UI", "Trebuchet MS", "Unknown Family"}) {
        for (TFontStyles style : {TFontStyles{}, TFontStyles{fsBold}, TFontStyles{fsItalic},
                                  TFontStyles{fsBold, fsItalic, fsStrikeOut}}) {
            TFont font = MakeFont(name, -16, style);
            // The shapes depend on the face that was found, so the check asks for ink and not for
            // a certain picture.
            TBitmap b = Render(80, 20, font, [](TCanvas& c) { c.TextOut(0, 0, "Tâche"); });
            EXPECT_NE(InkColumns(b).first, -1) << name << " style " << int(style.Bits());
        }
    }
}

TEST(TextTest, GlyphCoverageIsBlendedIntoTheTarget) {
    TBitmap b(40, 20);
    // Text and background share no channel, so a pixel shows directly how much of each went into
    // it.
    b.Fill(clBlue);
    TCanvas& c = b.Canvas();
    TFont red = Caption;
    red.SetColor(clRed);
    c.SetFont(red);
    c.Brush().SetStyle(bsClear);
    c.TextOut(2, 1, "Wag");
    int full = 0, partial = 0;
    for (int y = 0; y < 20; ++y) {
        for (int x = 0; x < 40; ++x) {
            TColor p = b.Pixel(x, y);
            // Every pixel mixes red and blue only, in amounts that add up to one.
            ASSERT_EQ(GetGValue(p), 0) << x << ", " << y;
            // A pixel with red 100 must have blue 155; channels rounded in different directions
            // would add up to 254 or 256.
            ASSERT_EQ(GetRValue(p) + GetBValue(p), 255) << x << ", " << y;
            full += p == clRed;
            partial += p != clRed && p != clBlue;
        }
    }
    EXPECT_GT(full, 0);
    EXPECT_GT(partial, 0); // anti-aliased edges
}

// Every channel of every glyph pixel follows the coverage formula exactly, on a background of noise:
// glyphs wide enough to be blended sixteen channels at a time, narrow ones, and glyphs cut by either
// edge of the bitmap to any width.
TEST(TextTest, GlyphsBlendEveryChannelByTheCoverageFormula) {
    const std::string text = "Wmil,W";
    for (int height : {-15, -40}) {
        TFont font = Caption;
        font.SetHeight(height);
        // Three different channel values make a swapped channel order visible.
        font.SetColor(RGB(200, 30, 90));
        TFontFace& face = font.Face();
        // Negative starts push the first glyph over the left edge, while 40 and 52 leave 20 and 8
        // columns before the right edge of the 60 wide bitmap.
        for (int x0 : {-9, -2, 0, 3, 40, 52}) {
            TBitmap b(60, 50);
            // The noise depends on the case alone, so a failure can be repeated: start -9 at
            // height -15 gives the seed -9 + 1500 = 1491.
            unsigned seed = unsigned(x0 + 100 * -height);
            for (int y = 0; y < b.Height(); ++y)
                for (int i = 0; i < b.Width() * 3; ++i) {
                    // Unsigned arithmetic wraps by definition. The byte is taken from bit 16
                    // upwards because the low bits of such a generator repeat after a short
                    // period.
                    seed = seed * 1103515245u + 12345u;
                    b.ScanLine(y)[i] = std::uint8_t(seed >> 16);
                }
            // The copy has to be taken after the noise and before TextOut, so that both bitmaps
            // start from the same background.
            TBitmap expected = b;
            TCanvas& c = b.Canvas();
            c.SetFont(font);
            c.Brush().SetStyle(bsClear);
            c.TextOut(x0, 1, text);

            const std::uint8_t color[3] = {90, 30, 200}; // blue, green, red
            int pen = x0;
            // The plain cast from char to a code point holds because the text is ASCII; an
            // accented letter would need decoding first.
            for (char ch : text) {
                const TGlyph& g = face.Glyph(char32_t(ch));
                // The baseline lies Ascent rows below the text's top at 1, and Top counts upwards
                // from it: with an ascent of 14 and a Top of 11 the glyph's first row is 1 + 14 -
                // 11 = 4.
                const int left = pen + g.Left, top = 1 + face.Ascent() - g.Top;
                for (int gy = 0; gy < g.Rows; ++gy)
                    for (int gx = 0; gx < g.Width; ++gx) {
                        const int x = left + gx, y = top + gy;
                        // Pixels outside are skipped one by one, and the pen still advances past a
                        // glyph that is cut or wholly outside.
                        if (x < 0 || y < 0 || x >= b.Width() || y >= b.Height())
                            continue;
                        const std::uint8_t a = g.Coverage[std::size_t(gy * g.Width + gx)];
                        // Blending works on what earlier glyphs left here, so where two boxes
                        // overlap the result depends on drawing them in text order, as TextOut
                        // must.
                        std::uint8_t* p = expected.ScanLine(y) + 3 * x;
                        for (int k = 0; k < 3; ++k)
                            p[k] = BlendChannel(p[k], color[k], a);
                    }
                pen += g.Advance;
            }
            // The whole bitmap is compared, so a write outside the glyph boxes fails too.
            for (int y = 0; y < b.Height(); ++y)
                for (int x = 0; x < b.Width(); ++x)
                    ASSERT_EQ(b.Pixel(x, y), expected.Pixel(x, y))
                        << "height " << height << ", text at " << x0 << ", pixel " << x << ", " << y;
        }
    }
}

TEST(TextTest, OpaqueBackgroundFillsTheTextCellWithTheBrush) {
    TBitmap b = WhiteBitmap(60, 25);
    TCanvas& c = b.Canvas();
    c.SetFont(Caption);
    c.Brush().SetColor(clLime);
    // The background mode follows the brush: solid here, hence opaque, and transparent once the
    // style becomes bsClear below.
    ASSERT_EQ(c.BackgroundMode(), bkOpaque);
    // TextOut returns the advance width and leaves the pen at the right end of the text, on the
    // same top row.
    int w = c.TextOut(3, 2, "Hi");
    EXPECT_EQ(c.PenPos(), Point(3 + w, 2));
    for (int y = 0; y < 25; ++y) {
        for (int x = 0; x < 60; ++x) {
            // The cell is half open: columns 3 to 3 + w - 1 and rows 2 to 18, 17 being the caption
            // font's line height.
            bool cell = x >= 3 && x < 3 + w && y >= 2 && y < 2 + 17;
            if (!cell) {
                ASSERT_EQ(b.Pixel(x, y), clWhite) << x << ", " << y;
            }
        }
    }
    // The last column of the cell still has the brush colour while the loop found the next one
    // white, which pins the fill to exactly w columns.
    EXPECT_EQ(b.Pixel(3 + w - 1, 2), clLime);
    c.Brush().SetStyle(bsClear);
    EXPECT_EQ(c.BackgroundMode(), bkTransparent);
}

TEST(TextTest, EndEllipsisKeepsTheLongestHeadThatFitsAndNeverPassesTheRightEdge) {
    const std::string text = "Installer la librairie Orvalis VCL maintenant";
    TBitmap probe(1, 1);
    probe.Canvas().SetFont(Caption);
    TCanvas& m = probe.Canvas();
    for (int width : {105, 60, 30, 12, 1}) {
        TRect r{4, 0, 4 + width, 33};
        // Reference: the longest head whose width plus the width of "..." fits.
        std::string expected = "...";
        // Counting down makes the first head that fits the longest one. The text is ASCII, so a
        // cut at any byte falls between characters.
        for (std::size_t n = text.size(); n > 0; --n) {
            if (m.TextWidth(text.substr(0, n)) + m.TextWidth("...") <= width) {
                expected = text.substr(0, n) + "...";
                break;
            }
        }
        const TTextFormat format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS;
        // Without clipping, text that runs past the right edge leaves ink there instead of being
        // cut off unnoticed.
        TBitmap drawn =
            Render(200, 33, Caption, [&](TCanvas& c) { c.DrawText(text, r, format | DT_NOCLIP); });
        TBitmap reference = Render(200, 33, Caption, [&](TCanvas& c) {
            // The ellipsis flag is taken out so that the reference is drawn as it stands and does
            // not pass through the shortening under test.
            c.DrawText(expected, r, (format & ~DT_END_ELLIPSIS) | DT_NOCLIP);
        });
        EXPECT_EQ(PixelArt(drawn, clWhite), PixelArt(reference, clWhite)) << width << ": " << expected;
        // "..." alone may overflow a rectangle too narrow for it.
        if (expected != "...") {
            // Right is exclusive: for a width of 105 it is 109, and column 108 is the last that
            // may hold ink.
            EXPECT_LT(InkColumns(drawn).second, r.Right) << width;
        }
    }
}

TEST(TextTest, HorizontalAndVerticalPlacement) {
    TBitmap probe(1, 1);
    probe.Canvas().SetFont(Caption);
    const int w = probe.Canvas().TextWidth("Suivant"), th = probe.Canvas().TextHeight("Suivant");
    // The table's vertical positions are worked out for 17: centred in 33 rows the top is (33 -
    // 17) / 2 = 8, and in 20 rows it is 10 - 8 = 2.
    ASSERT_EQ(th, 17);
    struct Case {
        const char* Why;
        TRect R;
        TTextFormat Format;
        TPoint At; // where TextOut puts the same text
    } cases[] = {
        {"left, top", {2, 1, 105, 33}, DT_SINGLELINE, {2, 1}},
        {"centre both ways in the footer button",
         {0, 0, 105, 33},
         DT_SINGLELINE | DT_CENTER | DT_VCENTER,
         {(105 - w) / 2, (33 - th) / 2}},
        // Each half is truncated on its own: 20 div 2 - 17 div 2 = 2, where (20 - 17) div 2 would be 1.
        {"vertical centre of an even height", {0, 0, 105, 20}, DT_SINGLELINE | DT_VCENTER, {0, 10 - 8}},
        {"right, bottom", {0, 5, 100, 30}, DT_SINGLELINE | DT_RIGHT | DT_BOTTOM, {100 - w, 30 - th}},
        {"vertical centring needs a single line", {0, 0, 105, 33}, DT_VCENTER, {0, 0}},
    };
    for (const Case& c : cases) {
        // DT_NOCLIP puts DrawText on equal terms with TextOut, which knows no rectangle to clip
        // to.
        TBitmap drawn =
            Render(110, 40, Caption, [&](TCanvas& cv) { cv.DrawText("Suivant", c.R, c.Format | DT_NOCLIP); });
        TBitmap expected =
            Render(110, 40, Caption, [&](TCanvas& cv) { cv.TextOut(c.At.X, c.At.Y, "Suivant"); });
        EXPECT_EQ(PixelArt(drawn, clWhite), PixelArt(expected, clWhite)) << c.Why;
    }
}

TEST(TextTest, MnemonicPrefixes) {
    TBitmap probe(1, 1);
    probe.Canvas().SetFont(Caption);
    const int ascent = Caption.Face().Ascent();
    const int fWidth = probe.Canvas().TextWidth("F");
    struct Case {
        const char* Text;
        TTextFormat Format;
        const char* Shown;
        int UnderlineFrom, UnderlineTo; // pixel columns of the underline, none when equal
    } cases[] = {
        {"&Fichier", 0, "Fichier", 0, fWidth},
        {"Fi&&chier", 0, "Fi&chier", 0, 0},
        {"Fichier&", 0, "Fichier&", 0, 0},            // a final lone ampersand stays
        {"&Fichier", DT_NOPREFIX, "&Fichier", 0, 0},  // drawn as it stands
        {"&Fichier", DT_HIDEPREFIX, "Fichier", 0, 0}, // removed but not underlined
    };
    for (const Case& c : cases) {
        TRect r{0, 0, 120, 20};
        TBitmap drawn =
            Render(120, 20, Caption, [&](TCanvas& cv) { cv.DrawText(c.Text, r, DT_SINGLELINE | c.Format); });
        // The underline is rebuilt by hand as a single row of black pixels at ascent + 1, row 15
        // for an ascent of 14, from UnderlineFrom up to but not including UnderlineTo.
        TBitmap expected = Render(120, 20, Caption, [&](TCanvas& cv) {
            cv.TextOut(0, 0, c.Shown);
            for (int x = c.UnderlineFrom; x < c.UnderlineTo; ++x)
                cv.SetPixels(x, ascent + 1, clBlack);
        });
        EXPECT_EQ(PixelArt(drawn, clWhite), PixelArt(expected, clWhite)) << c.Text;
    }
}

TEST(TextTest, LineBreaksWordBreaksAndTabs) {
    TBitmap probe(1, 1);
    TCanvas& m = probe.Canvas();
    m.SetFont(Caption);
    const int lh = m.TextHeight("x");
    const int tab = 8 * Caption.Face().AverageCharWidth();
    // Two spare pixels let the first two words fit but leave no room for the third.
    const int narrow = m.TextWidth("Installer la") + 2;
    struct Case {
        const char* Why;
        const char* Text;
        TTextFormat Format;
        int Width;
        std::vector<std::pair<TPoint, std::string>> Lines; // TextOut calls giving the same pixels
    } cases[] = {
        {"CR, LF, CRLF and LFCR each end one line",
         "un\rdeux\r\ntrois\n\rquatre\ncinq",
         0,
         300,
         {{{0, 0}, "un"},
          {{0, lh}, "deux"},
          {{0, 2 * lh}, "trois"},
          {{0, 3 * lh}, "quatre"},
          {{0, 4 * lh}, "cinq"}}},
        {"a single line ignores breaks", "un\r\ndeux", DT_SINGLELINE, 300, {{{0, 0}, "undeux"}}},
        {"word break after the last word that fits, one space dropped",
         "Installer la librairie Orvalis",
         DT_WORDBREAK,
         narrow,
         {{{0, 0}, "Installer la"}, {{0, lh}, "librairie"}, {{0, 2 * lh}, "Orvalis"}}},
        {"a word wider than the rectangle stays whole",
         "Anticonstitutionnellement oui",
         DT_WORDBREAK,
         20,
         {{{0, 0}, "Anticonstitutionnellement"}, {{0, lh}, "oui"}}},
        {"tabs advance to the next multiple of eight average characters",
         "a\tb\tc",
         DT_EXPANDTABS,
         300,
         {{{0, 0}, "a"}, {{tab, 0}, "b"}, {{2 * tab, 0}, "c"}}},
        {"DT_TABSTOP sets the tab size in characters",
         "a\tb",
         DT_EXPANDTABS | DT_TABSTOP | (3 << 8),
         300,
         {{{0, 0}, "a"}, {{3 * Caption.Face().AverageCharWidth(), 0}, "b"}}},
    };
    for (const Case& c : cases) {
        TRect r{0, 0, c.Width, 100};
        // DT_NOCLIP lets the word that is wider than its 20 pixel rectangle appear in full, as
        // TextOut draws it.
        TBitmap drawn =
            Render(300, 100, Caption, [&](TCanvas& cv) { cv.DrawText(c.Text, r, c.Format | DT_NOCLIP); });
        TBitmap expected = Render(300, 100, Caption, [&](TCanvas& cv) {
            for (const auto& [at, text] : c.Lines)
                cv.TextOut(at.X, at.Y, text);
        });
        EXPECT_EQ(PixelArt(drawn, clWhite), PixelArt(expected, clWhite)) << c.Why;

        // DT_TABSTOP's size byte overlaps DT_CALCRECT, as in the classic call, so those cases are not
        // measured.
        if ((c.Format & DT_TABSTOP) != 0)
            continue;
        // Measuring overwrites the rectangle, so it gets a fresh one instead of the one used for
        // drawing.
        TRect calc{0, 0, c.Width, 100};
        int height = m.DrawText(c.Text, calc, c.Format | DT_CALCRECT);
        int widest = 0, bottom = 0;
        // The expected size is the right end of the widest line and the bottom of the lowest: five
        // lines of height 17 give 4 * 17 + 17 = 85.
        for (const auto& [at, text] : c.Lines) {
            widest = std::max(widest, at.X + m.TextWidth(text));
            bottom = std::max(bottom, at.Y + lh);
        }
        // The rectangle takes the size of the text in both directions: it shrinks around short
        // lines and grows beyond 20 for the overlong word.
        EXPECT_EQ(calc, Rect(0, 0, widest, bottom)) << c.Why;
        EXPECT_EQ(height, bottom) << c.Why;
    }
}

TEST(TextTest, CalcRectDrawsNothingAndClippingKeepsTextInsideTheRectangle) {
    TBitmap b = WhiteBitmap(100, 30);
    TCanvas& c = b.Canvas();
    c.SetFont(Caption);
    c.Brush().SetStyle(bsClear);
    TRect r{0, 0, 100, 30};
    c.DrawText("Bienvenue", r, DT_CALCRECT | DT_SINGLELINE);
    // Has to come before the next DrawText, which does leave ink on the same bitmap.
    EXPECT_EQ(InkColumns(b).first, -1);
    EXPECT_EQ(r, Rect(0, 0, c.TextWidth("Bienvenue"), 17));

    c.DrawText("Bienvenue", TRect{0, 0, 20, 30}, DT_SINGLELINE);
    // The text is wider than 20 pixels, so it must reach column 19, the last one inside the
    // rectangle, and stop there.
    EXPECT_EQ(InkColumns(b).second, 19);
    c.DrawText("", TRect{0, 0, 100, 30}, DT_SINGLELINE);
}

TEST(TextTest, UnderlineStyleRunsUnderTheWholeText) {
    TFont underlined = MakeFont("Segoe UI", -15, {fsUnderline});
    TBitmap b = Render(80, 20, underlined, [](TCanvas& c) { c.TextOut(5, 0, "a b"); });
    TFontFace& face = underlined.Face();
    int row = face.Ascent() + face.UnderlinePosition();
    int w = face.TextWidth("a b");
    // The text has no descenders, so the underline is alone in this row. It must be unbroken below
    // the space too, and end exactly with the text's width.
    for (int x = 0; x < 80; ++x)
        EXPECT_EQ(b.Pixel(x, row) == clBlack, x >= 5 && x < 5 + w) << x;
}
