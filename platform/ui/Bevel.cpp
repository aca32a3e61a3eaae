/*
 * Paints etched shapes from pairs of neighbouring one-pixel strokes, one in the shadow colour and
 * one in the highlight colour. The style decides which colour comes first and the shape decides
 * where the strokes run. The setters store a value and ask for a repaint when it really changes;
 * Paint then works everything out from the two fields.
 */
#include "platform/ui/Bevel.h"

#include "platform/graphics/Canvas.h"

TBevel::TBevel(TComponent* AOwner) : TGraphicControl(AOwner) {
    // Or-ed into the style the base constructors left, so their flags stay set.
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 50, 50);
}

void TBevel::SetShape(TBevelShape value) {
    if (value == FShape)
        return;
    FShape = value;
    Invalidate();
}

void TBevel::SetStyle(TBevelStyle value) {
    if (value == FStyle)
        return;
    FStyle = value;
    Invalidate();
}

void TBevel::Paint() {
    TCanvas& canvas = Canvas();
    int w = Width();
    int h = Height();
    // Lowered: shadow on the top-left lines, highlight on the bottom-right ones; raised the other way.
    TColor first = FStyle == TBevelStyle::bsLowered ? clBtnShadow : clBtnHighlight;
    TColor second = FStyle == TBevelStyle::bsLowered ? clBtnHighlight : clBtnShadow;
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetStyle(psSolid);
    // The corners are pixel positions on the line itself, which is why callers pass w - 1 and h -
    // 1. The second stroke starts at the top right corner, where the first one ends.
    auto bevelRect = [&](const TRect& r, TColor topLeft, TColor bottomRight) {
        canvas.Pen().SetColor(topLeft);
        canvas.Polyline({Point(r.Left, r.Bottom), Point(r.Left, r.Top), Point(r.Right, r.Top)});
        canvas.Pen().SetColor(bottomRight);
        canvas.Polyline({Point(r.Right, r.Top), Point(r.Right, r.Bottom), Point(r.Left, r.Bottom)});
    };
    auto bevelLine = [&](TColor color, int x1, int y1, int x2, int y2) {
        canvas.Pen().SetColor(color);
        canvas.MoveTo(x1, y1);
        canvas.LineTo(x2, y2);
    };
    switch (FShape) {
    case TBevelShape::bsBox:
        bevelRect({0, 0, w - 1, h - 1}, first, second);
        break;
    // Two single-colour rectangles, one pixel apart, make the groove. At 50 by 50 the second
    // colour spans 1 to 49 and the first 0 to 48; the first is drawn last, so it wins where they
    // cross.
    case TBevelShape::bsFrame:
        bevelRect({1, 1, w - 1, h - 1}, second, second);
        bevelRect({0, 0, w - 2, h - 2}, first, first);
        break;
    case TBevelShape::bsTopLine:
        bevelLine(first, 0, 0, w, 0);
        bevelLine(second, 0, 1, w, 1);
        break;
    // The pair fills the last two rows: 48 and 49 for a height of 50.
    case TBevelShape::bsBottomLine:
        bevelLine(first, 0, h - 2, w, h - 2);
        bevelLine(second, 0, h - 1, w, h - 1);
        break;
    case TBevelShape::bsLeftLine:
        bevelLine(first, 0, 0, 0, h);
        bevelLine(second, 1, 0, 1, h);
        break;
    case TBevelShape::bsRightLine:
        bevelLine(first, w - 2, 0, w - 2, h);
        bevelLine(second, w - 1, 0, w - 1, h);
        break;
    // Draws nothing at run time. In design mode a dotted outline makes the control visible, with a
    // clear brush so that what lies beneath is not painted over.
    case TBevelShape::bsSpacer:
        if (IsDesigning()) {
            canvas.Pen().SetStyle(psDot);
            canvas.Pen().SetColor(clBlack);
            canvas.Brush().SetStyle(bsClear);
            canvas.Rectangle(0, 0, w, h);
            canvas.Pen().SetStyle(psSolid);
        }
        break;
    }
}
