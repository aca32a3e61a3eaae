#pragma once

#include "controls/layout/ProgressStyle.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Font.h"

#include <string>

// The glass progress bar's drawing, free of any control so that it can be checked pixel by pixel.
// Everything here works on 24-bit images through their rows; colours may be system colours.

enum class TGlassPart {
    gpTrack, // the empty light-grey track
    gpFill,  // the coloured fill, every shade derived from one base colour
};

// Moves C2 toward C1 by about Percent percent: d = round(Percent x 2.56) with halves to even, and each
// channel is C2 + floor((C1 - C2) x d / 256). Percent is expected below 100.
TColor BlendColors(TColor C1, TColor C2, int Percent);

// Draws one glass rectangle with its top-left corner at (R.Left, R.Top), R.Right - R.Left - 1 columns by
// R.Bottom - R.Top - 1 rows; nothing when that is under 1 column or 2 rows. Pixels outside the image are
// left out, so a fill wider than the track is cut at the image edge.
void DrawGlassBar(TBitmap& Image, const TRect& R, TColor Color, TGlassPart Part);

// Tints the columns R.Left .. R.Left + L - 1 of every image row toward Color, L being Size percent of the
// image width; the block's outer Fade percent on each side fade out. Same size guard as DrawGlassBar.
void DrawMarqueeBlock(TBitmap& Image, const TRect& R, TColor Color, int Size, int Fade);

// What the bar shows; the control fills it from its properties.
struct TProgressBarLook {
    TProgressStyle Style = psProgressBar;
    int Min = 0;
    int Max = 100;
    int Position = 0;
    int MarqueeStep = 0;
    int MarqueeSize = 40;
    int MarqueeFade = 30;
    bool AltMode = false;
    bool Percentage = false;
    bool ShowPosText = false;
    std::string PosTextPrefix;
    std::string PosTextSuffix;
    TColor Color = clLime;
    TFont Font;
};

// The text the bar would show with ShowPosText: the percentage of the fill with "%", or Position.
std::string ProgressText(const TProgressBarLook& Look);

// Renders the whole bar (frame, track, fill or marquee block, text) into Image, which is resized to
// Width x Height. Nothing is drawn, and Image is left alone, when either size is not positive.
void RenderProgressBar(TBitmap& Image, int Width, int Height, const TProgressBarLook& Look);
