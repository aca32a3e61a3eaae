#include "platform/ui/GraphicControl.h"

#include "platform/ui/ControlCanvas.h"

TGraphicControl::TGraphicControl(TComponent* AOwner)
    : TControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this)) {}

TGraphicControl::~TGraphicControl() = default;

TCanvas& TGraphicControl::Canvas() {
    return FCanvas->Canvas();
}

void TGraphicControl::WndProc(TMessage& Message) {
    TControl::WndProc(Message);
}

void TGraphicControl::Paint() {}
