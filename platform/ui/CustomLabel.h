#pragma once

#include "platform/graphics/TextFormat.h"
#include "platform/ui/GraphicControl.h"

class TWinControl;

// A windowless text control. Transparent leaves the parent's painting visible below the text; otherwise
// the label fills its rectangle with Color first. It follows the parent's colour by default. There is no
// automatic sizing: the label keeps the size it is given.
class TCustomLabel : public TGraphicControl {
public:
    explicit TCustomLabel(TComponent* AOwner);

    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TTextLayout Layout() const { return FLayout; }
    void SetLayout(TTextLayout value);
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);
    // With ShowAccelChar (default) '&' marks an accelerator and "&&" draws one '&'.
    bool ShowAccelChar() const { return FShowAccelChar; }
    void SetShowAccelChar(bool value);
    // The control an accelerator of this label would focus.
    TWinControl* FocusControl() const { return FFocusControl; }
    void SetFocusControl(TWinControl* value);

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Paint() override;
    // Draws the caption into r with the given DT_ flags (layout, wrap and prefix flags added); a disabled
    // label draws it embossed. With DT_CALCRECT only measures.
    virtual void DoDrawText(TRect& r, TTextFormat flags);
    void MouseEntered() override;
    void MouseLeft() override;
    void TextChanged() override;
    void FontChanged() override;
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    TAlignment FAlignment = taLeftJustify;
    TTextLayout FLayout = tlTop;
    bool FWordWrap = false;
    bool FTransparent = false;
    bool FShowAccelChar = true;
    TWinControl* FFocusControl = nullptr;
};
