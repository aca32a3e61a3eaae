#pragma once

#include "platform/ui/Control.h"

#include <memory>

class TCanvas;

// A control without a window of its own: it paints over its parent (what lies below shows through
// unless it is csOpaque), cannot hold children or take the focus, and gets mouse input from its parent's
// window like any control.
class TGraphicControl : public TControl {
public:
    explicit TGraphicControl(TComponent* AOwner);
    ~TGraphicControl() override;

    TCanvas& Canvas();

    void WndProc(TMessage& Message) override;

protected:
    void Paint() override;
    TControlCanvas* PaintCanvas() override { return FCanvas.get(); }

private:
    friend class TFrameComposer;
    std::unique_ptr<class TControlCanvas> FCanvas;
};
