#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Picture.h"
#include "platform/ui/Persistent.h"

#include <cstdint>

class TControl;

enum THeaderStyle : std::uint8_t {
    hsNone,     // nothing at the right end
    hsImage,    // BkgImage in the bottom-right corner
    hsGradient, // a fade from the panel's colour to GradientColor
};

// The pictures and the fade of one header panel. Every change repaints the panel.
class THeaderImage : public TPersistent {
public:
    explicit THeaderImage(TControl* AOwner);

    // Owned pictures; writing one copies the given picture's content.
    const TPicture& BkgImage() const { return FBkgImage; }
    TPicture& BkgImage() { return FBkgImage; }
    void SetBkgImage(const TPicture& value);
    const TPicture& Glyph() const { return FGlyph; }
    TPicture& Glyph() { return FGlyph; }
    void SetGlyph(const TPicture& value);
    // Distance from the glyph's right edge to the panel's right edge.
    int GlyphLeftSpace() const { return FGlyphLeftSpace; }
    void SetGlyphLeftSpace(int value);
    TColor GradientColor() const { return FGradientColor; }
    void SetGradientColor(TColor value);
    // Width of the fade strip.
    int GradientSize() const { return FGradientSize; }
    void SetGradientSize(int value);
    THeaderStyle HeaderStyle() const { return FHeaderStyle; }
    void SetHeaderStyle(THeaderStyle value);

    // From another THeaderImage, copies every setting; any other source raises EConvertError.
    void Assign(const TPersistent* Source) override;

private:
    void Changed();

    TControl* FOwner;
    TPicture FBkgImage;
    TPicture FGlyph;
    int FGlyphLeftSpace = 12;
    TColor FGradientColor = 0x00DEC5B8;
    int FGradientSize = 120;
    THeaderStyle FHeaderStyle = hsGradient;
};
