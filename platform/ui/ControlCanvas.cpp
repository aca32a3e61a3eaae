/*
 * Keeps one drawing canvas per control and points it at the form's frame or at a scratch bitmap.
 * BeginPaint fixes origin and clip for one paint, and Canvas() returns that canvas unchanged until
 * EndPaint. Outside a paint, each Canvas() call picks the target and sets both again.
 */
#include "platform/ui/ControlCanvas.h"

#include "platform/ui/Control.h"
#include "platform/ui/Form.h"

void TControlCanvas::Bind(TBitmap& target) {
    if (FCanvas && FTarget == &target)
        return;
    auto canvas = std::make_unique<TCanvas>(target);
    // The old canvas must live until its pen, brush and font are copied; the move below destroys
    // it.
    if (FCanvas) {
        canvas->Pen().Assign(FCanvas->Pen());
        canvas->Brush().Assign(FCanvas->Brush());
        canvas->SetFont(FCanvas->Font());
    } else {
        canvas->SetFont(FControl->Font());
    }
    FCanvas = std::move(canvas);
    FTarget = &target;
}

TCanvas& TControlCanvas::Canvas() {
    if (FPainting)
        return *FCanvas;
    if (TForm* form = FControl->HostForm()) {
        TBitmap& frame = form->FrameBuffer();
        Bind(frame);
        TPoint origin = FControl->FormOrigin();
        FCanvas->ResetClip();
        FCanvas->SetOrigin(origin);
        TRect client = FControl->ClientRect();
        FCanvas->SetClipRect(client);
    } else {
        int w = std::max(1, FControl->Width());
        int h = std::max(1, FControl->Height());
        if (FScratch.Width() != w || FScratch.Height() != h)
            FScratch.SetSize(w, h);
        Bind(FScratch);
        FCanvas->ResetClip();
        FCanvas->SetOrigin({0, 0});
    }
    return *FCanvas;
}

TCanvas& TControlCanvas::BeginPaint(TBitmap& frame, TPoint origin, const TRect& frameClip) {
    Bind(frame);
    FCanvas->ResetClip();
    FCanvas->SetOrigin(origin);
    TRect logical = frameClip;
    // With origin (100, 50), a frame clip starting at (120, 60) starts at (20, 10) in the
    // control's coordinates.
    OffsetRect(logical, -origin.X, -origin.Y);
    FCanvas->SetClipRect(logical);
    FCanvas->SetFont(FControl->Font());
    FCanvas->Brush().SetStyle(bsSolid);
    FCanvas->Brush().SetColor(FControl->Color());
    FPainting = true;
    return *FCanvas;
}
