/*
 * Dots are set straight onto the canvas along a rectangle's four edges, whose last column and row
 * are Right - 1 and Bottom - 1.
 */
#include "platform/ui/FocusMark.h"

#include "platform/graphics/Canvas.h"

void DrawFocusDots(TCanvas& Canvas, const TRect& Rect) {
    for (int x = Rect.Left; x < Rect.Right; x += 2) {
        Canvas.SetPixels(x, Rect.Top, clBlack);
        Canvas.SetPixels(x, Rect.Bottom - 1, clBlack);
    }
    for (int y = Rect.Top; y < Rect.Bottom; y += 2) {
        Canvas.SetPixels(Rect.Left, y, clBlack);
        Canvas.SetPixels(Rect.Right - 1, y, clBlack);
    }
}
