/*
 * Checks a gradient push button from three sides: its properties straight after construction, its
 * reaction to clicks, keys and pointer moves on a shown form, and the pixels it paints. The
 * fixtures extend GradientFormTest, which creates the form before a test and frees it, with the
 * buttons it owns, afterwards. Fades advance by timer ticks, so a test calls Settle or sends
 * WM_TIMER itself before it reads a level or a pixel that depends on one. Expected gradient
 * colours come from Channel and VerticalRow, independently of the button's own drawing.
 */
#include "controls/gradient/OrvRBButton.h"

#include "GradientFormFixture.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// The level has to lie in 0 to 255, because the casts to eight bits would wrap a larger one.
TColor Grey(int level) {
    return RGB(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
}

// One channel of a vertical gradient row, by the plain formula.
std::uint8_t Channel(int from, int to, int length, int t) {
    // The cast to double keeps the step from being cut to a whole number. From 255 to 164 over 33
    // rows the step is about -2.76, so row 32 gives 166.76, rounded to 167. The end colour itself
    // is not reached, since the last row is length - 1.
    return std::uint8_t(std::nearbyint(from + double(to - from) / length * t));
}

// Each channel is interpolated and rounded by itself, so a row's colour does not depend on how the
// channels are packed into a TColor.
TColor VerticalRow(TColor from, TColor to, int length, int t) {
    return RGB(Channel(GetRValue(from), GetRValue(to), length, t),
               Channel(GetGValue(from), GetGValue(to), length, t),
               Channel(GetBValue(from), GetBValue(to), length, t));
}

// The wizard's footer button.
void SetUpFooter(TOrvRBButton& button, TColor clickedFrom) {
    // The position is passed back unchanged, so the button stays where Make put it and just the
    // size becomes 105 by 33. The pixel coordinates in the paint tests rely on that size.
    button.SetBounds(button.Left(), button.Top(), 105, 33);
    button.Font().SetName("Segoe UI");
    // A negative height asks for a character height of 15 pixels, without the internal leading
    // that a positive cell height would include.
    button.Font().SetHeight(-15);
    button.SetTextShadow(false);
    button.Colors().SetDefaultTo(10790052);
    button.Colors().SetOverTo(16114097);
    button.Colors().SetClickedFrom(clickedFrom);
    button.Colors().SetClickedTo(clWhite);
    button.SetFadeSpeed(fsVeryFast);
    button.SetGradientBorder(false);
    // Comes last so that the images hold the size and colours set above, whatever the single
    // setters rebuild by themselves.
    button.UpdateImages();
}

TEST(OrvRBButtonDefaultsTest, ANewButton) {
    TOrvRBButton button(nullptr);
    EXPECT_EQ(button.Width(), 75);
    EXPECT_EQ(button.Height(), 25);
    EXPECT_EQ(button.GradientType(), gtVertical);
    EXPECT_EQ(button.Spacing(), 2);
    EXPECT_EQ(button.Layout(), blGlyphLeft);
    EXPECT_EQ(button.FadeSpeed(), fsMedium);
    EXPECT_TRUE(button.GradientBorder());
    EXPECT_TRUE(button.TextShadow());
    EXPECT_TRUE(button.ShowCaption());
    EXPECT_FALSE(button.HotTrack());
    EXPECT_FALSE(button.Default());
    EXPECT_FALSE(button.Cancel());
    EXPECT_EQ(button.GroupIndex(), 0);
    EXPECT_FALSE(button.Down());
    EXPECT_EQ(button.ModalResult(), 0);
    EXPECT_TRUE(button.Glyph().Empty());
    EXPECT_EQ(button.Colors().Owner(), &button);
    // The image already has the button's size although nothing has been painted and UpdateImages
    // has not been called from here.
    EXPECT_EQ(button.DefaultImage().Width(), 75);
    EXPECT_EQ(button.DefaultImage().Height(), 25);
}

TEST(OrvRBButtonDefaultsTest, NegativeSpacingIsStoredAsZero) {
    TOrvRBButton button(nullptr);
    button.SetSpacing(-5);
    EXPECT_EQ(button.Spacing(), 0);
}

// Group index 0, the default, means no group. SetDown(true) is then ignored altogether: the state
// stays up and no fade starts either.
TEST(OrvRBButtonDefaultsTest, AnUngroupedButtonNeverGoesDown) {
    TOrvRBButton button(nullptr);
    button.SetDown(true);
    EXPECT_FALSE(button.Down());
    EXPECT_FALSE(button.Fading());
}

TEST(OrvRBButtonDefaultsTest, GradientTypeChangesRebuildTheImages) {
    TOrvRBButton button(nullptr);
    button.SetBounds(0, 0, 10, 4);
    button.UpdateImages();
    // In a vertical gradient both ends of a row have the same colour. After the switch to
    // horizontal the row runs from white at the left to another colour at the right, with no
    // UpdateImages call in between.
    EXPECT_EQ(button.DefaultImage().Pixel(0, 0), button.DefaultImage().Pixel(9, 0));
    button.SetGradientType(gtHorizontal);
    EXPECT_EQ(button.DefaultImage().Pixel(0, 0), clWhite);
    EXPECT_NE(button.DefaultImage().Pixel(9, 0), clWhite);
}

// Two buttons of group 1 side by side on one panel. The panel matters because a group is made up
// of buttons that share both the parent and the group index.
class OrvRBButtonGroupTest : public GradientFormTest {
protected:
    void SetUp() override {
        // Has to run first, since it creates the form that owns the panel and both buttons.
        GradientFormTest::SetUp();
        panel = Make<TPanel>(form, 0, 0, 300, 100);
        for (int i = 0; i < 2; ++i) {
            // The left edges are 10 and 100, so the 80 pixel wide buttons do not overlap.
            buttons[i] = Make<TOrvRBButton>(panel, 10 + 90 * i, 10, 80, 25);
            buttons[i]->SetGroupIndex(1);
        }
    }
    TPanel* panel = nullptr;
    TOrvRBButton* buttons[2] = {};
};

TEST_F(OrvRBButtonGroupTest, ClicksToggleAtMostOneButtonDown) {
    buttons[0]->Click();
    EXPECT_TRUE(buttons[0]->Down());
    buttons[1]->Click();
    EXPECT_TRUE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down());
    // A second click on the down button would raise it and leave the group without a down button,
    // so it has no effect until SetAllowAllUp(true) permits that state.
    buttons[1]->Click();
    EXPECT_TRUE(buttons[1]->Down()) << "the only down button of a group stays down";
    buttons[1]->SetAllowAllUp(true);
    buttons[1]->Click();
    EXPECT_FALSE(buttons[1]->Down());
    EXPECT_FALSE(buttons[0]->Down());
}

TEST_F(OrvRBButtonGroupTest, CanReleaseAndReleaseGroupStayWithinTheParent) {
    // Has the same group index as the panel's buttons but the form as its parent, so it forms a
    // group of its own.
    auto* elsewhere = Make<TOrvRBButton>(form, 10, 150, 80, 25);
    elsewhere->SetGroupIndex(1);
    elsewhere->SetDown(true);
    // CanRelease asks whether another button of the group is down. This one is alone under its
    // parent, so it has to stay down.
    EXPECT_FALSE(elsewhere->CanRelease());
    buttons[0]->SetDown(true);
    EXPECT_TRUE(elsewhere->Down());
    EXPECT_TRUE(buttons[1]->CanRelease()) << "another button of its group is down";
    EXPECT_FALSE(buttons[0]->CanRelease());

    // Same parent but another index: when buttons[1] goes down it raises buttons[0] and leaves
    // this one alone.
    auto* otherGroup = Make<TOrvRBButton>(panel, 10, 50, 80, 25);
    otherGroup->SetGroupIndex(2);
    otherGroup->SetDown(true);
    buttons[1]->SetDown(true);
    EXPECT_TRUE(otherGroup->Down());
    EXPECT_FALSE(buttons[0]->Down());
}

TEST_F(OrvRBButtonGroupTest, GoingDownTakesThePressedLookAndKeepsItWhenThePointerLeaves) {
    buttons[0]->SetHotTrack(true);
    buttons[0]->SetDown(true);
    // SetDown sets both state bits although no pointer has touched the button, so the pressed fade
    // runs as it would for a real press.
    EXPECT_EQ(buttons[0]->MouseState(), msHot | msPressed);
    Settle();
    EXPECT_EQ(buttons[0]->PressLevel(), 100);
    EXPECT_FALSE(buttons[0]->Fading());
    // For a button that is up, leaving would start a fade back to rest. A down button ignores it
    // and keeps both bits.
    buttons[0]->Perform(CM_MOUSELEAVE);
    EXPECT_FALSE(buttons[0]->Fading());
    EXPECT_EQ(buttons[0]->MouseState(), msHot | msPressed);
    // Hot tracking still colours the caption.
    buttons[0]->SetCaption("II");
    // The scan below needs at least one pixel of exactly clBlue, the default hot-track colour.
    // Bold upright strokes are wide enough to contain pixels that smoothing has not mixed with the
    // background.
    buttons[0]->Font().SetStyle({fsBold});
    TBitmap frame;
    buttons[0]->ComposeFrame(frame);
    bool blue = false;
    for (int y = 0; y < frame.Height(); ++y)
        for (int x = 0; x < frame.Width(); ++x)
            blue = blue || frame.Pixel(x, y) == clBlue;
    EXPECT_TRUE(blue);
}

// Two buttons on the form, with the clicks and key-downs of the first one logged in order. The
// second serves as another place for the focus and has no handlers, so a click on it does not show
// up in Clicks().
class OrvRBButtonInputTest : public GradientFormTest {
protected:
    void SetUp() override {
        GradientFormTest::SetUp();
        button = Make<TOrvRBButton>(form, 20, 20, 105, 33);
        button->SetName("Button");
        other = Make<TOrvRBButton>(form, 150, 20, 105, 33);
        // The handlers write to a member of the fixture. That is sound because TearDown frees the
        // form, and the button with it, before the fixture's members are destroyed.
        button->OnClick = [this](TObject*) { events.push_back("click"); };
        button->OnKeyDown = [this](TObject*, std::uint16_t&, TShiftState) { events.push_back("keydown"); };
    }
    // Sends a full stroke, down then up, to the form and not to a button, so the focus and the
    // dialog key rules decide who reacts.
    void Key(std::uint16_t key, TShiftState shift = 0) {
        Application->InputKey(form, key, true, shift);
        Application->InputKey(form, key, false, shift);
    }
    int Clicks() const { return int(std::count(events.begin(), events.end(), "click")); }

    TOrvRBButton* button = nullptr;
    TOrvRBButton* other = nullptr;
    std::vector<std::string> events;
};

TEST_F(OrvRBButtonInputTest, ClickSetsTheFormsModalResultEvenToZero) {
    form->SetModalResult(mrOk);
    // The button's own ModalResult is still 0 here, and Click copies it to the form regardless,
    // which wipes out the mrOk set before.
    button->Click();
    EXPECT_EQ(form->ModalResult(), mrNone);
    button->SetModalResult(mrCancel);
    button->Click();
    EXPECT_EQ(form->ModalResult(), mrCancel);
    form->SetModalResult(mrNone);
}

TEST_F(OrvRBButtonInputTest, EnterClicksTheFocusedButtonOrTheDefaultOne) {
    button->SetFocus();
    Key(VK_RETURN);
    EXPECT_EQ(Clicks(), 1);
    other->SetFocus();
    Key(VK_RETURN);
    EXPECT_EQ(Clicks(), 1) << "neither focused nor Default";
    button->SetDefault(true);
    Key(VK_RETURN);
    EXPECT_EQ(Clicks(), 2);
}

TEST_F(OrvRBButtonInputTest, EscapeClicksTheCancelButtonOnlyWithoutModifiers) {
    button->SetCancel(true);
    other->SetFocus();
    const struct {
        TShiftState shift;
        int clicks;
    } cases[] = {{ssShift, 0}, {ssCtrl, 0}, {ssAlt, 0}, {0, 1}};
    for (const auto& c : cases) {
        // Clicks() counts over the whole log, so each case needs an empty one.
        events.clear();
        Key(VK_ESCAPE, c.shift);
        EXPECT_EQ(Clicks(), c.clicks) << "shift state " << int(c.shift);
    }
}

TEST_F(OrvRBButtonInputTest, AButtonThatCannotTakeFocusTakesNoDialogKey) {
    button->SetDefault(true);
    button->SetCancel(true);
    other->SetFocus();
    for (bool hide : {false, true}) {
        // The two rounds test one obstacle each: first the button is disabled but visible, then
        // enabled but hidden.
        button->SetEnabled(hide);
        button->SetVisible(!hide);
        Key(VK_RETURN);
        Key(VK_ESCAPE);
    }
    EXPECT_EQ(Clicks(), 0);
}

TEST_F(OrvRBButtonInputTest, SpaceAloneClicksOnKeyDownBeforeOnKeyDown) {
    button->SetFocus();
    Application->InputKey(form, VK_SPACE, true, ssCtrl);
    Application->InputKey(form, VK_SPACE, false, ssCtrl);
    EXPECT_EQ(Clicks(), 0);
    // Drops whatever Ctrl+Space logged, so the comparison below sees the plain key presses alone.
    events.clear();
    Application->InputKey(form, VK_SPACE, true, 0);
    Application->InputKey(form, VK_SPACE, true, 0); // auto-repeat
    // No key-up has been sent yet, so the clicks come from the key-downs, and a repeated key-down
    // clicks again.
    EXPECT_EQ(events, (std::vector<std::string>{"click", "keydown", "click", "keydown"}));
}

TEST_F(OrvRBButtonInputTest, PressLeaveReturnRelease) {
    TScriptRunner::Move(button, 50, 16);
    EXPECT_EQ(button->MouseState(), msHot);
    TScriptRunner::Press(button, 50, 16);
    EXPECT_TRUE(button->Focused());
    EXPECT_EQ(button->MouseState(), msHot | msPressed);
    // At the default medium speed a tick comes every 20 ms and adds 25 to the press level, so the
    // fade is finished after about 100 ms.
    Settle(200);
    EXPECT_EQ(button->PressLevel(), 100);

    TScriptRunner::Move(button, 300, 150);
    // The point lies outside both buttons. The held press is remembered while the hot bit goes, so
    // the look fades back but returning with the mouse button still down restores it.
    EXPECT_EQ(button->MouseState(), msPressed);
    Settle(200);
    EXPECT_EQ(button->PressLevel(), 0);

    TScriptRunner::Move(button, 50, 16);
    Settle(200);
    EXPECT_EQ(button->PressLevel(), 100);
    TScriptRunner::Release(button, 50, 16);
    EXPECT_EQ(Clicks(), 1);
    EXPECT_EQ(button->MouseState(), msHot);
    // Hover climbs by 10 per 20 ms tick and so needs 200 ms from zero, twice as long as the press
    // fade. The wait leaves room for that.
    Settle(400);
    EXPECT_EQ(button->PressLevel(), 0);
    EXPECT_EQ(button->HoverLevel(), 100);
}

TEST_F(OrvRBButtonInputTest, ReleasingOutsideDoesNotClick) {
    TScriptRunner::Press(button, 50, 16);
    TScriptRunner::Move(button, 300, 150);
    TScriptRunner::Release(button, 300, 150);
    EXPECT_EQ(Clicks(), 0);
    EXPECT_EQ(button->MouseState(), 0);
    Settle();
    EXPECT_EQ(button->HoverLevel(), 0);
    EXPECT_EQ(button->PressLevel(), 0);
}

// Checks the width of one image and the height of another, so both dimensions and more than one
// image have to follow the new size.
TEST_F(OrvRBButtonInputTest, ResizingRebuildsTheImages) {
    Settle();
    EXPECT_EQ(button->DefaultImage().Width(), 105);
    button->SetBounds(20, 20, 60, 40);
    Settle();
    EXPECT_EQ(button->DefaultImage().Width(), 60);
    EXPECT_EQ(button->ClickedImage().Height(), 40);
}

// A footer button at rest with its images built. Its very fast speed ticks every 6 ms, so Settle's
// default 400 ms covers a complete hover fade of ten ticks.
class OrvRBButtonPaintTest : public GradientFormTest {
protected:
    void SetUp() override {
        GradientFormTest::SetUp();
        button = Make<TOrvRBButton>(form, 20, 20, 105, 33);
        SetUpFooter(*button, 15781504);
        Settle();
    }
    TOrvRBButton* button = nullptr;
};

TEST_F(OrvRBButtonPaintTest, AtRestTheNormalGradientLiesOnePixelDown) {
    // Frame row y shows gradient row y - 1: white to 0xA4A4A4 over 33 rows.
    for (int y = 1; y < 32; ++y)
        EXPECT_EQ(At(button, 3, y), VerticalRow(clWhite, 0xA4A4A4, 33, y - 1)) << "row " << y;
    // The image is a bare gradient without border or corners, so even its first column can be
    // compared.
    EXPECT_EQ(button->DefaultImage().Pixel(0, 32), Grey(167));
    EXPECT_EQ(At(button, 0, 0), clSilver) << "outside the rounded corner: the button's colour";
    EXPECT_EQ(At(button, 104, 32), clSilver);
    EXPECT_EQ(At(button, 1, 0), clGray);
    EXPECT_EQ(At(button, 0, 1), clGray);
    EXPECT_EQ(At(button, 104, 16), clGray);
    EXPECT_EQ(At(button, 50, 32), clGray);
}

TEST_F(OrvRBButtonPaintTest, HoverAndPressedLooks) {
    button->Perform(CM_MOUSEENTER);
    Settle();
    // The pixel checks below hold for a finished fade alone, so the test stops here if the level
    // is not 100.
    ASSERT_EQ(button->HoverLevel(), 100);
    // The hover image is blended over the unmoved rectangle: at 100 % it shows unshifted.
    EXPECT_EQ(At(button, 3, 16), VerticalRow(clWhite, 0xF5E1B1, 33, 16));

    button->Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(50, 16));
    Settle();
    ASSERT_EQ(button->PressLevel(), 100);
    // Without a gradient border the whole button takes the clicked gradient, unshifted.
    EXPECT_EQ(At(button, 3, 16), VerticalRow(0xF0CE80, clWhite, 33, 16));
    EXPECT_EQ(At(button, 1, 1), VerticalRow(0xF0CE80, clWhite, 33, 1));
}

TEST_F(OrvRBButtonPaintTest, AGradientBorderKeepsAThreePixelRim) {
    button->SetGradientBorder(true);
    button->Perform(CM_MOUSEENTER);
    // Follows the enter message with no tick in between. While the button is pressed the fade
    // raises the press level and not the hover level, which therefore stays at 0.
    button->Perform(WM_LBUTTONDOWN, ssLeft, MakeLParam(50, 16));
    Settle();
    ASSERT_EQ(button->PressLevel(), 100);
    EXPECT_EQ(button->HoverLevel(), 0) << "a press right after entering leaves the hover level alone";
    EXPECT_EQ(At(button, 2, 16), VerticalRow(clWhite, 0xA4A4A4, 33, 15)) << "rim: normal look";
    // The clicked image starts at the inner edge of the rim, so frame row 16 shows its row 16 - 3
    // = 13.
    EXPECT_EQ(At(button, 3, 16), VerticalRow(0xF0CE80, clWhite, 33, 13))
        << "middle: clicked image from row 0";
}

TEST_F(OrvRBButtonPaintTest, HalfwayFadesMixBothImages) {
    button->Perform(CM_MOUSEENTER);
    // Five ticks of 10 bring the hover level to 50. The message loop does not run in between, so
    // no real timer tick can add to them.
    for (int i = 0; i < 5; ++i)
        button->Perform(WM_TIMER, 1);
    TBitmap frame;
    button->ComposeFrame(frame);
    const TColor normal = VerticalRow(clWhite, 0xA4A4A4, 33, 15);
    const TColor over = VerticalRow(clWhite, 0xF5E1B1, 33, 16);
    auto half = [](int a, int b) { return std::uint8_t(std::nearbyint((a + b) / 2.0)); };
    // The resting gradient is shifted down by one row and the hover one is not, so rows 15 and 16
    // are mixed. For green that is 214 and 240, which gives 227.
    EXPECT_EQ(frame.Pixel(3, 16),
              RGB(half(GetRValue(normal), GetRValue(over)), half(GetGValue(normal), GetGValue(over)),
                  half(GetBValue(normal), GetBValue(over))));
}

TEST_F(OrvRBButtonPaintTest, DisabledWithoutGlyphKeepsItsColoursAndEmbossesTheCaption) {
    button->SetCaption("Suivant");
    TBitmap enabled;
    button->ComposeFrame(enabled);
    button->SetEnabled(false);
    TBitmap disabled;
    button->ComposeFrame(disabled);
    EXPECT_EQ(disabled.Pixel(3, 16), enabled.Pixel(3, 16));
    bool highlight = false, shadow = false, black = false;
    // Rows 5 to 27 of the gradient are neither white nor black, so such pixels come from the caption.
    for (int y = 5; y < 28; ++y)
        for (int x = 0; x < 105; ++x) {
            highlight = highlight || disabled.Pixel(x, y) == clWhite;
            // The gradient runs from 244 down to 183 in these rows and the border is clGray, so a
            // level of 160 can come from the caption's shadow alone.
            shadow = shadow || disabled.Pixel(x, y) == Grey(160);
            black = black || disabled.Pixel(x, y) == clBlack;
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(shadow);
    EXPECT_FALSE(black);
}

// A 16 x 16 glyph in pure red whose bottom-left pixel, green, is the transparent colour.
TPicture RedGlyph() {
    TPicture picture;
    TBitmap bitmap(16, 16);
    bitmap.Fill(clRed);
    bitmap.Canvas().SetPixels(0, 15, clLime);
    picture.SetBitmap(bitmap);
    return picture;
}

// Searches column by column, so the first hit has the smallest x; -1 means no pure red at all. The
// glyph's transparent corner does not shift the result, because the rest of its first column is
// red.
int LeftmostRed(const TBitmap& frame) {
    for (int x = 0; x < frame.Width(); ++x)
        for (int y = 0; y < frame.Height(); ++y)
            if (frame.Pixel(x, y) == clRed)
                return x;
    return -1;
}

TEST_F(OrvRBButtonPaintTest, DisabledWithGlyphIsGreyThroughout) {
    button->SetCaption("Suivant");
    button->SetGlyph(RedGlyph());
    button->SetEnabled(false);
    TBitmap frame;
    button->ComposeFrame(frame);
    for (int y = 0; y < 33; ++y)
        for (int x = 0; x < 105; ++x) {
            const TColor c = frame.Pixel(x, y);
            // Stops at the first coloured pixel instead of reporting up to 3465 of them. The
            // footer's resting gradient is grey anyway, so the red glyph is what could fail here.
            ASSERT_TRUE(GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c))
                << "pixel " << x << ", " << y << " is " << std::hex << c;
        }
}

TEST_F(OrvRBButtonPaintTest, GlyphStandsSpacingPixelsLeftOfTheCaption) {
    const std::string caption = "Suivant";
    button->SetCaption(caption);
    button->SetGlyph(RedGlyph());
    TBitmap measure(1, 1);
    measure.Canvas().Font().Assign(button->Font());
    // Measured with the button's own font, so the expected position follows whichever font is
    // really installed.
    const int tw = measure.Canvas().TextWidth(caption);
    TBitmap frame;
    button->ComposeFrame(frame);
    // The 18 is the glyph's 16 pixels plus a spacing of 2, and 123 is 105 + 18. With a caption 51
    // wide, the caption starts at 36 and the glyph at 18, which leaves 18 pixels free on either
    // side.
    EXPECT_EQ(LeftmostRed(frame), (123 - tw) / 2 - 18);
    EXPECT_NE(frame.Pixel(LeftmostRed(frame), (33 - 16) / 2 + 15), clLime) << "transparent pixel left out";

    // Without a caption the glyph is centred across the button, whatever the spacing.
    for (int spacing : {2, 9}) {
        button->SetSpacing(spacing);
        button->SetShowCaption(false);
        button->ComposeFrame(frame);
        EXPECT_EQ(LeftmostRed(frame), (105 - 16) / 2) << "spacing " << spacing;
    }
}

TEST_F(OrvRBButtonPaintTest, GlyphPlacementForEachLayout) {
    button->SetGlyph(RedGlyph());
    button->SetShowCaption(false);
    auto redBounds = [](const TBitmap& frame) {
        // Starts inside out, so the first red pixel sets all four edges. Without any red the left
        // edge stays at the frame width and the comparison fails.
        TRect r{frame.Width(), frame.Height(), -1, -1};
        for (int y = 0; y < frame.Height(); ++y)
            for (int x = 0; x < frame.Width(); ++x)
                if (frame.Pixel(x, y) == clRed) {
                    r.Left = std::min(r.Left, x);
                    r.Top = std::min(r.Top, y);
                    r.Right = std::max(r.Right, x + 1);
                    r.Bottom = std::max(r.Bottom, y + 1);
                }
        return r;
    };
    // Uncaptioned rows of the placement table, W = 105, H = 33, Spacing 2.
    const struct {
        TButtonLayout layout;
        // Halves are cut to whole pixels, which gives 44, 8 for left, 45, 8 for right, 44, 7 for
        // top and 44, 9 for bottom.
        TPoint corner;
    } cases[] = {
        {blGlyphLeft, {(18 + 105 - 2) / 2 - 16, (33 - 16) / 2}},
        {blGlyphRight, {(-18 + 105) / 2 + 2, (33 - 16) / 2}},
        {blGlyphTop, {(105 - 16) / 2, (18 + 33) / 2 - 2 - 16}},
        {blGlyphBottom, {(105 - 16) / 2, (-18 + 33) / 2 + 2}},
    };
    for (const auto& c : cases) {
        button->SetLayout(c.layout);
        TBitmap frame;
        button->ComposeFrame(frame);
        const TRect r = redBounds(frame);
        EXPECT_EQ(r.Left, c.corner.X) << "layout " << int(c.layout);
        // The bottom-left pixel is transparent, so the top row shows the glyph's top.
        EXPECT_EQ(r.Top, c.corner.Y) << "layout " << int(c.layout);
    }
}

TEST_F(OrvRBButtonPaintTest, AFocusedButtonShowsADottedRectangleInsideItsBorder) {
    TBitmap unfocused;
    button->ComposeFrame(unfocused);
    button->SetFocus();
    TBitmap focused;
    button->ComposeFrame(focused);
    const TColor under = unfocused.Pixel(5, 3);
    // The dots invert what lies beneath them: row 3 shows gradient row 2, level 249, so the dot
    // has level 6.
    EXPECT_EQ(focused.Pixel(5, 3),
              RGB(255 - GetRValue(under), 255 - GetGValue(under), 255 - GetBValue(under)));
    EXPECT_EQ(focused.Pixel(4, 3), unfocused.Pixel(4, 3)) << "dotted: every other pixel";
    EXPECT_EQ(focused.Pixel(2, 2), unfocused.Pixel(2, 2));
}

} // namespace
