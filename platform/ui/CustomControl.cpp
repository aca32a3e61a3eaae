/*
 * Gives a windowed control its own canvas, created with it, and leaves Paint empty for descendants
 * to draw in.
 */
#include "platform/ui/CustomControl.h"

#include "platform/ui/ControlCanvas.h"

TCustomControl::TCustomControl(TComponent* AOwner)
    : TWinControl(AOwner), FCanvas(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() = default;

TCanvas& TCustomControl::Canvas() {
    return FCanvas->Canvas();
}

void TCustomControl::WndProc(TMessage& Message) {
    TWinControl::WndProc(Message);
}

void TCustomControl::Paint() {}
