#pragma once

#include "platform/ui/CustomControl.h"

// A container with a rounded one-pixel frame whose top edge runs through the middle of the caption, the
// caption sitting in a gap of the frame at the left, the right or the centre. Enabling or disabling the
// box does the same to its direct children (not to theirs).
//
// Frame colour:
//   disabled                                   BorderColor
//   enabled, mouse inside and Highlight        HighlightColor
//   otherwise                                  BorderColor
class TOrvModernGroupBox : public TCustomControl {
public:
    explicit TOrvModernGroupBox(TComponent* AOwner);

    int CornerSize() const { return FCornerSize; }
    void SetCornerSize(int value);
    bool Highlight() const { return FHighlight; }
    void SetHighlight(bool value);
    TColor HighlightColor() const { return FHighlightColor; }
    void SetHighlightColor(TColor value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);

    bool MouseInside() const { return FMouseInside; }

    void SetEnabled(bool value) override;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    void Loaded() override;
    void Paint() override;
    void MouseEntered() override;
    void MouseLeft() override;

private:
    void EnableChildren(bool value);

    int FCornerSize = 10;
    bool FHighlight = false;
    TColor FHighlightColor = clGray;
    TColor FBorderColor = clGray;
    TAlignment FAlignment = taLeftJustify;
    bool FMouseInside = false;
};
