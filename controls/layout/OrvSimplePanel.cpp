#include "controls/layout/OrvSimplePanel.h"

#include "platform/graphics/Canvas.h"

TOrvSimplePanel::TOrvSimplePanel(TComponent* AOwner) : TCustomPanel(AOwner) {
    SetColor(clBtnFace);
    SetParentColor(false);
    FBorderColor = clGray;
}

void TOrvSimplePanel::SetBorderColor(TColor value) {
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    Invalidate();
}

void TOrvSimplePanel::Paint() {
    TCanvas& canvas = Canvas();
    // Background over whatever is being repainted.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(canvas.ClipRect());
    // Outline, the interior filled again with the same brush. The caption is never drawn.
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(FBorderColor);
    canvas.Rectangle(0, 0, ClientWidth(), ClientHeight());
}
