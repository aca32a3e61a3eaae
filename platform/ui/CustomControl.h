#pragma once

#include "platform/ui/WinControl.h"

#include <memory>

class TCanvas;

// A windowed control that draws itself: override Paint and draw on Canvas() (see Control.h for when Paint
// runs, the coordinates and the clipping). Outside a paint the canvas can still measure text with the
// control's font.
class TCustomControl : public TWinControl {
public:
    explicit TCustomControl(TComponent* AOwner);
    ~TCustomControl() override;

    TCanvas& Canvas();

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    TControlCanvas* PaintCanvas() override { return FCanvas.get(); }

private:
    friend class TFrameComposer;
    std::unique_ptr<class TControlCanvas> FCanvas;
};
