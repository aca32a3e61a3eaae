/*
 * Turns mouse, Space and dialog key input into Click and draws the button from a few state flags.
 * Input handlers change the flags and call Invalidate; Paint derives the whole look from them.
 * Mouse clicks are recognised by TControl's message handling, so the mouse methods here just track
 * how the button looks, while the key methods call Click themselves.
 */
#include "platform/ui/Button.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/FocusMark.h"
#include "platform/ui/Form.h"

TButton::TButton(TComponent* AOwner) : TCustomControl(AOwner) {
    // Replaces the inherited style instead of adding to it. Capture and click events let TControl
    // turn a press and release into Click. Without csDoubleClicks, the second press of a double
    // click counts as an ordinary press.
    SetControlStyle(csCaptureMouse | csClickEvents | csSetCaption | csOpaque);
    SetBounds(0, 0, 75, 25);
    SetTabStop(true);
}

void TButton::SetDefault(bool value) {
    if (value == FDefault)
        return;
    FDefault = value;
    // Every button of the form works out again which one shows the default outline.
    if (TForm* form = ParentForm())
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(form->ActiveControl()));
    else
        FocusChanged(nullptr);
}

void TButton::Click() {
    // Stored before the inherited Click runs, so code called from there can still change the
    // form's result.
    if (TForm* form = ParentForm(); form && FModalResult != mrNone)
        form->SetModalResult(FModalResult);
    TCustomControl::Click();
}

void TButton::FocusChanged(TWinControl* Focused) {
    // With the focus in a control that is no button, or nowhere, the cast gives null and the
    // default button is active. Once another button has the focus, the default one loses its
    // outline.
    FActive = Focused == this || (FDefault && !dynamic_cast<TButton*>(Focused));
    Invalidate();
}

void TButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    if (Button == mbLeft) {
        if (!Focused() && CanFocus())
            SetFocus();
        FPressed = true;
        // A press proves that the pointer is over the button, even if no enter notice came before
        // it.
        FInside = true;
        Invalidate();
    }
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    // TControl calls Click before MouseUp, so the button still counts as pressed while a click
    // handler runs.
    if (Button == mbLeft && FPressed) {
        FPressed = false;
        Invalidate();
    }
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TButton::MouseEntered() {
    FInside = true;
    // The pointer position affects the look just while the left button is held, so plain hovering
    // costs no repaint.
    if (FPressed)
        Invalidate();
}

void TButton::MouseLeft() {
    FInside = false;
    if (FPressed)
        Invalidate();
}

void TButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // Key repeat sends more key-downs while Space is held; the flag lets the first one through.
    if (Key == VK_SPACE && !FSpaceDown) {
        FSpaceDown = true;
        Invalidate();
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TButton::KeyUp(std::uint16_t& Key, TShiftState Shift) {
    TCustomControl::KeyUp(Key, Shift);
    if (Key == VK_SPACE && FSpaceDown) {
        // Cleared before Click, so a handler finds the key state already settled.
        FSpaceDown = false;
        Invalidate();
        Click();
    }
}

bool TButton::DialogKey(std::uint16_t Key, TShiftState Shift) {
    // Enter goes to the button drawn as the active one: the focused button, or the default button
    // while no other button has the focus.
    bool enter = Key == VK_RETURN && FActive;
    bool escape = Key == VK_ESCAPE && FCancel;
    if ((enter || escape) && !(Shift & (ssShift | ssCtrl | ssAlt)) && CanFocus()) {
        Click();
        return true;
    }
    return false;
}

void TButton::TextChanged() {
    Invalidate();
}

void TButton::EnabledChanged() {
    // Drops a press in progress; otherwise the button could look held down after it is enabled
    // again, or a late Space release could click it.
    FPressed = false;
    FSpaceDown = false;
    Invalidate();
}

void TButton::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    bool down = (FPressed && FInside) || FSpaceDown;
    auto fill = [&](const TRect& span, TColor color) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(color);
        canvas.FillRect(span);
    };
    // Draws a one-pixel frame and shrinks r, so the next ring lands inside it. An active 75 by 25
    // button at rest takes three rings, leaving a face from (3, 3) to (72, 22). The top right and
    // bottom left corners get the bottomRight colour.
    auto ring = [&](TColor topLeft, TColor bottomRight) {
        fill({r.Left, r.Top, r.Right - 1, r.Top + 1}, topLeft);
        fill({r.Left, r.Top, r.Left + 1, r.Bottom - 1}, topLeft);
        fill({r.Right - 1, r.Top, r.Right, r.Bottom}, bottomRight);
        fill({r.Left, r.Bottom - 1, r.Right, r.Bottom}, bottomRight);
        InflateRect(r, -1, -1);
    };
    // Default outline.
    if (FActive)
        ring(clWindowFrame, clWindowFrame);
    // Frame: flat shadow when held down, raised 3D otherwise; then the face.
    if (down) {
        ring(clBtnShadow, clBtnShadow);
    } else {
        ring(clBtnHighlight, cl3DDkShadow);
        ring(cl3DLight, clBtnShadow);
    }
    fill(r, Color());
    // Caption, one pixel lower right while held down; embossed when disabled.
    TRect text = ClientRect();
    if (down)
        OffsetRect(text, 1, 1);
    canvas.Brush().SetStyle(bsClear);
    canvas.SetFont(Font());
    const TTextFormat format = DT_CENTER | DT_VCENTER | DT_SINGLELINE;
    // The highlight copy goes first, one pixel lower right, and the shadow copy over it.
    if (!Enabled()) {
        TRect shifted = text;
        OffsetRect(shifted, 1, 1);
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(Caption(), shifted, format);
        canvas.Font().SetColor(clBtnShadow);
    }
    canvas.DrawText(Caption(), text, format);
    // Focus mark: a dotted rectangle inside the frame.
    if (Focused()) {
        TRect focus = ClientRect();
        InflateRect(focus, -4, -4);
        DrawFocusDots(canvas, focus);
    }
}
