/*
 * Draws a container box with a rounded frame and a caption set into its top edge, and passes its
 * enabled state on to its children. Property setters and mouse events change a field and
 * invalidate; Paint alone turns the fields into pixels, with PlaceCaption working out the
 * caption's position. The drawing order matters there: fill, frame, gap, then text, each covering
 * part of what came before.
 */
#include "controls/layout/OrvModernGroupBox.h"

#include "platform/graphics/Canvas.h"

namespace {

constexpr TColor kShadowColor = 0xFFFFFF;
constexpr TColor kDisabledTextColor = 0x808080;

// Where the caption goes and what it erases of the frame, for one alignment.
struct TCaptionPlace {
    TRect Gap;
    TPoint Text;
    TPoint Shadow;
};

TCaptionPlace PlaceCaption(TAlignment alignment, int width, int textWidth, int textHeight) {
    switch (alignment) {
    case taRightJustify: {
        // With width 200 and textWidth 50, left is 135: the text covers columns 135 to 184 and the
        // gap 135 to 185. The extra column, which the other alignments have too, makes room for
        // the shadow copy drawn one pixel to the right.
        const int left = width - textWidth - 15;
        return {{left, 0, width - 14, textHeight}, {left, 0}, {left + 1, 1}};
    }
    case taCenter: {
        const int left = width / 2 - textWidth / 2;
        return {{left, 0, left + textWidth + 1, textHeight}, {left, 0}, {left + 1, 1}};
    }
    case taLeftJustify:
    default:
        return {{15, 0, textWidth + 16, textHeight}, {15, 0}, {16, 1}};
    }
}

} // namespace

TOrvModernGroupBox::TOrvModernGroupBox(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(ControlStyle() | csAcceptsControls);
    SetDoubleBuffered(true);
}

void TOrvModernGroupBox::SetCornerSize(int value) {
    if (value == FCornerSize)
        return;
    FCornerSize = value;
    Invalidate();
}

void TOrvModernGroupBox::SetHighlight(bool value) {
    if (value == FHighlight)
        return;
    FHighlight = value;
    Invalidate();
}

void TOrvModernGroupBox::SetHighlightColor(TColor value) {
    if (value == FHighlightColor)
        return;
    FHighlightColor = value;
    Invalidate();
}

void TOrvModernGroupBox::SetBorderColor(TColor value) {
    if (value == FBorderColor)
        return;
    FBorderColor = value;
    Invalidate();
}

void TOrvModernGroupBox::SetAlignment(TAlignment value) {
    if (value == FAlignment)
        return;
    FAlignment = value;
    Invalidate();
}

void TOrvModernGroupBox::SetEnabled(bool value) {
    TCustomControl::SetEnabled(value);
    // Runs after the base call and reads Enabled() back, so the children get the state the box
    // really has. A child's own earlier setting is not kept: enabling the box enables it too.
    EnableChildren(Enabled());
    Invalidate();
}

void TOrvModernGroupBox::EnableChildren(bool value) {
    for (int i = 0; i < ControlCount(); ++i)
        Controls(i)->SetEnabled(value);
}

void TOrvModernGroupBox::Loaded() {
    TCustomControl::Loaded();
    // Repeats the disabling for children that were not there yet when Enabled was set. An enabled
    // box leaves its children's own settings alone here.
    if (!Enabled())
        EnableChildren(false);
}

void TOrvModernGroupBox::MouseEntered() {
    TCustomControl::MouseEntered();
    // Set before the event fires, so a handler already reads the new MouseInside.
    FMouseInside = true;
    Invalidate();
    if (OnMouseEnter)
        OnMouseEnter(this);
}

void TOrvModernGroupBox::MouseLeft() {
    TCustomControl::MouseLeft();
    FMouseInside = false;
    Invalidate();
    if (OnMouseLeave)
        OnMouseLeave(this);
}

void TOrvModernGroupBox::Paint() {
    TCanvas& canvas = Canvas();
    const int w = Width();
    const int h = Height();
    const TColor frameColor = Enabled() && FMouseInside && FHighlight ? FHighlightColor : FBorderColor;

    // Background; the solid brush stays selected for the frame and the gap.
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(Color());
    canvas.FillRect({0, 0, w, h});
    canvas.SetFont(Font());
    const int tw = canvas.TextWidth(Caption());
    const int th = canvas.TextHeight(Caption());

    // Rounded frame, its top edge at the caption's mid-height.
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(frameColor);
    canvas.RoundRect(0, th / 2, w, h, FCornerSize, FCornerSize);

    // Gap in the frame behind the caption.
    const TCaptionPlace place = PlaceCaption(FAlignment, w, tw, th);
    canvas.FillRect(place.Gap);

    // Caption, embossed when disabled.
    canvas.Brush().SetStyle(bsClear);
    if (!Enabled()) {
        canvas.Font().SetColor(kShadowColor);
        canvas.TextOut(place.Shadow.X, place.Shadow.Y, Caption());
        canvas.Font().SetColor(kDisabledTextColor);
    }
    canvas.TextOut(place.Text.X, place.Text.Y, Caption());
}
