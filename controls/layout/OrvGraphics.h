#pragma once

#include "platform/graphics/Canvas.h"

#include <cmath>

// Drawing helpers shared by the header panel and the header label.

enum TBandDirection : int {
    bdTopToBottom = 0, // bands stacked from top to bottom
    bdLeftToRight = 1, // bands placed from left to right
};

// Rounds to the nearest integer with halves going to the even neighbour (2.5 -> 2, 3.5 -> 4), the rounding
// every real-to-integer conversion of these controls uses. Relies on the default floating-point rounding
// mode, which nothing in the program changes.
inline int RoundHalfEven(double value) {
    return int(std::nearbyint(value));
}

// Fills Rect with Count bands of solid colour. Band i (1-based) has StartColor + round(i x step) in each
// channel, so the first band is already one step away from StartColor and the last one is EndColor.
// Band edges are rounded the same way; a band whose edges coincide paints nothing. System colours are
// resolved first. The canvas's own brush is left as it was. Returns false, drawing nothing, when Count < 1.
bool FillBandedGradient(TCanvas& Target, const TRect& Rect, int Count, TColor StartColor, TColor EndColor,
                        TBandDirection Direction);
