/*
 * Draws a caption inside the label's rectangle, with alignment, wrapping and vertical layout. A
 * changed appearance property, caption or font only calls Invalidate, so drawing waits for Paint.
 * Paint fills the background unless transparent, then runs DoDrawText once, or twice when the
 * layout needs the text height first.
 */
#include "platform/ui/CustomLabel.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/WinControl.h"

TCustomLabel::TCustomLabel(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csOpaque | csReplicatable);
    SetBounds(0, 0, 65, 17);
}

void TCustomLabel::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TCustomLabel::SetLayout(TTextLayout value) {
    if (value == FLayout)
        return;
    FLayout = value;
    Invalidate();
}

void TCustomLabel::SetWordWrap(bool value) {
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    Invalidate();
}

void TCustomLabel::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    // csOpaque must follow FTransparent, because Paint covers the whole rectangle only while it
    // fills the background.
    if (value)
        SetControlStyle(ControlStyle() & ~csOpaque);
    else
        SetControlStyle(ControlStyle() | csOpaque);
    Invalidate();
}

void TCustomLabel::SetShowAccelChar(bool value) {
    if (value == FShowAccelChar)
        return;
    FShowAccelChar = value;
    Invalidate();
}

void TCustomLabel::SetFocusControl(TWinControl* value) {
    if (value == FFocusControl)
        return;
    // The label does not own this control. It registers for its removal so that Notification can
    // clear the pointer before it dangles.
    if (FFocusControl)
        RemoveFreeNotification(FFocusControl);
    FFocusControl = value;
    if (value)
        FreeNotification(value);
}

void TCustomLabel::Notification(TComponent* AComponent, TOperation Operation) {
    TGraphicControl::Notification(AComponent, Operation);
    if (Operation == opRemove && AComponent == FFocusControl)
        FFocusControl = nullptr;
}

void TCustomLabel::DoDrawText(TRect& r, TTextFormat flags) {
    std::string text = Caption();
    // An empty caption still measures one line high.
    if ((flags & DT_CALCRECT) && (text.empty() || (FShowAccelChar && text == "&")))
        text += ' ';
    if (!FShowAccelChar)
        flags |= DT_NOPREFIX;
    TCanvas& canvas = Canvas();
    // Set on each call, since a disabled measuring pass leaves the shadow colour in the canvas
    // font.
    canvas.SetFont(Font());
    // When measuring, the first call resizes only the shifted copy; the second one sets r.
    if (!Enabled()) {
        // Embossed: a highlight copy one pixel down and right, the shadow colour on top.
        TRect shifted = r;
        OffsetRect(shifted, 1, 1);
        canvas.Font().SetColor(clBtnHighlight);
        canvas.DrawText(text, shifted, flags);
        canvas.Font().SetColor(clBtnShadow);
        canvas.DrawText(text, r, flags);
        return;
    }
    canvas.DrawText(text, r, flags);
}

void TCustomLabel::Paint() {
    TCanvas& canvas = Canvas();
    TRect r = ClientRect();
    // Background, unless the parent's painting is to show through.
    if (!FTransparent) {
        canvas.Brush().SetStyle(bsSolid);
        canvas.Brush().SetColor(Color());
        canvas.FillRect(r);
    }
    canvas.Brush().SetStyle(bsClear);
    // Indexed by TAlignment, so the order must match that enum.
    static constexpr TTextFormat alignments[] = {DT_LEFT, DT_RIGHT, DT_CENTER};
    TTextFormat flags = DT_EXPANDTABS | (FWordWrap ? DT_WORDBREAK : 0) | alignments[FAlignment];
    // Vertical layout: measure the text first, then move it down.
    if (FLayout != tlTop) {
        TRect measured = r;
        DoDrawText(measured, flags | DT_CALCRECT);
        int free = r.Height() - measured.Height();
        // In a label 17 high with text 13 high, free is 4: tlBottom moves the top down by 4,
        // tlCenter by 2. Taller text makes free negative and moves the top up.
        r.Top += FLayout == tlBottom ? free : free / 2;
    }
    DoDrawText(r, flags);
}

void TCustomLabel::MouseEntered() {
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TCustomLabel::MouseLeft() {
    if (OnMouseLeave)
        OnMouseLeave(this);
}

// The bounds stay as they are; a new caption is redrawn within them.
void TCustomLabel::TextChanged() {
    Invalidate();
}

void TCustomLabel::FontChanged() {
    Invalidate();
}
