/*
 * Checks the group box's frame, the gap its caption leaves in the top edge, and how its state
 * reaches the mouse events and the child controls. The fixture's box is 200 x 100, and Measure
 * gives the caption's size in the box's font, from which the tests derive the frame row and the
 * ends of the gap. Painting is checked on shots, while the mouse is simulated by sending the enter
 * and leave messages straight to the box.
 */
#include "controls/layout/OrvModernGroupBox.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "platform/graphics/Canvas.h"
#include "platform/ui/Panel.h"

#include <string>

namespace {

class GroupBoxTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Box = new TOrvModernGroupBox(FForm);
        Box->SetParent(FForm);
        Box->SetBounds(10, 10, 200, 100);
        // Fill, border and highlight get three different colours, so one pixel tells which of them
        // was painted.
        Box->SetColor(clSilver);
        Box->SetBorderColor(clBlue);
        Box->SetHighlightColor(clRed);
        Box->Font().SetName("Segoe UI");
        Box->Font().SetHeight(-15);
    }
    // Width and height of a text in the box's font.
    TSize Measure(const std::string& text) {
        // One pixel is enough, as the canvas only measures here and draws nothing.
        TBitmap scratch(1, 1);
        scratch.Canvas().SetFont(Box->Font());
        return scratch.Canvas().TextExtent(text);
    }
    TOrvModernGroupBox* Box = nullptr;
};

// A caption of blanks has no ink, so the frame row through it shows the gap exactly.
TEST_F(GroupBoxTest, CaptionGapForEachAlignment) {
    const std::string caption = "      ";
    Box->SetCaption(caption);
    const TSize text = Measure(caption);
    const int w = 200, tw = text.cx, row = text.cy / 2;
    // The gap is tw + 1 columns wide in each case. With tw = 24 it covers 15 to 39 on the left,
    // 200 - 24 - 15 = 161 to 185 on the right, and 100 - 12 = 88 to 112 in the centre.
    const struct {
        TAlignment alignment;
        int gapLeft, gapRight; // exclusive right
    } cases[] = {
        {taLeftJustify, 15, tw + 16},
        {taRightJustify, w - tw - 15, w - 14},
        {taCenter, w / 2 - tw / 2, w / 2 - tw / 2 + tw + 1},
    };
    for (const auto& c : cases) {
        Box->SetAlignment(c.alignment);
        const TBitmap shot = Shot(*Box);
        // One pixel on either side of both ends pins the gap exactly; a shift by a single column
        // fails.
        EXPECT_EQ(Rgb(shot.Pixel(c.gapLeft - 1, row)), Rgb(clBlue)) << "alignment " << int(c.alignment);
        EXPECT_EQ(Rgb(shot.Pixel(c.gapLeft, row)), Rgb(clSilver)) << "alignment " << int(c.alignment);
        EXPECT_EQ(Rgb(shot.Pixel(c.gapRight - 1, row)), Rgb(clSilver)) << "alignment " << int(c.alignment);
        EXPECT_EQ(Rgb(shot.Pixel(c.gapRight, row)), Rgb(clBlue)) << "alignment " << int(c.alignment);
    }
}

TEST_F(GroupBoxTest, FrameRunsThroughTheCaptionsMiddle) {
    Box->SetCaption(" IDE Cible ");
    const TSize text = Measure(" IDE Cible ");
    const TBitmap shot = Shot(*Box);
    // Column 100 is on the frame only while the caption is at most 84 pixels wide, because the gap
    // ends before column text.cx + 16.
    EXPECT_EQ(Rgb(shot.Pixel(100, text.cy / 2)), Rgb(clBlue)) << "top edge";
    EXPECT_EQ(Rgb(shot.Pixel(0, 60)), Rgb(clBlue)) << "left edge";
    EXPECT_EQ(Rgb(shot.Pixel(199, 60)), Rgb(clBlue)) << "right edge";
    EXPECT_EQ(Rgb(shot.Pixel(100, 99)), Rgb(clBlue)) << "bottom edge";
    // A square corner would put the border colour on this pixel; the rounding leaves the box's own
    // colour.
    EXPECT_EQ(Rgb(shot.Pixel(0, text.cy / 2)), Rgb(clSilver)) << "rounded corner";
    EXPECT_EQ(Rgb(shot.Pixel(100, 60)), Rgb(clSilver)) << "inside";
}

// Disabled: a white copy of the caption one pixel right and down under the grey caption. Inside the gap
// nothing else is drawn, so the gap must match that drawing exactly.
TEST_F(GroupBoxTest, DisabledCaptionIsEmbossed) {
    const std::string caption = "Cible";
    Box->SetCaption(caption);
    Box->SetEnabled(false);
    const TSize text = Measure(caption);
    const TBitmap shot = Shot(*Box);

    // Only as high as the text, since the rows below it are not compared. The columns run to
    // text.cx + 15, one past the grey caption, to take in the shifted white copy.
    TBitmap want(200, text.cy);
    want.Fill(clSilver);
    TCanvas& canvas = want.Canvas();
    canvas.SetFont(Box->Font());
    canvas.Brush().SetStyle(bsClear);
    canvas.Font().SetColor(clWhite);
    canvas.TextOut(16, 1, caption);
    canvas.Font().SetColor(0x808080);
    canvas.TextOut(15, 0, caption);
    for (int y = 0; y < text.cy; ++y)
        for (int x = 15; x < text.cx + 16; ++x)
            ASSERT_EQ(Rgb(shot.Pixel(x, y)), Rgb(want.Pixel(x, y))) << x << "," << y;
}

TEST_F(GroupBoxTest, FrameColourByStateAndMouse) {
    const struct {
        bool enabled, highlight, inside;
        TColor frame;
    } cases[] = {
        {true, false, false, clBlue}, {true, false, true, clBlue}, {true, true, false, clBlue},
        {true, true, true, clRed},    {false, true, true, clBlue},
    };
    for (const auto& c : cases) {
        // Each case starts enabled, so the mouse message reaches an enabled box. The last case
        // then disables it with the mouse still inside, and the plain border must return although
        // highlighting is on.
        Box->SetEnabled(true);
        Box->SetHighlight(c.highlight);
        Box->Perform(c.inside ? CM_MOUSEENTER : CM_MOUSELEAVE);
        Box->SetEnabled(c.enabled);
        EXPECT_EQ(Rgb(Shot(*Box).Pixel(0, 60)), Rgb(c.frame))
            << "enabled " << c.enabled << " highlight " << c.highlight << " inside " << c.inside;
    }
}

TEST_F(GroupBoxTest, MouseEnterAndLeaveAreReported) {
    std::string log;
    // Both handlers append to one string, so the final comparison checks the order and the number
    // of calls as well as the sender.
    Box->OnMouseEnter = [&](TObject* s) { log += s == Box ? "enter " : "? "; };
    Box->OnMouseLeave = [&](TObject* s) { log += s == Box ? "leave " : "? "; };
    Box->Perform(CM_MOUSEENTER);
    EXPECT_TRUE(Box->MouseInside());
    Box->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(Box->MouseInside());
    EXPECT_EQ(log, "enter leave ");
}

TEST_F(GroupBoxTest, EnabledReachesDirectChildrenOnly) {
    auto* direct = new TPanel(FForm);
    direct->SetParent(Box);
    // Owned by the form but parented to the inner panel: the parent decides who is a direct child,
    // and this one keeps its own Enabled value.
    auto* nested = new TPanel(FForm);
    nested->SetParent(direct);
    Box->SetEnabled(false);
    EXPECT_FALSE(direct->Enabled());
    EXPECT_TRUE(nested->Enabled());
    Box->SetEnabled(true);
    EXPECT_TRUE(direct->Enabled());
}

TEST_F(GroupBoxTest, LoadingADisabledBoxDisablesItsChildren) {
    FForm->BeginLoading();
    auto* box = new TOrvModernGroupBox(FForm);
    box->SetParent(FForm);
    auto* child = new TPanel(FForm);
    child->SetParent(box);
    box->SetEnabled(false);
    // This overrides what the box passed on when it was disabled, so the check holds only if the
    // box's state is applied again once loading ends.
    child->SetEnabled(true); // as a description would set it after its parent
    FForm->EndLoading();
    EXPECT_FALSE(child->Enabled());
}

TEST_F(GroupBoxTest, Defaults) {
    TOrvModernGroupBox box(nullptr);
    EXPECT_EQ(box.CornerSize(), 10);
    EXPECT_FALSE(box.Highlight());
    // Equal to the border colour, so switching Highlight on shows no difference until another
    // colour is set.
    EXPECT_EQ(box.HighlightColor(), clGray);
    EXPECT_EQ(box.BorderColor(), clGray);
    EXPECT_EQ(box.Alignment(), taLeftJustify);
    EXPECT_FALSE(box.MouseInside());
    EXPECT_TRUE(box.ControlStyle() & csAcceptsControls);
}

} // namespace
