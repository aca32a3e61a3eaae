#pragma once

#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"

#include <memory>

class TControl;

// The canvas of a painting control. On a form it draws on the form's frame, shifted to the control's
// client origin and clipped to what is being repainted; off a form it draws on a scratch bitmap of the
// control's size. Pen, brush and font settings survive a change of target.
class TControlCanvas {
public:
    explicit TControlCanvas(TControl* control) : FControl(control) {}

    TCanvas& Canvas();
    // Binds to the frame for one paint: origin and clip in frame pixels (the clip is logical in the
    // canvas, so it is shifted here). Font and brush take the control's.
    TCanvas& BeginPaint(TBitmap& frame, TPoint origin, const TRect& frameClip);
    void EndPaint() { FPainting = false; }

private:
    void Bind(TBitmap& target);

    TControl* FControl;
    std::unique_ptr<TCanvas> FCanvas;
    TBitmap* FTarget = nullptr;
    TBitmap FScratch;
    bool FPainting = false;
};
