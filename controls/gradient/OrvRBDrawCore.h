#pragma once

// The gradient family's drawing routines. They work on 24-bit bitmaps (rows of blue, green, red bytes)
// that the caller creates and frees; regions and canvases are the caller's too. Any other bitmap is
// refused with std::invalid_argument before anything is drawn (TintBitmap converts it instead). The
// controls bake their gradients once into state images with PaintGradient and paint every animation
// frame with DrawFaded.
//
// The family's base classes are declared beside these routines: OrvRBColors.h (colour sets),
// OrvRBCustomControl.h (the fading control base) and OrvRBStyleManager.h.

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Color.h"
#include "platform/graphics/TextFormat.h"
#include "platform/graphics/Types.h"
#include "platform/ui/ControlTypes.h"

#include <cstdint>
#include <string_view>

class TBitmap;
class TFont;
class TRegion;

enum TGradientType : std::uint8_t {
    gtHorizontal,
    gtVertical,
    gtFromTopLeft,
    gtFromTopRight,
    gtRadial,
    gtDoubleHorz,
    gtDoubleVert
};

// Fills rect of bitmap with a gradient from fromColor to toColor of the given shape; with a region, only
// the pixels inside it are painted. Equal colours fill in one step (the whole region, when given). A
// shape whose length comes out at 0 or below (a double gradient one pixel across, a diagonal gradient on
// a rectangle far right of x = 0) paints fromColor throughout; channels that run past the end colour are
// saturated at 0 and 255.
void PaintGradient(TBitmap& bitmap, const TRect& rect, TColor fromColor, TColor toColor,
                   TGradientType gradientType, const TRegion* region = nullptr);

// Mixes overlay into target by percent (0..100; values outside are taken as the nearer end) over rect;
// overlay's pixel (0, 0) lies on rect's top-left corner.
void BlendBitmap(TBitmap& target, const TBitmap& overlay, const TRect& rect, int percent);

// One frame of a fade: base, from its pixel (0, 0), is copied to rect's corner moved inset pixels right
// and down ((width - inset) x (height - inset) pixels), then overlay is blended over the unmoved rect by
// percent. base may be target itself (the copy then shifts target's content). percent 0 or below copies
// only; above 100 counts as 100.
void DrawFaded(TBitmap& target, const TBitmap& base, const TBitmap& overlay, int percent, const TRect& rect,
               int inset);

// Turns every pixel into its grey level plus the tint's channels, saturated at 255: black becomes the
// tint itself, white stays white. An 8-bit bitmap is switched to 24 bits first.
void TintBitmap(TBitmap& bitmap, TColor tintColor);

// Box-filter reduction: each target pixel is the truncated mean of its factor x factor block of source.
// Raises std::invalid_argument when factor < 1 or source is smaller than factor times target.
void ShrinkBitmap(const TBitmap& source, TBitmap& target, int factor);

// One-line (or word-wrapped) text, vertically centred, with an end ellipsis and '&' drawn as itself.
TTextFormat MakeTextFormat(TAlignment alignment, bool wordWrap);

// Caption text on canvas (whose background mode the caller has set to transparent). Enabled text gets an
// optional shadow one pixel right and below in shadowColor; disabled text is embossed in the button
// highlight and shadow colours, whatever textShadow says, and leaves the canvas font in the shadow colour.
void DrawShadowText(TCanvas& canvas, std::string_view text, const TFont& font, bool enabled,
                    const TRect& rect, TTextFormat format, bool textShadow, TColor shadowColor);

// The classic focus mark: every other pixel of r's one-pixel outline inverted, so it shows on any
// background. Clipped to the bitmap.
void DrawFocusRect(TBitmap& bitmap, const TRect& r);
