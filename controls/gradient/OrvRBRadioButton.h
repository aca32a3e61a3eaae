#pragma once

#include "controls/gradient/OrvRBColors.h"
#include "controls/gradient/OrvRBCustomControl.h"
#include "controls/gradient/OrvRBDrawCore.h"
#include "platform/graphics/Bitmap.h"

#include <vector>

enum TRadioSize : std::uint8_t { rsSmall, rsMedium, rsLarge };

// A radio button: a small gradient disc with a smooth ring, a coloured check dot when checked, the caption
// to its right and optional straight lines along its edges. All radio buttons of this class directly
// inside one container form one group: checking one unchecks the others.
//
// | state                         | MouseState     | look                                |
// |-------------------------------|----------------|-------------------------------------|
// | at rest                       | {}             | normal disc                         |
// | pointer over it               | {Hot}          | hover disc fades in                 |
// | left button held, over it     | {Hot, Pressed} | pressed disc fades in over hover    |
// | pointer leaves                | {}             | back to normal; the press is lost   |
//
// A release after a press that never left the control checks it. From the keyboard, Space checks the
// focused radio button and the arrow keys move focus and check to the previous or next enabled radio
// button of the group. A focused radio button shows a dotted rectangle around its caption (around its
// disc when it has none).
class TOrvRBRadioButton : public TOrvRBCustomControl {
public:
    explicit TOrvRBRadioButton(TComponent* AOwner);
    ~TOrvRBRadioButton() override;

    OrvRB::TBorderLines BorderLines() const { return FBorderLines; }
    void SetBorderLines(OrvRB::TBorderLines value);
    TColor BorderLinesColor() const { return FBorderLinesColor; }
    void SetBorderLinesColor(TColor value);
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    TOrvRBControlColors& Colors() { return FColors; }
    const TOrvRBControlColors& Colors() const { return FColors; }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value);
    bool Checked() const { return FChecked; }
    // Checking unchecks the group's other radio buttons first (their OnStateChange comes before this
    // one's); setting the current value does nothing.
    void SetChecked(bool value);
    TColor CheckColor() const { return FCheckColor; }
    void SetCheckColor(TColor value);
    TRadioSize RadioType() const { return FRadioType; }
    void SetRadioType(TRadioSize value);

    int CircleSize() const { return FCircleSize; }
    int DotOffset() const { return FDotOffset; }
    // Where the disc lies in the control.
    TRect CircleRect() const;

    bool WantsKey(std::uint16_t Key) const override;
    // The radio buttons of one parent are one Tab stop, as a group of choices is: the checked one,
    // while it can take the focus; the arrows move inside.
    bool StopsTab() const override;
    void DumpKeys(TDumpKeys& keys) const override;

    // The state images, brought up to date first.
    const TBitmap& DefaultImage() {
        EnsureImages();
        return FDefaultImage;
    }
    const TBitmap& OverImage() {
        EnsureImages();
        return FOverImage;
    }
    const TBitmap& ClickedImage() {
        EnsureImages();
        return FClickedImage;
    }

    // Composes the current look into frame (sized to the control); pixels of the control's Color are
    // the ones Paint leaves out.
    void ComposeFrame(TBitmap& frame);

    TNotifyEvent OnStateChange;

protected:
    void Paint() override;
    void BuildImages() override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    void Resize() override;
    // The state images hold the Color outside the disc.
    void ColorChanged() override;

private:
    void UncheckSiblings();
    // The ring in the border colour, drawn four times larger and box-filtered back down.
    void DrawCircleBorder(TBitmap& image);
    // The check dot tinted for the current state, made once per tint.
    const TBitmap& Dot();
    // The group's radio button focus moves to from the keyboard, nullptr when none can take it.
    TOrvRBRadioButton* Neighbour(bool forward) const;
    // This button's group (the radio buttons of its parent) in tab order.
    std::vector<TOrvRBRadioButton*> Group() const;

    OrvRB::TBorderLines FBorderLines = 0;
    TColor FBorderLinesColor = clGray;
    bool FHotTrack = false;
    TOrvRBControlColors FColors{this};
    int FSpacing = 3;
    bool FChecked = false;
    TColor FCheckColor = clGreen;
    TRadioSize FRadioType = rsMedium;
    int FCircleSize = 13;
    int FDotOffset = 3;
    TBitmap FDefaultImage{13, 13};
    TBitmap FOverImage{13, 13};
    TBitmap FClickedImage{13, 13};
    TBitmap FFrame;
    TBitmap FDot;
    TColor FDotTint = clNone;
};
