/*
 * Compares a rendered header panel with pixels worked out by hand or drawn a second time with
 * plain canvas calls. The fixture puts a 472 x 57 panel on the form; a test changes the settings
 * it is about and only then takes its shot. Captions are compared over the whole area left of the
 * fade, while the fade, picture, glyph and borders are checked at chosen pixels on and beside
 * their edges. The last tests read back copied settings, repaint requests and defaults instead of
 * pixels.
 */
#include "controls/layout/OrvHeaderPanel.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "platform/graphics/Canvas.h"

namespace {

// One of the installer's page headers, 472 x 57.
class HeaderPanelTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Panel = new TOrvHeaderPanel(FForm);
        Panel->SetParent(FForm);
        Panel->SetBounds(0, 0, 472, 57);
        THeaderCaptions& c = Panel->HeaderCaptions();
        c.MainFont().SetName("Segoe UI");
        c.MainFont().SetHeight(-15);
        c.MainFont().SetColor(clBlack);
        c.SubFont().SetName("Segoe UI");
        c.SubFont().SetHeight(-12);
        c.SubFont().SetColor(clBlack);
        // Against the white panel this gives a range of 255 - 21 = 234 levels, the number behind
        // the greys in the strip tests.
        Panel->HeaderImage().SetGradientColor(RGB(21, 21, 21));
    }
    // The outline and, left of the fade, the captions at the given vertical centres.
    TBitmap Expected(int mainCentre, int subCentre) {
        TBitmap b(472, 57);
        b.Fill(clWhite);
        TCanvas& canvas = b.Canvas();
        canvas.Brush().SetStyle(bsClear);
        canvas.Pen().SetColor(clGray);
        canvas.Rectangle(0, 0, 472, 57);
        const THeaderCaptions& c = Panel->HeaderCaptions();
        canvas.SetFont(c.MainFont());
        // TextOut takes the top of the text, so half its height comes off the centre: a title 20
        // pixels high centred on row 19 starts at row 9.
        canvas.TextOut(10, mainCentre - canvas.TextHeight(c.MainCaption()) / 2, c.MainCaption());
        // A negative centre stands for no second line; 0 would still draw one.
        if (subCentre >= 0) {
            canvas.SetFont(c.SubFont());
            canvas.TextOut(30, subCentre - canvas.TextHeight(c.SubCaption()) / 2, c.SubCaption());
        }
        return b;
    }
    // Compares the panel with want over its left part, which the fade does not reach.
    void ExpectLeftPartEquals(const TBitmap& want) {
        const TBitmap shot = Shot(*Panel);
        // Stops before column 352 because 120 is the default GradientSize; a test with a wider
        // strip cannot use this helper. A failed ASSERT leaves only this function, and the calling
        // test carries on.
        for (int y = 0; y < 57; ++y)
            for (int x = 0; x < 472 - 120; ++x)
                ASSERT_EQ(Rgb(shot.Pixel(x, y)), Rgb(want.Pixel(x, y))) << x << "," << y;
    }
    TOrvHeaderPanel* Panel = nullptr;
};

// On 57 rows the title is centred on row 19 and the second line on row 38; without a second line the
// title moves to the middle.
TEST_F(HeaderPanelTest, CaptionsAtAThirdAndTwoThirds) {
    Panel->HeaderCaptions().SetMainCaption("Choisissez votre IDE");
    Panel->HeaderCaptions().SetSubCaption("Choisissez votre version de Delphi");
    ExpectLeftPartEquals(Expected(19, 38));
    Panel->HeaderCaptions().SetSubCaption("");
    ExpectLeftPartEquals(Expected(28, -1));
}

// The fade strip runs from x = 472 - 120 to the inside of the right border, rows 1 .. 55; 256 bands on
// 119 columns skip the end colours.
TEST_F(HeaderPanelTest, GradientStripAtTheRightEnd) {
    const TBitmap shot = Shot(*Panel);
    const struct {
        int x, y;
        TColor want;
        const char* why;
    } cases[] = {
        {351, 20, clWhite, "left of the strip"},
        {352, 20, Grey(253), "first column: band 2, 255 + round(2 x -234 / 256)"},
        {470, 20, Grey(22), "last column: band 255"},
        {471, 20, clGray, "right border"},
        {400, 0, clGray, "top border over the strip"},
        {400, 56, clGray, "bottom border"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Rgb(shot.Pixel(c.x, c.y)), Rgb(c.want)) << c.x << "," << c.y << ": " << c.why;
    for (int x = 353; x < 471; ++x)
        ASSERT_LE(GetRValue(shot.Pixel(x, 30)), GetRValue(shot.Pixel(x - 1, 30))) << "darkening at " << x;
}

TEST_F(HeaderPanelTest, GradientWiderThanThePanelShowsItsRightPart) {
    Panel->SetBounds(0, 0, 100, 57);
    Panel->HeaderImage().SetGradientSize(200);
    const TBitmap shot = Shot(*Panel);
    // The strip starts at x = -100: column 1 already lies half way along it.
    const int level = GetRValue(shot.Pixel(1, 20));
    // With the border on column 99 the strip covers 199 columns, and column 1 lies 101 in: 255 -
    // 234 x 101 / 199 is about 136, so the bounds leave room for the band steps.
    EXPECT_GT(level, 120);
    EXPECT_LT(level, 150);
    // The last of 256 bands runs from 255 x 199 / 256 = 198.2 to 199 and so keeps column -100 +
    // 198 = 98. Over 119 columns it would start at 118.5 and round away.
    EXPECT_EQ(Rgb(shot.Pixel(98, 20)), Rgb(Grey(21))) << "here the last band is not empty";
}

TEST_F(HeaderPanelTest, NoStyleLeavesTheRightEndPlain) {
    Panel->HeaderImage().SetHeaderStyle(hsNone);
    EXPECT_EQ(Rgb(Shot(*Panel).Pixel(470, 20)), Rgb(clWhite));
}

// A background picture touches the inside of the bottom-right border corner.
TEST_F(HeaderPanelTest, BackgroundPictureInTheBottomRightCorner) {
    TPicture picture;
    picture.Bitmap().SetSize(20, 10);
    picture.Bitmap().Fill(clRed);
    Panel->HeaderImage().SetBkgImage(picture);
    Panel->HeaderImage().SetHeaderStyle(hsImage);
    const TBitmap shot = Shot(*Panel);
    // The borders lie on column 471 and row 56, so the picture starts at 471 - 20 = 451 and 56 -
    // 10 = 46 and ends at 470, 55.
    EXPECT_EQ(Rgb(shot.Pixel(451, 46)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(470, 55)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(450, 46)), Rgb(clWhite));
    EXPECT_EQ(Rgb(shot.Pixel(451, 45)), Rgb(clWhite));
    EXPECT_EQ(Rgb(shot.Pixel(471, 55)), Rgb(clGray));
}

// A bitmap glyph shows without its background, the colour of its bottom-left pixel, GlyphLeftSpace from
// the right edge and centred vertically.
TEST_F(HeaderPanelTest, GlyphWithoutItsBackground) {
    // The glyph covers columns 444 to 459, which the default strip would fill; without it the
    // pixels left out show plain white.
    Panel->HeaderImage().SetHeaderStyle(hsNone);
    TPicture glyph;
    TBitmap& b = glyph.Bitmap();
    b.SetSize(16, 16);
    b.Fill(clLime);
    b.Canvas().Brush().SetColor(clBlue);
    // Right and bottom are exclusive, so blue covers 4 to 11 and lime stays in the bottom-left
    // pixel, which decides the colour left out.
    b.Canvas().FillRect({4, 4, 12, 12});
    Panel->HeaderImage().SetGlyph(glyph);
    const TBitmap shot = Shot(*Panel);
    const int left = 472 - 16 - 12, top = 28 - 8;
    EXPECT_EQ(Rgb(shot.Pixel(left + 4, top + 4)), Rgb(clBlue));
    EXPECT_EQ(Rgb(shot.Pixel(left + 11, top + 11)), Rgb(clBlue));
    EXPECT_EQ(Rgb(shot.Pixel(left + 12, top + 11)), Rgb(clWhite)) << "background left out";
    EXPECT_EQ(Rgb(shot.Pixel(left, top)), Rgb(clWhite)) << "background left out";
}

TEST_F(HeaderPanelTest, WritingSettingsObjectsCopiesThem) {
    THeaderCaptions captions(nullptr);
    captions.SetMainCaption("Main");
    captions.SetSubCaption("Sub");
    captions.SubFont().SetHeight(-20);
    captions.SetSubCaptionBorderSpace(4);
    Panel->SetHeaderCaptions(&captions);
    EXPECT_EQ(Panel->HeaderCaptions().MainCaption(), "Main");
    EXPECT_EQ(Panel->HeaderCaptions().SubCaption(), "Sub");
    EXPECT_EQ(Panel->HeaderCaptions().SubFont().Height(), -20);
    EXPECT_EQ(Panel->HeaderCaptions().SubCaptionBorderSpace(), 4);

    // The values 60, 3 and hsNone differ from the defaults 120, 12 and hsGradient, so a field left
    // uncopied would fail its check.
    THeaderImage image(nullptr);
    image.SetGradientSize(60);
    image.SetGlyphLeftSpace(3);
    image.SetHeaderStyle(hsNone);
    Panel->SetHeaderImage(&image);
    EXPECT_EQ(Panel->HeaderImage().GradientSize(), 60);
    EXPECT_EQ(Panel->HeaderImage().GlyphLeftSpace(), 3);
    EXPECT_EQ(Panel->HeaderImage().HeaderStyle(), hsNone);

    EXPECT_THROW(captions.Assign(&image), EConvertError);
}

TEST_F(HeaderPanelTest, ACaptionChangeRepaints) {
    Frame();
    Panel->HeaderCaptions().SetMainCaption("Nouvelle Tache");
    EXPECT_TRUE(FForm->NeedsCompose());
    // Clears the request left by the first change; otherwise the last check would see that one and
    // fail.
    Frame();
    Panel->HeaderCaptions().SetMainCaption("Nouvelle Tache");
    EXPECT_FALSE(FForm->NeedsCompose()) << "the same text again is no change";
}

TEST(HeaderPanelDefaults, NewPanel) {
    TOrvHeaderPanel panel(nullptr);
    EXPECT_EQ(panel.Width(), 185);
    EXPECT_EQ(panel.Height(), 41);
    EXPECT_EQ(panel.Color(), clWhite);
    EXPECT_EQ(panel.BorderColor(), clGray);
    EXPECT_EQ(panel.HeaderCaptions().SubCaptionBorderSpace(), 20);
    EXPECT_EQ(panel.HeaderImage().GlyphLeftSpace(), 12);
    EXPECT_EQ(panel.HeaderImage().GradientColor(), RGB(184, 197, 222));
    EXPECT_EQ(panel.HeaderImage().GradientSize(), 120);
    EXPECT_EQ(panel.HeaderImage().HeaderStyle(), hsGradient);
    EXPECT_TRUE(panel.ControlStyle() & csAcceptsControls);
}

} // namespace
