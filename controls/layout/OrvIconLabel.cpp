/*
 * Draws a picture and a caption side by side on a label without a background. Setters store a
 * value and ask for a repaint; Paint then places the picture, moves the left edge of the text
 * rectangle past it and draws the caption in what remains. Without a picture the text starts at
 * column 0.
 */
#include "controls/layout/OrvIconLabel.h"

#include "platform/graphics/Canvas.h"

#include <utility>

namespace {

constexpr TColor kShadowColor = 0xFFFFFF;
constexpr TColor kDisabledTextColor = 0x808080;
// Free columns between the picture and the text.
constexpr int kIconSpacing = 5;

} // namespace

TOrvIconLabel::TOrvIconLabel(TComponent* AOwner) : TCustomLabel(AOwner) {
    SetControlStyle(ControlStyle() & ~csOpaque);
    SetTransparent(true);
    FIcon.OnChange = [this] { Invalidate(); };
}

void TOrvIconLabel::SetIcon(const TPicture* value) {
    if (value == &FIcon)
        return;
    if (!value) {
        if (FIcon.Empty())
            return;
        FIcon.Clear();
        Invalidate();
        return;
    }
    FIcon.Assign(*value);
    const int w = FIcon.Width();
    const int h = FIcon.Height();
    // A 100 by 17 label given a 16 by 32 picture becomes 121 by 32; giving it the same picture
    // again makes it 142 wide.
    SetBounds(Left(), Top(), Width() + w + kIconSpacing, Height() < h ? h : Height());
    Invalidate();
}

void TOrvIconLabel::SetGlyphLayout(TGlyphLayout value) {
    if (value == FGlyphLayout)
        return;
    FGlyphLayout = value;
    Invalidate();
}

void TOrvIconLabel::SetVerticalAlignment(TVerticalAlignment value) {
    if (value == FVerticalAlignment)
        return;
    FVerticalAlignment = value;
    Invalidate();
}

void TOrvIconLabel::Paint() {
    TCanvas& canvas = Canvas();
    TRect r{0, 0, Width(), Height()};
    const int h = Height();

    // Picture at the left edge, its background left out.
    if (!FIcon.Empty()) {
        TBitmap& icon = *FIcon.Graphic();
        const int iw = icon.Width();
        const int ih = icon.Height();
        r.Left += iw + kIconSpacing;
        // A picture with an alpha plane is already see-through; a plain bitmap leaves out its
        // bottom-left colour.
        if (!icon.HasAlpha())
            icon.SetTransparent(true);
        // When centred, each half is rounded down on its own: h 21 and ih 16 give 10 - 8 = 2. With
        // h 17 and ih 32, y is -8 and the picture's top rows fall outside the label.
        const int y = FGlyphLayout == glTop ? 0 : FGlyphLayout == glBottom ? h - ih : h / 2 - ih / 2;
        canvas.Draw(0, y, icon);
    }

    // Caption to the right of it, embossed when disabled.
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    TTextFormat format = DT_SINGLELINE | DT_EXPANDTABS | DT_LEFT;
    if (FVerticalAlignment == vaCenter)
        format |= DT_VCENTER;
    else if (FVerticalAlignment == vaBottom)
        format |= DT_BOTTOM;
    if (WordWrap())
        format |= DT_WORDBREAK;
    if (!Enabled()) {
        OffsetRect(r, 1, 1);
        canvas.Font().SetColor(kShadowColor);
        canvas.DrawText(Caption(), std::as_const(r), format);
        // Undoes the shift, so the grey text lands where enabled text would.
        OffsetRect(r, -1, -1);
        canvas.Font().SetColor(kDisabledTextColor);
    }
    canvas.DrawText(Caption(), std::as_const(r), format);
}
