/*
 * Draws a one-line caption and the decorative line that goes with it. Paint sets the font, fills
 * the background if there is one, measures and draws the caption, then hands the measured width to
 * PaintLine. For a line beside the text, PaintLine gets its stretches from HeaderStrikeSegments, a
 * pure calculation without a canvas, and draws each in the chosen style; a line under the text
 * spans the full width and needs no stretches.
 */
#include "controls/layout/OrvHeaderLabel.h"

#include "controls/layout/OrvGraphics.h"
#include "platform/graphics/Canvas.h"

#include <utility>

namespace {

constexpr TColor kShadowColor = 0xFFFFFF;
constexpr TColor kDisabledTextColor = 0x808080;
// Plain struck lines keep this distance from the text whatever TextLineSpace says.
constexpr int kStandardTextSpace = 5;
constexpr int kGradientBands = 256;

} // namespace

std::vector<THeaderLineSegment> HeaderStrikeSegments(TAlignment Alignment, TLineStyle Style, int Width,
                                                     int TextWidth, int BorderSpace, int TextLineSpace) {
    const int s = Style == lsStandard ? kStandardTextSpace : TextLineSpace;
    switch (Alignment) {
    case taRightJustify:
        return {{BorderSpace, Width - TextWidth - s, false}};
    case taCenter: {
        // With Width 200, TextWidth 60, BorderSpace 2 and s 5, side is 65 and the stretches are 2
        // to 65 and 135 to 198. A text of 200 gives side -5 and two stretches with Right below
        // Left, which PaintLine passes over.
        const int side = (Width - TextWidth - 2 * s) / 2;
        return {{BorderSpace, side, false}, {Width - side, Width - BorderSpace, true}};
    }
    case taLeftJustify:
    default:
        return {{TextWidth + s, Width - BorderSpace, true}};
    }
}

TOrvHeaderLabel::TOrvHeaderLabel(TComponent* AOwner) : TCustomLabel(AOwner), FLineOptions(this) {
    SetBounds(Left(), Top(), 200, 17);
    SetAlignment(taLeftJustify);
    SetTransparent(true);
}

void TOrvHeaderLabel::SetLineOptions(const TLineOptions* value) {
    if (!value || value == &FLineOptions)
        return;
    // Copies the values into the label's own object, whose owner pointer is not among them, so
    // later changes still repaint this label.
    FLineOptions.Assign(value);
    Invalidate();
}

void TOrvHeaderLabel::EnabledChanged() {
    TCustomLabel::EnabledChanged();
    Invalidate();
}

void TOrvHeaderLabel::Paint() {
    TCanvas& canvas = Canvas();
    const int w = Width();
    const int h = Height();

    // Background, unless transparent.
    canvas.SetFont(Font());
    if (Transparent()) {
        canvas.Brush().SetStyle(bsClear);
    } else {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect({0, 0, w, h});
    }
    // Measured after SetFont, since the width depends on the selected font.
    const int textWidth = canvas.TextWidth(Caption());

    // Caption, embossed when disabled. The text never paints a box of its own, so the white copy stays
    // visible under the grey one on an opaque label too.
    TTextFormat format = DT_SINGLELINE | DT_EXPANDTABS | DT_VCENTER;
    if (Alignment() == taRightJustify)
        format |= DT_RIGHT;
    else if (Alignment() == taCenter)
        format |= DT_CENTER;
    const TBrushStyle brushStyle = canvas.Brush().Style();
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled()) {
        canvas.Font().SetColor(kShadowColor);
        // The shadow copy goes first so the grey one lies over it. Two more rows of height move
        // vertically centred text down by one pixel, and the left edge at 3 instead of 2 moves
        // left-aligned text right by one.
        canvas.DrawText(Caption(), TRect{3, 0, w - 2, h + 2}, format);
        canvas.Font().SetColor(kDisabledTextColor);
    }
    canvas.DrawText(Caption(), TRect{2, 0, w - 2, h}, format);
    canvas.Brush().SetStyle(brushStyle);

    // Line.
    PaintLine(canvas, textWidth);
}

void TOrvHeaderLabel::PaintLine(TCanvas& canvas, int textWidth) {
    const int w = Width();
    const int h = Height();
    const TLineOptions& o = FLineOptions;
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(o.GradientStartColor());

    if (o.LinePosition() == lpUnder) {
        if (o.LineStyle() == lsGradient)
            FillBandedGradient(canvas, {0, h - 1, w, h}, kGradientBands, o.GradientStartColor(),
                               o.GradientEndColor(), bdLeftToRight);
        else
            canvas.Rectangle(0, h - 1, w, h);
        return;
    }

    const int mid = h / 2;
    for (const THeaderLineSegment& s :
         HeaderStrikeSegments(Alignment(), o.LineStyle(), w, textWidth, o.BorderSpace(), o.TextLineSpace())) {
        if (s.Right <= s.Left)
            continue;
        switch (o.LineStyle()) {
        case lsStandard:
            canvas.Rectangle(s.Left, mid, s.Right, mid + 1);
            break;
        case lsBeveled:
            canvas.Pen().SetColor(clBtnShadow);
            canvas.Polyline({{s.Left, mid + 1}, {s.Left, mid}, {s.Right, mid}});
            canvas.Pen().SetColor(clBtnHighlight);
            canvas.Polyline({{s.Right, mid}, {s.Right, mid + 1}, {s.Left, mid + 1}});
            break;
        case lsGradient: {
            // The fade starts at the text on either side of it, so the colours swap where the text
            // lies at the right end of the stretch.
            const TColor left = s.TextAtLeft ? o.GradientStartColor() : o.GradientEndColor();
            const TColor right = s.TextAtLeft ? o.GradientEndColor() : o.GradientStartColor();
            FillBandedGradient(canvas, {s.Left, mid, s.Right, mid + 1}, kGradientBands, left, right,
                               bdLeftToRight);
            break;
        }
        }
    }
}
