/*
 * Checks where the icon label puts its picture and its caption, and how setting a picture changes
 * the label's size. The fixture's label is 200 x 33 with no icon; tests add one from RedIcon, take
 * a shot and compare it with hand-placed pixels for the icon and with a DrawText reference for the
 * text. Because setting an icon widens the label, references and text rectangles have to follow
 * the new width.
 */
#include "controls/layout/OrvIconLabel.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "platform/graphics/Canvas.h"

namespace {

// A w x h red picture whose bottom-left pixel, the colour left out when drawn, is blue.
TPicture RedIcon(int w, int h) {
    TPicture picture;
    TBitmap& b = picture.Bitmap();
    b.SetSize(w, h);
    b.Fill(clRed);
    b.Canvas().SetPixels(0, h - 1, clBlue);
    picture.Changed();
    return picture;
}

class IconLabelTest : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Label = new TOrvIconLabel(FForm);
        Label->SetParent(FForm);
        Label->SetBounds(20, 20, 200, 33);
        Label->Font().SetName("Segoe UI");
        Label->Font().SetHeight(-12);
        Label->Font().SetColor(clBlack);
        Label->SetCaption("Installer la librairie");
    }
    // The caption as DrawText lays it in r on white, the way the label must.
    TBitmap Reference(const TRect& r, TColor color) {
        // Takes the label's present size, so it has to be called after SetIcon for the bitmap to
        // cover the widened label.
        TBitmap b(Label->Width(), Label->Height());
        b.Fill(clWhite);
        TCanvas& canvas = b.Canvas();
        canvas.SetFont(Label->Font());
        // Must come after SetFont, which brings the label's own colour along and would undo this
        // one.
        canvas.Font().SetColor(color);
        canvas.Brush().SetStyle(bsClear);
        canvas.DrawText(Label->Caption(), r, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER);
        return b;
    }
    TOrvIconLabel* Label = nullptr;
};

TEST_F(IconLabelTest, WithoutAnIconTheTextStartsAtZero) {
    EXPECT_EQ(FirstDifference(Shot(*Label), Reference({0, 0, 200, 33}, clBlack)), "");
}

// 33 rows and a 32 x 32 icon: the icon at y = 16 - 16 = 0, the text from x = 37.
TEST_F(IconLabelTest, IconAtTheLeftAndTextAfterIt) {
    const TPicture icon = RedIcon(32, 32);
    Label->SetIcon(&icon);
    // The icon adds its width and a gap of 5: 200 + 32 + 5 = 237. Later reads go up to column 236,
    // hence ASSERT.
    ASSERT_EQ(Label->Width(), 237);
    const TBitmap shot = Shot(*Label);
    EXPECT_EQ(Rgb(shot.Pixel(0, 0)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(31, 31)), Rgb(clRed));
    EXPECT_EQ(Rgb(shot.Pixel(0, 31)), Rgb(clWhite)) << "the bottom-left colour is left out";
    EXPECT_EQ(Rgb(shot.Pixel(5, 32)), Rgb(clWhite)) << "below the icon";

    // The comparison starts at column 32, so the five gap columns before the text must be blank as
    // well.
    const TBitmap text = Reference({37, 0, 237, 33}, clBlack);
    for (int y = 0; y < 33; ++y)
        for (int x = 32; x < 237; ++x)
            ASSERT_EQ(Rgb(shot.Pixel(x, y)), Rgb(text.Pixel(x, y))) << x << "," << y;
}

TEST_F(IconLabelTest, GlyphLayoutPlacesTheIcon) {
    Label->SetHeight(40);
    const TPicture icon = RedIcon(10, 10);
    Label->SetIcon(&icon);
    const struct {
        TGlyphLayout layout;
        int top;
    } cases[] = {{glTop, 0}, {glCenter, 15}, {glBottom, 30}};
    // With 40 rows and a 10 pixel icon the tops are 0, 40 / 2 - 10 / 2 = 15 and 40 - 10 = 30.
    for (const auto& c : cases) {
        Label->SetGlyphLayout(c.layout);
        const TBitmap shot = Shot(*Label);
        // Column 5 keeps clear of the blue pixel in column 0, which is not drawn and would show
        // the form on the icon's last row.
        EXPECT_EQ(Rgb(shot.Pixel(5, c.top)), Rgb(clRed)) << "layout " << int(c.layout);
        EXPECT_EQ(Rgb(shot.Pixel(5, c.top + 9)), Rgb(clRed)) << "layout " << int(c.layout);
        if (c.top > 0) {
            EXPECT_EQ(Rgb(shot.Pixel(5, c.top - 1)), Rgb(clWhite)) << "layout " << int(c.layout);
        }
    }
}

TEST_F(IconLabelTest, VerticalAlignmentPlacesTheText) {
    const struct {
        TVerticalAlignment alignment;
        TTextFormat format;
    } cases[] = {{vaTop, DT_TOP}, {vaCenter, DT_VCENTER}, {vaBottom, DT_BOTTOM}};
    for (const auto& c : cases) {
        Label->SetVerticalAlignment(c.alignment);
        TBitmap want(200, 33);
        want.Fill(clWhite);
        want.Canvas().SetFont(Label->Font());
        want.Canvas().Brush().SetStyle(bsClear);
        want.Canvas().DrawText(Label->Caption(), TRect{0, 0, 200, 33},
                               DT_SINGLELINE | DT_EXPANDTABS | c.format);
        EXPECT_EQ(FirstDifference(Shot(*Label), want), "") << "alignment " << int(c.alignment);
    }
}

// Disabled: grey text over a white copy one pixel right and down; the icon is drawn unchanged.
TEST_F(IconLabelTest, DisabledLookIsEmbossed) {
    // On the fixture's white background the white copy could not be seen; silver sets off both
    // copies.
    FForm->SetColor(clSilver);
    const TPicture icon = RedIcon(32, 32);
    Label->SetIcon(&icon);
    Label->SetEnabled(false);
    TBitmap want(237, 33);
    want.Fill(clSilver);
    TCanvas& canvas = want.Canvas();
    canvas.Draw(0, 0, *icon.Graphic());
    canvas.SetFont(Label->Font());
    canvas.Brush().SetStyle(bsClear);
    // White goes first so that the grey text wins where the two overlap.
    canvas.Font().SetColor(clWhite);
    canvas.DrawText(Label->Caption(), TRect{38, 1, 238, 34}, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER);
    canvas.Font().SetColor(0x808080);
    canvas.DrawText(Label->Caption(), TRect{37, 0, 237, 33}, DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER);
    const TBitmap shot = Shot(*Label);
    EXPECT_EQ(Rgb(shot.Pixel(10, 10)), Rgb(clRed));
    // Covers the gap and the text only; the icon is checked by the single red pixel above.
    for (int y = 0; y < 33; ++y)
        for (int x = 32; x < 237; ++x)
            ASSERT_EQ(Rgb(shot.Pixel(x, y)), Rgb(want.Pixel(x, y))) << x << "," << y;
}

TEST_F(IconLabelTest, WritingIconWidensEachTime) {
    TOrvIconLabel label(nullptr);
    label.SetBounds(0, 0, 100, 20);
    const TPicture icon = RedIcon(32, 32);
    label.SetIcon(&icon);
    // The width grows from 100 by 32 + 5, and the same picture set again adds another 37: 137 + 37
    // = 174. The height only rises from 20 to 32 once, as it then already fits.
    EXPECT_EQ(label.Width(), 137);
    EXPECT_EQ(label.Height(), 32) << "raised to the picture's height";
    label.SetIcon(&icon);
    EXPECT_EQ(label.Width(), 174) << "37 more, on top of the current width";
    label.SetIcon(&label.Icon());
    EXPECT_EQ(label.Width(), 174) << "the label's own picture changes nothing";

    // Clearing the icon takes back neither the added width nor the raised height.
    label.SetIcon(nullptr);
    EXPECT_TRUE(label.Icon().Empty()) << "no picture clears the icon";
    EXPECT_EQ(label.Width(), 174);
    EXPECT_EQ(label.Height(), 32);
}

// Uses a fresh label, since SetUp has already changed the fixture's one.
TEST_F(IconLabelTest, Defaults) {
    TOrvIconLabel label(nullptr);
    EXPECT_EQ(label.GlyphLayout(), glCenter);
    EXPECT_EQ(label.VerticalAlignment(), vaCenter);
    EXPECT_TRUE(label.Icon().Empty());
    EXPECT_FALSE(label.ControlStyle() & csOpaque);
    EXPECT_FALSE(label.WordWrap());
}

} // namespace
