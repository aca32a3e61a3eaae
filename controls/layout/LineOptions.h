#pragma once

#include "platform/graphics/Color.h"
#include "platform/ui/Persistent.h"

#include <cstdint>

class TControl;

enum TLineStyle : std::uint8_t {
    lsStandard, // a plain one-pixel line
    lsBeveled,  // an etched line: dark row over light row (a plain line when under the text)
    lsGradient, // a colour fade
};
enum TLinePosition : std::uint8_t {
    lpStrike, // beside the text, at mid-height
    lpUnder,  // along the bottom row
};

// The line settings of one header label. Every change repaints the label.
class TLineOptions : public TPersistent {
public:
    explicit TLineOptions(TControl* AOwner) : FOwner(AOwner) {}

    TLineStyle LineStyle() const { return FLineStyle; }
    void SetLineStyle(TLineStyle value);
    TLinePosition LinePosition() const { return FLinePosition; }
    void SetLinePosition(TLinePosition value);
    // Free pixels between a struck line and the label's outer edge.
    int BorderSpace() const { return FBorderSpace; }
    void SetBorderSpace(int value);
    // Pixels from the text's measured width to a struck bevelled or gradient line.
    int TextLineSpace() const { return FTextLineSpace; }
    void SetTextLineSpace(int value);
    // Colour of plain lines, and of a fade's end next to the text.
    TColor GradientStartColor() const { return FGradientStartColor; }
    void SetGradientStartColor(TColor value);
    TColor GradientEndColor() const { return FGradientEndColor; }
    void SetGradientEndColor(TColor value);

    // From another TLineOptions, copies the six settings; any other source raises EConvertError.
    void Assign(const TPersistent* Source) override;

private:
    void Changed();

    TControl* FOwner;
    TLineStyle FLineStyle = lsBeveled;
    TLinePosition FLinePosition = lpStrike;
    int FBorderSpace = 2;
    int FTextLineSpace = 5;
    TColor FGradientStartColor = 0x00EFE8E4;
    TColor FGradientEndColor = 0x00DEC5B8;
};
