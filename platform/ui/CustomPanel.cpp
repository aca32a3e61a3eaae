/*
 * Paints a panel as nested rings, an optional border and up to two bevels, around a filled face
 * with one line of caption. Paint and AdjustClientRect work from the same border and bevel fields,
 * and the band one draws must match the band the other keeps clear of aligned children. Setters
 * that alter those fields therefore realign as well as repaint.
 */
#include "platform/ui/CustomPanel.h"

#include "platform/graphics/Canvas.h"

namespace {

// One-pixel rings from the outside in: top and left in topColor, bottom and right in bottomColor (the
// bottom-left and top-right corners take bottomColor). Shrinks r by width.
void Frame3D(TCanvas& canvas, TRect& r, TColor topColor, TColor bottomColor, int width) {
    auto line = [&](const TRect& span, TColor color) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(color);
        canvas.FillRect(span);
    };
    // Stops once r has shrunk to nothing, so a width larger than the panel draws no inverted
    // rings.
    for (int i = 0; i < width && !r.IsEmpty(); ++i) {
        line({r.Left, r.Top, r.Right - 1, r.Top + 1}, topColor);
        line({r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topColor);
        line({r.Right - 1, r.Top, r.Right, r.Bottom}, bottomColor);
        line({r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomColor);
        InflateRect(r, -1, -1);
    }
}

// r comes back reduced, so the next bevel or the face starts inside this one. bvNone leaves it
// unchanged, while bvSpace draws in the face colour and still takes up width.
void Bevel(TCanvas& canvas, TRect& r, TBevelCut cut, TColor face, int width) {
    switch (cut) {
    case TBevelCut::bvNone:
        break;
    case TBevelCut::bvRaised:
        Frame3D(canvas, r, clBtnHighlight, clBtnShadow, width);
        break;
    case TBevelCut::bvLowered:
        Frame3D(canvas, r, clBtnShadow, clBtnHighlight, width);
        break;
    case TBevelCut::bvSpace:
        Frame3D(canvas, r, face, face, width);
        break;
    }
}

} // namespace

TCustomPanel::TCustomPanel(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csAcceptsControls | csCaptureMouse | csClickEvents | csSetCaption | csOpaque |
                    csDoubleClicks | csReplicatable);
    SetBounds(0, 0, 185, 41);
    SetColor(clBtnFace);
}

void TCustomPanel::SetBevelOuter(TBevelCut value) {
    if (value == FBevelOuter)
        return;
    FBevelOuter = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelInner(TBevelCut value) {
    if (value == FBevelInner)
        return;
    FBevelInner = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBevelWidth(int value) {
    // Clamped before the comparison, so setting 0 on a panel of width 1 returns without realigning
    // or repainting.
    value = std::max(1, value);
    if (value == FBevelWidth)
        return;
    FBevelWidth = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetBorderStyle(TPanelBorderStyle value) {
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    Realign();
    Invalidate();
}

void TCustomPanel::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    // Alignment moves the caption and no child, so there is nothing to realign.
    Invalidate();
}

void TCustomPanel::SetParentBackground(bool value) {
    if (value == FParentBackground)
        return;
    FParentBackground = value;
    Invalidate();
}

// Must reserve what Paint draws: a single border with two bevels of width 2 gives 1 + 2 + 2 = 5
// pixels on each side. bvSpace counts like the other bevels.
void TCustomPanel::AdjustClientRect(TRect& r) const {
    TCustomControl::AdjustClientRect(r);
    int margin = FBorderStyle == TPanelBorderStyle::bsSingle ? 1 : 0;
    if (FBevelOuter != TBevelCut::bvNone)
        margin += FBevelWidth;
    if (FBevelInner != TBevelCut::bvNone)
        margin += FBevelWidth;
    InflateRect(r, -margin, -margin);
}

void TCustomPanel::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    // Single border: a black line around everything.
    if (FBorderStyle == TPanelBorderStyle::bsSingle)
        Frame3D(canvas, r, clWindowFrame, clWindowFrame, 1);
    // Bevels, then the face.
    Bevel(canvas, r, FBevelOuter, Color(), FBevelWidth);
    Bevel(canvas, r, FBevelInner, Color(), FBevelWidth);
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);
    // Caption, one line, centred vertically.
    if (Caption().empty())
        return;
    // Indexed by the TAlignment value, so the order has to follow that enum: left, right, centre.
    static constexpr TTextFormat alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    // A clear brush keeps the text from painting a background box over the face.
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    canvas.DrawText(Caption(), r, DT_EXPANDTABS | DT_SINGLELINE | DT_VCENTER | alignments[FAlignment]);
}

void TCustomPanel::TextChanged() {
    Invalidate();
}
