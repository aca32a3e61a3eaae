#pragma once

#include "platform/ui/CustomControl.h"

#include <cstdint>

// A windowed frame around a windowless link (a label with an OnClick), so that Tab reaches the link:
// the link lies inside the frame, LinkMargin pixels from each edge, where the frame draws its dotted
// focus mark. Enter and Space click the link while the frame has the focus. The frame paints its
// parent's colour, so that it is not seen while it has no focus.
class TLinkHost : public TCustomControl {
public:
    explicit TLinkHost(TComponent* AOwner);

    static constexpr int LinkMargin = 2;

    // Takes Link as the frame's child and sizes the frame around it; nullptr lets it go.
    void SetLink(TControl* Link);
    TControl* Link() const { return FLink; }
    // Places the frame so that its link's top-left corner lies at Left, Top of the frame's parent.
    void PlaceLink(int Left, int Top);

    bool WantsKey(std::uint16_t Key) const override;

protected:
    void Paint() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void FocusChanged(TWinControl* Focused) override;

private:
    TControl* FLink = nullptr;
};
