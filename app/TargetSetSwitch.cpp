#include "app/TargetSetSwitch.h"

#include "platform/graphics/Canvas.h"

namespace {

constexpr TShiftState ModifierKeys = ssShift | ssAlt | ssCtrl;
// Room for the focus mark on either side, the arrow's columns and the gap between arrow and caption.
constexpr int Margin = 2;
constexpr int ArrowWidth = 4;
constexpr int ArrowGap = 4;

} // namespace

TTargetSetSwitch::TTargetSetSwitch(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csOpaque);
    SetTabStop(true);
    SetBounds(0, 0, 120, 17);
}

void TTargetSetSwitch::SetDirection(TSwitchDirection value) {
    if (value == FDirection)
        return;
    FDirection = value;
    Invalidate();
}

int TTargetSetSwitch::FittingWidth() {
    Canvas().SetFont(Font());
    return Margin + Canvas().TextWidth(Caption()) + ArrowGap + ArrowWidth + Margin;
}

bool TTargetSetSwitch::WantsKey(std::uint16_t Key) const {
    // Enter follows the link here rather than pressing the window's default button.
    return Key == VK_RETURN || TCustomControl::WantsKey(Key);
}

void TTargetSetSwitch::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft && !Focused() && CanFocus())
        SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TTargetSetSwitch::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    const bool follow = (Key == VK_SPACE || Key == VK_RETURN) && (Shift & ModifierKeys) == 0;
    TCustomControl::KeyDown(Key, Shift);
    if (follow)
        Click();
}

void TTargetSetSwitch::FocusChanged(TWinControl*) {
    Invalidate();
}

void TTargetSetSwitch::TextChanged() {
    Invalidate();
}

void TTargetSetSwitch::EnabledChanged() {
    Invalidate();
}

void TTargetSetSwitch::Paint() {
    TCanvas& canvas = Canvas();
    const TRect r = ClientRect();
    canvas.SetFont(Font());
    const TColor ink = Enabled() ? ColorToRGB(Font().Color()) : clGray;
    canvas.Font().SetColor(ink);
    const int textWidth = canvas.TextWidth(Caption());
    const bool forward = FDirection == TSwitchDirection::sdForward;
    const int textLeft = forward ? Margin : Margin + ArrowWidth + ArrowGap;
    const int arrowLeft = forward ? Margin + textWidth + ArrowGap : Margin;

    // Background: the colour of the box it lies in.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect(r);

    // Arrow: a small solid triangle whose point shows the way the choices turn.
    const int middle = r.Height() / 2;
    for (int column = 0; column < ArrowWidth; ++column) {
        const int half = forward ? ArrowWidth - 1 - column : column;
        for (int y = middle - half; y <= middle + half; ++y)
            canvas.SetPixels(arrowLeft + column, y, ink);
    }

    // Caption.
    canvas.Brush().SetStyle(bsClear);
    TRect text{textLeft, 0, textLeft + textWidth, r.Bottom};
    canvas.DrawText(Caption(), text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);

    // Focus mark: every other pixel of the edge inverted.
    if (Focused()) {
        auto invert = [&](int x, int y) {
            const TColor c = canvas.Pixels(x, y);
            if ((x + y) % 2 == 0 && c != clNone)
                canvas.SetPixels(x, y, c ^ 0x00FFFFFF);
        };
        for (int x = r.Left; x < r.Right; ++x) {
            invert(x, r.Top);
            invert(x, r.Bottom - 1);
        }
        for (int y = r.Top + 1; y < r.Bottom - 1; ++y) {
            invert(r.Left, y);
            invert(r.Right - 1, y);
        }
    }
}
