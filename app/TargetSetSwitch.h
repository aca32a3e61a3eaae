#pragma once

#include "platform/ui/CustomControl.h"

#include <cstdint>

enum class TSwitchDirection : std::uint8_t { sdForward, sdBack };

// A link that turns the target page's group box to its other set of choices: its caption underlined in
// the font's colour, with a small arrow after it (sdForward) or before it (sdBack). A left click, or
// Space or Enter while it has the focus, raises OnClick; a focused switch shows a dotted mark around
// itself, as the radio buttons beside it do around their captions. A disabled one draws in grey.
class TTargetSetSwitch : public TCustomControl {
public:
    explicit TTargetSetSwitch(TComponent* AOwner);

    TSwitchDirection Direction() const { return FDirection; }
    void SetDirection(TSwitchDirection value);
    // The width that holds the caption and the arrow in the current font.
    int FittingWidth();

    bool WantsKey(std::uint16_t Key) const override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void FocusChanged(TWinControl* Focused) override;
    void TextChanged() override;
    void EnabledChanged() override;

private:
    TSwitchDirection FDirection = TSwitchDirection::sdForward;
};
