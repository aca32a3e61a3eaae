#pragma once

#include "controls/layout/LineOptions.h"
#include "platform/ui/CustomLabel.h"

#include <vector>

// One stretch of a struck line, columns Left .. Right - 1 of the mid row. TextAtLeft tells on which end
// the text lies, where a fade starts from GradientStartColor. A segment with Right <= Left draws nothing.
struct THeaderLineSegment {
    int Left = 0;
    int Right = 0;
    bool TextAtLeft = true;

    friend bool operator==(const THeaderLineSegment&, const THeaderLineSegment&) = default;
};

// The struck segments of a label Width wide whose caption measures TextWidth. The line starts from the
// measured width alone, not from where the text is drawn (2 pixels in). Plain lines keep a fixed 5
// pixels from the text; the other styles keep TextLineSpace.
std::vector<THeaderLineSegment> HeaderStrikeSegments(TAlignment Alignment, TLineStyle Style, int Width,
                                                     int TextWidth, int BorderSpace, int TextLineSpace);

// A one-line title with a decorative line, either struck through the free space beside the text or
// along the bottom edge: plain, etched or a colour fade.
class TOrvHeaderLabel : public TCustomLabel {
public:
    explicit TOrvHeaderLabel(TComponent* AOwner);

    TLineOptions& LineOptions() { return FLineOptions; }
    const TLineOptions& LineOptions() const { return FLineOptions; }
    void SetLineOptions(const TLineOptions* value);

protected:
    void Paint() override;
    void EnabledChanged() override;

private:
    void PaintLine(TCanvas& canvas, int textWidth);

    TLineOptions FLineOptions;
};
