#pragma once

#include "platform/graphics/Types.h"

class TCanvas;

// The classic focus mark of a standard control: black dots on every other pixel of Rect's edge, from its
// top-left corner.
void DrawFocusDots(TCanvas& Canvas, const TRect& Rect);
