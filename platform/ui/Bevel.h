/*
 * Holds a shape and a style behind setters and leaves all drawing to Paint, which reads both.
 */
#pragma once

#include "platform/ui/GraphicControl.h"

enum class TBevelShape : std::uint8_t {
    bsBox,
    bsFrame,
    bsTopLine,
    bsBottomLine,
    bsLeftLine,
    bsRightLine,
    bsSpacer
};
enum class TBevelStyle : std::uint8_t { bsLowered, bsRaised };

// An etched box, frame or line in the button shadow and highlight colours.
class TBevel : public TGraphicControl {
public:
    explicit TBevel(TComponent* AOwner);

    TBevelShape Shape() const { return FShape; }
    void SetShape(TBevelShape value);
    TBevelStyle Style() const { return FStyle; }
    void SetStyle(TBevelStyle value);

protected:
    void Paint() override;
    // Keeps the caption key out of the automation dump, because TControl::DumpKeys asks this
    // first.
    bool HasCaption() const override { return false; }

private:
    TBevelShape FShape = TBevelShape::bsBox;
    TBevelStyle FStyle = TBevelStyle::bsLowered;
};
