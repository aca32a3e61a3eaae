#include "app/LinkHost.h"

#include "platform/ui/FocusMark.h"
#include "platform/ui/Messages.h"

namespace {

constexpr TShiftState ModifierKeys = ssShift | ssAlt | ssCtrl;

} // namespace

TLinkHost::TLinkHost(TComponent* AOwner) : TCustomControl(AOwner) {
    SetTabStop(true);
    SetParentColor(true);
}

void TLinkHost::SetLink(TControl* Link) {
    if (Link == FLink)
        return;
    FLink = Link;
    if (!FLink)
        return;
    FLink->SetParent(this);
    SetBounds(Left(), Top(), FLink->Width() + 2 * LinkMargin, FLink->Height() + 2 * LinkMargin);
    FLink->SetBounds(LinkMargin, LinkMargin, FLink->Width(), FLink->Height());
}

void TLinkHost::PlaceLink(int Left, int Top) {
    SetBounds(Left - LinkMargin, Top - LinkMargin, Width(), Height());
}

bool TLinkHost::WantsKey(std::uint16_t Key) const {
    return Key == VK_RETURN || TCustomControl::WantsKey(Key);
}

void TLinkHost::Paint() {
    // Focus mark: dots along the frame's edge, as a standard push button draws its own.
    if (!Focused())
        return;
    DrawFocusDots(Canvas(), ClientRect());
}

void TLinkHost::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if ((Key == VK_RETURN || Key == VK_SPACE) && (Shift & ModifierKeys) == 0 && FLink && FLink->Visible() &&
        FLink->Enabled()) {
        Key = 0;
        FLink->Click();
        return;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TLinkHost::FocusChanged(TWinControl* Focused) {
    Invalidate();
    TCustomControl::FocusChanged(Focused);
}
