/*
 * Pins down the look and behaviour of TOrvRBRadioButton through exact pixels, geometry and event
 * order. The first tests build a button with no parent and read its defaults and its pre-rendered
 * disc images. The paint tests put one button on a form, then compare ComposeFrame() output, and
 * in places the form itself through At(), with those images. The group tests place three buttons
 * on one panel and log their events as short strings, so that both the order and the absence of
 * notifications can be checked. Settle() lets running fades advance before levels or form pixels
 * are read.
 */
#include "controls/gradient/OrvRBRadioButton.h"

#include "GradientFormFixture.h"

#include "platform/ui/Panel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Red sits in the low byte: 57 + 108 * 256 + 166 * 65536 = 10906681.
constexpr TColor WizardCheck = 10906681; // (57, 108, 166)

TColor Grey(int level) {
    return RGB(std::uint8_t(level), std::uint8_t(level), std::uint8_t(level));
}

TEST(OrvRBRadioButtonDefaultsTest, ANewRadioButton) {
    TOrvRBRadioButton radio(nullptr);
    EXPECT_EQ(radio.Width(), 130);
    EXPECT_EQ(radio.Height(), 17);
    EXPECT_EQ(radio.CircleSize(), 13);
    EXPECT_EQ(radio.DotOffset(), 3);
    // The circle is centred vertically: (17 - 13) / 2 = 2 rows above it.
    EXPECT_EQ(radio.CircleRect(), Bounds(2, 2, 13, 13));
    EXPECT_EQ(radio.Spacing(), 3);
    EXPECT_EQ(radio.CheckColor(), clGreen);
    EXPECT_EQ(radio.FadeSpeed(), fsMedium);
    EXPECT_EQ(radio.BorderLinesColor(), clGray);
    EXPECT_EQ(radio.BorderLines(), 0);
    EXPECT_FALSE(radio.Checked());
    EXPECT_FALSE(radio.ControlStyle() & csOpaque);
    EXPECT_EQ(radio.DefaultImage().Width(), 13);
}

TEST(OrvRBRadioButtonDefaultsTest, RadioTypeSetsCircleAndDotAndRebuildsTheImages) {
    TOrvRBRadioButton radio(nullptr);
    // Medium comes last because a new button already has 13 and 3; tested first, it would pass
    // even if SetRadioType did nothing.
    const struct {
        TRadioSize type;
        int circle;
        int dot;
    } cases[] = {{rsSmall, 11, 2}, {rsLarge, 15, 4}, {rsMedium, 13, 3}};
    for (const auto& c : cases) {
        radio.SetRadioType(c.type);
        EXPECT_EQ(radio.CircleSize(), c.circle);
        EXPECT_EQ(radio.DotOffset(), c.dot);
        for (const TBitmap* image : {&radio.DefaultImage(), &radio.OverImage(), &radio.ClickedImage()}) {
            EXPECT_EQ(image->Width(), c.circle);
            EXPECT_EQ(image->Height(), c.circle);
        }
    }
}

TEST(OrvRBRadioButtonImagesTest, DiscGradientInsideASmoothRing) {
    TOrvRBRadioButton radio(nullptr);
    radio.SetColor(clSilver);
    radio.SetRadioType(rsLarge);
    const TBitmap& image = radio.DefaultImage();
    EXPECT_EQ(image.Pixel(0, 0), clSilver) << "outside the disc";
    EXPECT_EQ(image.Pixel(14, 14), clSilver);
    // Untouched by the ring, the middle keeps the gradient: white to 0xD1BEAF from the top-left corner,
    // over round(sqrt(450)) = 21.
    const double t = std::sqrt(98.0);
    // Pixel (7, 7) lies sqrt(49 + 49), about 9.9, from the corner, so each channel has gone 9.9 /
    // 21 of the way from 255. Red: 255 - 80 * 0.471 = 217.3, which gives 217; green and blue give
    // 224 and 233.
    auto channel = [&](int to) { return std::uint8_t(std::nearbyint(255 + (to - 255) / 21.0 * t)); };
    EXPECT_EQ(image.Pixel(7, 7), RGB(channel(0xAF), channel(0xBE), channel(0xD1)));
    // The ring: at the left edge mostly border grey, blended with the background outside it.
    const TColor ring = image.Pixel(0, 7);
    // The bounds are the red levels of clSilver (192) and clGray (128). Both are strict, so
    // neither bare background nor unblended border grey passes.
    EXPECT_LT(GetRValue(ring), 192);
    EXPECT_GT(GetRValue(ring), 128);
    // Colour changes rebuild: the corners take the new colour.
    radio.SetColor(clWhite);
    // The image is fetched again instead of read through the earlier reference, so the check does
    // not depend on that reference outliving the rebuild.
    EXPECT_EQ(radio.DefaultImage().Pixel(0, 0), clWhite);
}

TEST(OrvRBRadioButtonImagesTest, BorderColourChangesRebuildTheRing) {
    TOrvRBRadioButton radio(nullptr);
    // Row 6 is the middle of the 13 rows, where the ring reaches the left edge. The colour is kept
    // by value, so the rebuild below cannot change it.
    const TColor before = radio.DefaultImage().Pixel(0, 6);
    radio.Colors().SetBorderColor(clRed);
    const TColor after = radio.DefaultImage().Pixel(0, 6);
    EXPECT_NE(before, after);
    EXPECT_GT(GetRValue(after), GetGValue(after));
}

// The wizard's target radio button: large circle on a 17-pixel-high control.
class OrvRBRadioPaintTest : public GradientFormTest {
protected:
    void SetUp() override {
        GradientFormTest::SetUp();
        radio = Make<TOrvRBRadioButton>(form, 20, 20, 113, 17);
        radio->SetRadioType(rsLarge);
        radio->SetCheckColor(WizardCheck);
        radio->SetTextShadow(false);
        radio->Font().SetName("Segoe UI");
        radio->Font().SetHeight(-15);
        radio->SetCaption("Delphi 7");
        Settle();
    }
    TOrvRBRadioButton* radio = nullptr;
};

TEST_F(OrvRBRadioPaintTest, TheCircleLiesAtTwoOne) {
    // The left edge stays at 2 as for the medium circle, while centring moves the top: (17 - 15) /
    // 2 = 1.
    EXPECT_EQ(radio->CircleRect(), Bounds(2, 1, 15, 15));
    TBitmap frame;
    radio->ComposeFrame(frame);
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 15; ++x)
            ASSERT_EQ(frame.Pixel(2 + x, 1 + y), radio->DefaultImage().Pixel(x, y))
                << "circle pixel " << x << ", " << y;
    // The circle covers columns 2 to 16 and rows 1 to 15, so these three pixels lie just outside
    // it on the left, above and below.
    EXPECT_EQ(frame.Pixel(1, 8), clSilver);
    EXPECT_EQ(frame.Pixel(9, 0), clSilver);
    EXPECT_EQ(frame.Pixel(9, 16), clSilver);
    EXPECT_EQ(At(radio, 9, 8), radio->DefaultImage().Pixel(7, 7)) << "on the form";
}

TEST_F(OrvRBRadioPaintTest, TheDotLiesAtSixFiveInTheCheckColour) {
    // The dot's corner is the circle's corner plus the dot offset: (2 + 4, 1 + 4) = (6, 5).
    radio->SetChecked(true);
    TBitmap frame;
    radio->ComposeFrame(frame);
    // Black dot pixels take the tint exactly; the dot's white top row is left out.
    EXPECT_EQ(frame.Pixel(6 + 3, 5 + 1), WizardCheck);
    EXPECT_EQ(frame.Pixel(6 + 1, 5 + 4), WizardCheck);
    EXPECT_EQ(frame.Pixel(6 + 4, 5 + 5), WizardCheck);
    // The highlight adds 53 to each tint channel, giving (110, 161, 219); no channel reaches 255.
    EXPECT_EQ(frame.Pixel(6 + 2, 5 + 1), RGB(53 + 57, 53 + 108, 53 + 166)) << "highlight pixel O";
    // The dot leaves these two pixels unpainted, so the disc shows. Subtracting the circle's
    // corner (2, 1) turns frame (6, 5) into image (4, 4), and (12, 6) into (10, 5).
    EXPECT_EQ(frame.Pixel(6, 5), radio->DefaultImage().Pixel(4, 4));
    EXPECT_EQ(frame.Pixel(6 + 6, 5 + 1), radio->DefaultImage().Pixel(10, 5));
    EXPECT_EQ(At(radio, 9, 6), WizardCheck) << "on the form";
}

TEST_F(OrvRBRadioPaintTest, TheCaptionStartsSpacingPixelsRightOfTheCircle) {
    TBitmap frame;
    radio->ComposeFrame(frame);
    // The circle ends at column 16 and the spacing is 3, so columns 17 to 19 stay background and
    // text may begin at 20.
    for (int x = 17; x < 20; ++x)
        for (int y = 0; y < 17; ++y)
            ASSERT_EQ(frame.Pixel(x, y), clSilver) << "pixel " << x << ", " << y;
    bool ink = false;
    for (int x = 20; x < 24; ++x)
        for (int y = 0; y < 17; ++y)
            ink = ink || frame.Pixel(x, y) != clSilver;
    EXPECT_TRUE(ink);
}

TEST_F(OrvRBRadioPaintTest, DisabledShowsAGreyDotAndEmbossedCaptionOnAnUnchangedDisc) {
    radio->SetChecked(true);
    TBitmap enabled;
    radio->ComposeFrame(enabled);
    radio->SetEnabled(false);
    TBitmap disabled;
    radio->ComposeFrame(disabled);
    EXPECT_EQ(disabled.Pixel(9, 6), Grey(128));
    EXPECT_EQ(disabled.Pixel(6, 5), enabled.Pixel(6, 5));
    EXPECT_EQ(disabled.Pixel(3, 8), enabled.Pixel(3, 8));
    bool highlight = false, shadow = false;
    // Starting at column 20 keeps the disc, ring and dot out of the search, so white and grey 160
    // can only come from the caption area.
    for (int x = 20; x < 113; ++x)
        for (int y = 0; y < 17; ++y) {
            highlight = highlight || disabled.Pixel(x, y) == clWhite;
            shadow = shadow || disabled.Pixel(x, y) == Grey(160);
        }
    EXPECT_TRUE(highlight);
    EXPECT_TRUE(shadow);
}

TEST_F(OrvRBRadioPaintTest, BorderLinesAlongTopAndBottom) {
    radio->SetBorderLines(OrvRB::blTop | OrvRB::blBottom);
    Settle();
    for (int x : {0, 60, 112}) {
        EXPECT_EQ(At(radio, x, 0), clGray) << "column " << x;
        EXPECT_EQ(At(radio, x, 16), clGray) << "column " << x;
    }
    EXPECT_EQ(At(radio, 110, 1), clSilver);
    EXPECT_EQ(At(radio, 110, 15), clSilver);
    // Column 113 is the first one right of the 113-pixel-wide control, so this reads the form and
    // shows that the line stops at the edge.
    EXPECT_EQ(At(radio, 113, 0), clSilver) << "past the control";
}

TEST_F(OrvRBRadioPaintTest, LeftAndRightLines) {
    radio->SetBorderLines(OrvRB::blLeft | OrvRB::blRight);
    radio->SetBorderLinesColor(clRed);
    Settle();
    for (int y : {0, 8, 16}) {
        EXPECT_EQ(At(radio, 0, y), clRed) << "row " << y;
        EXPECT_EQ(At(radio, 112, y), clRed) << "row " << y;
    }
}

TEST_F(OrvRBRadioPaintTest, WithoutCaptionOnlyTheCircleShows) {
    radio->SetCaption("");
    // 2 + 15 = 17, so the circle ends exactly at the control's last column.
    radio->SetBounds(20, 20, 17, 17);
    Settle();
    TBitmap frame;
    radio->ComposeFrame(frame);
    EXPECT_EQ(frame.Width(), 17);
    for (int y = 0; y < 17; ++y) {
        EXPECT_EQ(frame.Pixel(0, y), clSilver);
        EXPECT_EQ(frame.Pixel(1, y), clSilver);
    }
}

class OrvRBRadioGroupTest : public GradientFormTest {
protected:
    void SetUp() override {
        GradientFormTest::SetUp();
        page = Make<TPanel>(form, 0, 0, 200, 120);
        for (int i = 0; i < 3; ++i) {
            radios[i] = Make<TOrvRBRadioButton>(page, 10, 10 + 30 * i, 130, 17);
            radios[i]->SetName("Radio" + std::to_string(i));
            // The sign is read from the sender during the event, so "2+" also proves that the new
            // state is already stored when OnStateChange fires. The index is captured by value
            // because the loop variable is gone by then.
            radios[i]->OnStateChange = [this, i](TObject* sender) {
                events.push_back(std::to_string(i) +
                                 (static_cast<TOrvRBRadioButton*>(sender)->Checked() ? "+" : "-"));
            };
            radios[i]->OnClick = [this, i](TObject*) { events.push_back("click" + std::to_string(i)); };
        }
    }
    TPanel* page = nullptr;
    TOrvRBRadioButton* radios[3] = {};
    std::vector<std::string> events;
};

TEST_F(OrvRBRadioGroupTest, CheckingUnchecksTheSiblingsFirst) {
    radios[0]->SetChecked(true);
    events.clear();
    radios[2]->SetChecked(true);
    EXPECT_EQ(events, (std::vector<std::string>{"0-", "2+"}));
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_FALSE(radios[1]->Checked());
    events.clear();
    // Setting the value a button already has must raise no event. Clearing the checked button,
    // next, is allowed and leaves the group with nothing checked.
    radios[2]->SetChecked(true);
    EXPECT_TRUE(events.empty());
    radios[2]->SetChecked(false);
    EXPECT_EQ(events, (std::vector<std::string>{"2-"}));
    for (auto* radio : radios)
        EXPECT_FALSE(radio->Checked());
}

TEST_F(OrvRBRadioGroupTest, OtherContainersAreOtherGroups) {
    auto* box = Make<TPanel>(form, 210, 0, 150, 120);
    auto* outside = Make<TOrvRBRadioButton>(box, 10, 10, 130, 17);
    outside->SetChecked(true);
    radios[1]->SetChecked(true);
    EXPECT_TRUE(outside->Checked());
    // Unchecking first makes the next call a real change; setting true on a checked button would
    // do nothing and prove nothing about the other panel.
    outside->SetChecked(false);
    outside->SetChecked(true);
    EXPECT_TRUE(radios[1]->Checked());

    // With no parent there are no siblings to uncheck, and checking must still work.
    TOrvRBRadioButton orphan(nullptr);
    orphan.SetChecked(true);
    EXPECT_TRUE(orphan.Checked());
}

TEST_F(OrvRBRadioGroupTest, AClickChecksAndFadesBackToHover) {
    TScriptRunner::Click(radios[1]);
    EXPECT_TRUE(radios[1]->Checked());
    EXPECT_TRUE(radios[1]->Focused());
    // OnClick fires before the check changes, so a click handler still sees the old state.
    EXPECT_EQ(events, (std::vector<std::string>{"click1", "1+"}));
    EXPECT_EQ(radios[1]->MouseState(), msHot);
    Settle();
    EXPECT_EQ(radios[1]->HoverLevel(), 100);
    EXPECT_EQ(radios[1]->PressLevel(), 0);
    events.clear();
    TScriptRunner::Click(radios[1]);
    EXPECT_EQ(events, (std::vector<std::string>{"click1"})) << "already checked: only the click";
}

TEST_F(OrvRBRadioGroupTest, APressThatLeftAndCameBackDoesNotCheck) {
    TScriptRunner::Press(radios[0], 5, 8);
    Settle(100);
    EXPECT_GT(radios[0]->PressLevel(), 0);
    // x = 300 is well outside the 130-pixel width. Leaving drops the pressed state, and coming
    // back does not restore it: the release still raises OnClick but leaves the button unchecked.
    TScriptRunner::Move(radios[0], 300, 8);
    EXPECT_EQ(radios[0]->MouseState(), 0);
    TScriptRunner::Move(radios[0], 5, 8);
    TScriptRunner::Release(radios[0], 5, 8);
    EXPECT_FALSE(radios[0]->Checked());
    EXPECT_EQ(events, (std::vector<std::string>{"click0"}));
}

TEST_F(OrvRBRadioGroupTest, SpaceChecksAndArrowsMoveTheCheckSkippingDisabledOnes) {
    radios[0]->SetFocus();
    TScriptRunner::Key(VK_SPACE, ' ');
    EXPECT_TRUE(radios[0]->Checked());
    radios[1]->SetEnabled(false);
    // Keys go to the focused button, so each step relies on the previous arrow having moved focus
    // along with the check. Down skips disabled button 1, Right wraps from 2 to 0, and Up wraps
    // back to 2.
    TScriptRunner::Key(VK_DOWN, 0);
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_TRUE(radios[2]->Focused());
    TScriptRunner::Key(VK_RIGHT, 0);
    EXPECT_TRUE(radios[0]->Checked()) << "wraps around";
    TScriptRunner::Key(VK_UP, 0);
    EXPECT_TRUE(radios[2]->Checked());
    EXPECT_FALSE(radios[0]->Checked());
}

TEST_F(OrvRBRadioGroupTest, DumpWritesTheCheckedKey) {
    radios[1]->SetChecked(true);
    TDumpKeys keys;
    radios[1]->DumpKeys(keys);
    // A substring search keeps the test independent of the other dumped keys and their order.
    EXPECT_NE(keys.Joined().find("checked=true"), std::string::npos) << keys.Joined();
}

} // namespace
