#include "controls/layout/OrvHeaderLabel.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "controls/layout/OrvGraphics.h"
#include "platform/graphics/Canvas.h"

namespace {

using Segments = std::vector<THeaderLineSegment>;

// W = 200, TW = 50, BorderSpace 2: where the struck line goes.
TEST(HeaderStrikeSegments, ByAlignmentAndStyle) {
    const struct {
        TAlignment alignment;
        TLineStyle style;
        int textLineSpace;
        Segments want;
        const char* why;
    } cases[] = {
        {taLeftJustify, lsStandard, 9, {{55, 198, true}}, "plain lines keep 5 whatever TextLineSpace says"},
        {taLeftJustify, lsBeveled, 9, {{59, 198, true}}, ""},
        {taRightJustify, lsGradient, 5, {{2, 145, false}}, ""},
        {taCenter, lsGradient, 5, {{2, 70, false}, {130, 198, true}}, "(200 - 50 - 10) / 2 = 70"},
        {taCenter, lsStandard, 9, {{2, 70, false}, {130, 198, true}}, "plain: (W - TW - 10) / 2"},
        {taCenter, lsBeveled, 6, {{2, 69, false}, {131, 198, true}}, "(200 - 50 - 12) / 2 = 69"},
    };
    for (const auto& c : cases) {
        const Segments got = HeaderStrikeSegments(c.alignment, c.style, 200, 50, 2, c.textLineSpace);
        ASSERT_EQ(got.size(), c.want.size()) << c.why;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Left, c.want[i].Left) << c.why;
            EXPECT_EQ(got[i].Right, c.want[i].Right) << c.why;
            EXPECT_EQ(got[i].TextAtLeft, c.want[i].TextAtLeft) << c.why;
        }
    }
    // No room: a caption wider than the label gives a reversed segment, which draws nothing.
    const Segments tight = HeaderStrikeSegments(taLeftJustify, lsStandard, 40, 50, 2, 5);
    EXPECT_LE(tight[0].Right, tight[0].Left);
}

class HeaderLabelTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Label = new TOrvHeaderLabel(FForm);
        Label->SetParent(FForm);
        Label->SetBounds(16, 16, 200, 25);
        Label->Font().SetName("Segoe UI");
        Label->Font().SetHeight(-19);
        Label->Font().SetColor(clBlack);
        Label->LineOptions().SetGradientStartColor(clRed);
        Label->LineOptions().SetGradientEndColor(clBlue);
    }
    int TextWidth(const std::string& text) {
        TBitmap scratch(1, 1);
        scratch.Canvas().SetFont(Label->Font());
        return scratch.Canvas().TextWidth(text);
    }
    TOrvHeaderLabel* Label = nullptr;
};

// A plain struck line, left-aligned: row H / 2 from TW + 5 to W - 2 - 1 inclusive, in the start colour.
TEST_F(HeaderLabelTest, PlainStruckLineBesideTheText) {
    Label->SetCaption("Titre");
    Label->LineOptions().SetLineStyle(lsStandard);
    const int tw = TextWidth("Titre");
    const TBitmap shot = Shot(*Label);
    const int mid = 12;
    EXPECT_EQ(Rgb(shot.Pixel(tw + 4, mid)), Rgb(clWhite));
    EXPECT_EQ(Rgb(shot.Pixel(tw + 5, mid)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(197, mid)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(198, mid)), Rgb(clWhite));
    EXPECT_EQ(Rgb(shot.Pixel(100, mid - 1)), Rgb(clWhite));
    EXPECT_EQ(Rgb(shot.Pixel(100, mid + 1)), Rgb(clWhite));
}

// Etched: dark on row mid, light on row mid + 1, with the polylines' corner pixels.
TEST_F(HeaderLabelTest, BevelledStruckLineIsTwoRows) {
    FForm->SetColor(clBlack); // so that the white highlight shows
    Label->SetCaption("");
    Label->LineOptions().SetLineStyle(lsBeveled); // segment 5 .. 198
    const TBitmap shot = Shot(*Label);
    const TColor dark = Grey(160), light = clWhite;
    const struct {
        int x, y;
        TColor want;
    } cases[] = {
        {5, 12, dark},  {100, 12, dark},  {197, 12, dark},    {198, 12, light}, {5, 13, dark},
        {6, 13, light}, {198, 13, light}, {199, 12, clBlack}, {4, 12, clBlack}, {100, 14, clBlack},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(shot.Pixel(c.x, c.y)), Rgb(c.want)) << c.x << "," << c.y;
}

// Centred gradient: both segments fade from the end colour outside to the start colour at the text.
TEST_F(HeaderLabelTest, CentredGradientSegmentsFadeTowardTheText) {
    Label->SetCaption("");
    Label->SetAlignment(taCenter);
    Label->LineOptions().SetLineStyle(lsGradient); // segments 2 .. 95 and 105 .. 198
    TBitmap want(200, 25);
    want.Fill(clWhite);
    FillBandedGradient(want.Canvas(), {2, 12, 95, 13}, 256, clBlue, clRed, bdLeftToRight);
    FillBandedGradient(want.Canvas(), {105, 12, 198, 13}, 256, clRed, clBlue, bdLeftToRight);
    EXPECT_EQ(FirstDifference(Shot(*Label), want), "");
}

// The welcome title: an underline fading across the whole bottom row, and no struck line.
TEST_F(HeaderLabelTest, GradientUnderline) {
    Label->SetBounds(16, 16, 449, 25);
    Label->SetCaption("");
    Label->LineOptions().SetLinePosition(lpUnder);
    Label->LineOptions().SetLineStyle(lsGradient);
    Label->LineOptions().SetGradientStartColor(RGB(21, 21, 21));
    Label->LineOptions().SetGradientEndColor(clWhite);
    const TBitmap shot = Shot(*Label);
    EXPECT_EQ(Rgb(shot.Pixel(0, 24)), Rgb(Grey(22))) << "band 1 of 256: 21 + round(234 / 256)";
    EXPECT_EQ(Rgb(shot.Pixel(448, 24)), Rgb(clWhite)) << "band 256";
    for (int x = 1; x < 449; ++x)
        ASSERT_GE(GetRValue(shot.Pixel(x, 24)), GetRValue(shot.Pixel(x - 1, 24))) << x;
    for (int x = 0; x < 449; ++x)
        ASSERT_EQ(Rgb(shot.Pixel(x, 12)), Rgb(clWhite)) << "no struck line at " << x;
}

// Under the text a bevelled line is the same single line as a plain one.
TEST_F(HeaderLabelTest, BevelledUnderlineIsPlain) {
    Label->SetCaption("Fin");
    Label->LineOptions().SetLinePosition(lpUnder);
    Label->LineOptions().SetLineStyle(lsBeveled);
    const TBitmap bevelled = Shot(*Label);
    Label->LineOptions().SetLineStyle(lsStandard);
    const TBitmap plain = Shot(*Label);
    EXPECT_EQ(FirstDifference(bevelled, plain), "");
    for (int x = 0; x < 200; ++x)
        ASSERT_EQ(Rgb(plain.Pixel(x, 24)), Rgb(clRed)) << x;
}

// A disabled caption is a white copy one pixel right and down with the grey caption over it. On an
// opaque label neither copy paints a text box, so the grey one does not erase the white one.
TEST_F(HeaderLabelTest, DisabledCaptionIsEmbossed) {
    const struct {
        bool transparent;
        TColor background; // what shows behind the text
        const char* why;
    } cases[] = {
        {true, clSilver, "transparent: the form shows through"},
        {false, clNavy, "opaque: the label's own colour"},
    };
    FForm->SetColor(clSilver);
    Label->SetCaption("Bienvenue !");
    Label->LineOptions().SetLinePosition(lpUnder);
    Label->SetEnabled(false);
    for (const auto& c : cases) {
        Label->SetTransparent(c.transparent);
        Label->SetColor(clNavy);
        TBitmap want(200, 25);
        want.Fill(c.background);
        TCanvas& canvas = want.Canvas();
        canvas.SetFont(Label->Font());
        canvas.Brush().SetStyle(bsClear);
        canvas.Font().SetColor(clWhite);
        canvas.DrawText("Bienvenue !", TRect{3, 0, 198, 27}, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER);
        canvas.Font().SetColor(0x808080);
        canvas.DrawText("Bienvenue !", TRect{2, 0, 198, 25}, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER);
        canvas.Pen().SetColor(clRed);
        canvas.Rectangle(0, 24, 200, 25);
        const TBitmap shot = Shot(*Label);
        EXPECT_EQ(FirstDifference(shot, want), "") << c.why;
        // Red above both the background's and the grey caption's comes from the white copy alone.
        int white = 0;
        for (int y = 0; y < 24; ++y)
            for (int x = 0; x < 200; ++x)
                white += GetRValue(shot.Pixel(x, y)) > 192;
        EXPECT_GT(white, 20) << c.why << ": the white copy shows beside the grey caption";
    }
}

TEST(LineOptions, AssignCopiesOnlyFromItsOwnKind) {
    TLineOptions a(nullptr), b(nullptr);
    b.SetLineStyle(lsGradient);
    b.SetLinePosition(lpUnder);
    b.SetBorderSpace(7);
    b.SetTextLineSpace(8);
    b.SetGradientStartColor(clRed);
    b.SetGradientEndColor(clBlue);
    a.Assign(&b);
    EXPECT_EQ(a.LineStyle(), lsGradient);
    EXPECT_EQ(a.LinePosition(), lpUnder);
    EXPECT_EQ(a.BorderSpace(), 7);
    EXPECT_EQ(a.TextLineSpace(), 8);
    EXPECT_EQ(a.GradientStartColor(), clRed);
    EXPECT_EQ(a.GradientEndColor(), clBlue);
    TPersistent other;
    EXPECT_THROW(a.Assign(&other), EConvertError);
}

TEST(HeaderLabelDefaults, NewLabel) {
    TOrvHeaderLabel label(nullptr);
    EXPECT_EQ(label.Width(), 200);
    EXPECT_EQ(label.Height(), 17);
    EXPECT_TRUE(label.Transparent());
    EXPECT_EQ(label.Alignment(), taLeftJustify);
    EXPECT_EQ(label.LineOptions().LineStyle(), lsBeveled);
    EXPECT_EQ(label.LineOptions().LinePosition(), lpStrike);
    EXPECT_EQ(label.LineOptions().BorderSpace(), 2);
    EXPECT_EQ(label.LineOptions().TextLineSpace(), 5);
    EXPECT_EQ(label.LineOptions().GradientStartColor(), RGB(228, 232, 239));
    EXPECT_EQ(label.LineOptions().GradientEndColor(), RGB(184, 197, 222));
}

} // namespace
