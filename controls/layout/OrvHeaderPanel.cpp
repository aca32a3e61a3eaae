#include "controls/layout/OrvHeaderPanel.h"

#include "controls/layout/OrvGraphics.h"
#include "platform/graphics/Canvas.h"

namespace {

constexpr int kCaptionLeft = 10;
constexpr int kGradientBands = 256;

} // namespace

TOrvHeaderPanel::TOrvHeaderPanel(TComponent* AOwner)
    : TCustomControl(AOwner), FHeaderCaptions(this), FHeaderImage(this) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), 185, 41);
    SetColor(clWhite);
    SetParentColor(false);
}

void TOrvHeaderPanel::DumpKeys(TDumpKeys& keys) const {
    keys.AddText("caption", FHeaderCaptions.MainCaption());
    keys.AddText("subcaption", FHeaderCaptions.SubCaption());
    TCustomControl::DumpKeys(keys);
}

void TOrvHeaderPanel::SetBorderColor(TColor value) {
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    Invalidate();
}

void TOrvHeaderPanel::SetHeaderCaptions(const THeaderCaptions* value) {
    if (!value || value == &FHeaderCaptions)
        return;
    FHeaderCaptions.Assign(value);
    Invalidate();
}

void TOrvHeaderPanel::SetHeaderImage(const THeaderImage* value) {
    if (!value || value == &FHeaderImage)
        return;
    FHeaderImage.Assign(value);
    Invalidate();
}

void TOrvHeaderPanel::Resize() {
    TCustomControl::Resize();
    Invalidate();
}

void TOrvHeaderPanel::Paint() {
    PaintTo(Canvas());
}

void TOrvHeaderPanel::PaintTo(TCanvas& canvas) {
    const int w = Width();
    const int h = Height();
    const THeaderImage& image = FHeaderImage;
    const THeaderCaptions& captions = FHeaderCaptions;

    // Background; from here on the brush is hollow so that nothing else fills.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(canvas.ClipRect());
    canvas.Brush().SetStyle(bsClear);

    // Right end: a picture in the bottom-right corner, or the fade from the background colour.
    if (image.HeaderStyle() == hsImage && !image.BkgImage().Empty()) {
        const TPicture& bkg = image.BkgImage();
        canvas.Draw(w - bkg.Width() - 1, h - bkg.Height() - 1, bkg);
    } else if (image.HeaderStyle() == hsGradient) {
        FillBandedGradient(canvas, {w - image.GradientSize(), 1, w - 1, h - 1}, kGradientBands, Color(),
                           image.GradientColor(), bdLeftToRight);
    }

    // Glyph, centred vertically. A plain bitmap leaves out its bottom-left colour; a picture with an
    // alpha plane is see-through already.
    if (!FHeaderImage.Glyph().Empty()) {
        TBitmap& glyph = *FHeaderImage.Glyph().Graphic();
        if (!glyph.HasAlpha()) {
            glyph.SetPixelFormat(pf24bit);
            glyph.SetTransparent(true);
        }
        canvas.Draw(w - glyph.Width() - image.GlyphLeftSpace(), h / 2 - glyph.Height() / 2, glyph);
    }

    // Outline.
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(FBorderColor);
    canvas.Rectangle(0, 0, w, h);

    // Captions last, over the fade and the outline: at a third and two thirds of the height, or the
    // title alone in the middle.
    canvas.SetFont(captions.MainFont());
    if (!captions.SubCaption().empty()) {
        canvas.TextOut(kCaptionLeft, h / 3 - canvas.TextHeight(captions.MainCaption()) / 2,
                       captions.MainCaption());
        canvas.SetFont(captions.SubFont());
        canvas.TextOut(kCaptionLeft + captions.SubCaptionBorderSpace(),
                       h - h / 3 - canvas.TextHeight(captions.SubCaption()) / 2, captions.SubCaption());
    } else {
        canvas.TextOut(kCaptionLeft, h / 2 - canvas.TextHeight(captions.MainCaption()) / 2,
                       captions.MainCaption());
    }
}
