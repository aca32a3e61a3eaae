#pragma once

#include "platform/ui/CustomControl.h"

// A classic push button.
//
// | state           | look                                    |
// |-----------------|-----------------------------------------|
// | at rest         | raised 3D frame, caption centred        |
// | default/focused | one-pixel black outline around the frame |
// | pressed inside  | sunken frame, caption one pixel lower right |
// | pressed, outside| raised again until the pointer returns  |
// | focused         | dotted focus rectangle inside           |
// | disabled        | embossed grey caption                   |
//
// Click sets the parent form's ModalResult to the button's ModalResult when that is not mrNone. Enter
// clicks the focused button, or the Default button while no other button has the focus; Escape clicks
// the Cancel button (both without modifier keys); Space clicks a focused button when it is released.
class TButton : public TCustomControl {
public:
    explicit TButton(TComponent* AOwner);

    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }

    void Click() override;

protected:
    void Paint() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseEntered() override;
    void MouseLeft() override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void KeyUp(std::uint16_t& Key, TShiftState Shift) override;
    bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
    void FocusChanged(TWinControl* Focused) override;
    void TextChanged() override;
    void EnabledChanged() override;

private:
    bool FDefault = false;
    bool FCancel = false;
    TModalResult FModalResult = mrNone;
    bool FPressed = false; // left button went down on it
    bool FInside = false;  // pointer over it
    bool FSpaceDown = false;
    bool FActive = false; // draws the default outline: focused, or Default with no other button focused
};
