/*
 * Checks a plain panel with a one-pixel border: its defaults, its exact pixels, the room it leaves
 * for aligned children and its repainting. Controls are placed on the fixture's form and either
 * rendered alone, with coordinates relative to the panel, or read from the whole form's frame. The
 * layout test needs no rendering and compares only the resulting rectangles.
 */
#include "controls/layout/OrvSimplePanel.h"

#include "FormFixture.h"
#include "PixelText.h"

namespace {

using SimplePanelTest = FormFixture;

TEST_F(SimplePanelTest, DefaultsOfANewPanel) {
    TOrvSimplePanel panel(nullptr);
    EXPECT_EQ(panel.BorderColor(), clGray);
    EXPECT_EQ(panel.Color(), clBtnFace);
    EXPECT_FALSE(panel.ParentColor());
    EXPECT_EQ(panel.Width(), 185);
    EXPECT_EQ(panel.Height(), 41);
    EXPECT_TRUE(panel.ControlStyle() & csAcceptsControls);
}

// A small panel shows its outline and interior exactly; a caption is never drawn.
TEST_F(SimplePanelTest, OutlineAroundTheFill) {
    auto* panel = new TOrvSimplePanel(FForm);
    panel->SetParent(FForm);
    // Five by four leaves an interior of three by two, small enough to list every pixel in the
    // table below, which is indexed by row first.
    panel->SetBounds(3, 2, 5, 4);
    panel->SetColor(clLime);
    panel->SetBorderColor(clBlue);
    panel->SetCaption("Caption");
    const TBitmap shot = Shot(*panel);
    const TColor b = clBlue, g = clLime;
    const TColor want[4][5] = {{b, b, b, b, b}, {b, g, g, g, b}, {b, g, g, g, b}, {b, b, b, b, b}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 5; ++x)
            EXPECT_EQ(Rgb(shot.Pixel(x, y)), Rgb(want[y][x])) << x << "," << y;
    // The panel starts at column 3 of the form, so this pixel is directly left of its first row.
    EXPECT_EQ(Rgb(Frame().Pixel(2, 2)), Rgb(clWhite)) << "nothing outside the panel";
}

// The installer's separator line: one row high, all of it in the border colour.
TEST_F(SimplePanelTest, OneRowHighIsAllBorder) {
    auto* panel = new TOrvSimplePanel(FForm);
    panel->SetParent(FForm);
    panel->SetBounds(1, 1, 470, 1);
    panel->SetColor(clWhite);
    panel->SetBorderColor(clRed);
    const TBitmap shot = Shot(*panel);
    // ASSERT stops at the first wrong column instead of reporting up to 470 of them.
    for (int x = 0; x < 470; ++x)
        ASSERT_EQ(Rgb(shot.Pixel(x, 0)), Rgb(clRed)) << "column " << x;
}

// The installer's window frame: aligned children sit one pixel inside each panel's edge.
TEST_F(SimplePanelTest, AlignedChildrenKeepAOnePixelMargin) {
    FForm->SetClientSize(643, 411);
    auto* left = new TOrvSimplePanel(FForm);
    left->SetParent(FForm);
    left->SetWidth(169);
    left->SetAlign(alLeft);
    auto* content = new TOrvSimplePanel(FForm);
    content->SetParent(FForm);
    content->SetAlign(alClient);
    auto* footer = new TOrvSimplePanel(FForm);
    footer->SetParent(content);
    footer->SetHeight(46);
    footer->SetAlign(alBottom);
    auto* pages = new TOrvSimplePanel(FForm);
    pages->SetParent(content);
    pages->SetAlign(alClient);
    auto* separator = new TOrvSimplePanel(FForm);
    separator->SetParent(footer);
    separator->SetHeight(1);
    separator->SetAlign(alTop);

    // The sizes follow from each other. The content gets 643 - 169 = 474 columns and, less a pixel
    // per side, offers 472 x 409. The footer takes 46 rows, leaving 363 for the pages, and so
    // starts at 1 + 363 = 364. The separator inside the footer loses two more columns: 470.
    EXPECT_EQ(left->BoundsRect(), Bounds(0, 0, 169, 411));
    EXPECT_EQ(content->BoundsRect(), Bounds(169, 0, 474, 411));
    EXPECT_EQ(pages->BoundsRect(), Bounds(1, 1, 472, 363));
    EXPECT_EQ(footer->BoundsRect(), Bounds(1, 364, 472, 46));
    EXPECT_EQ(separator->BoundsRect(), Bounds(1, 1, 470, 1));
}

TEST_F(SimplePanelTest, BorderColorRepaints) {
    auto* panel = new TOrvSimplePanel(FForm);
    panel->SetParent(FForm);
    panel->SetBounds(0, 0, 10, 10);
    // Paints once with the old colour, so the second frame can show red only if setting the colour
    // caused a repaint.
    Frame();
    panel->SetBorderColor(clRed);
    EXPECT_EQ(Rgb(Frame().Pixel(0, 0)), Rgb(clRed));
}

} // namespace
