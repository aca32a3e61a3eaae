#pragma once

#include "controls/gradient/OrvRBColors.h"
#include "controls/gradient/OrvRBCustomControl.h"
#include "controls/gradient/OrvRBDrawCore.h"
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Picture.h"

#include <memory>

enum TButtonLayout : std::uint8_t { blGlyphLeft, blGlyphRight, blGlyphTop, blGlyphBottom };

// A push button drawn as a gradient with a rounded border, an optional glyph beside the centred caption,
// and fades between its looks. It can be a dialog button (Default, Cancel, ModalResult) and, with a
// GroupIndex above 0, one of a set of toggle buttons among its parent's children of which at most one is
// down.
//
// | state                         | MouseState     | look                                   |
// |-------------------------------|----------------|----------------------------------------|
// | at rest                       | {}             | normal gradient                        |
// | pointer over it               | {Hot}          | hover gradient fades in (10 ticks)     |
// | left button held, over it     | {Hot, Pressed} | pressed gradient fades in (4 ticks)    |
// | left button held, pointer out | {Pressed}      | fades back to normal                   |
// | Down                          | {Hot, Pressed} | pressed, also when the pointer leaves  |
//
// A focused button shows a dotted rectangle inside its border.
class TOrvRBButton : public TOrvRBCustomControl {
public:
    explicit TOrvRBButton(TComponent* AOwner);
    ~TOrvRBButton() override;

    TModalResult ModalResult() const { return FModalResult; }
    void SetModalResult(TModalResult value) { FModalResult = value; }
    TPicture& Glyph() { return FGlyph; }
    const TPicture& Glyph() const { return FGlyph; }
    // Copies value's content (nothing when it is the button's own picture) and repaints.
    void SetGlyph(const TPicture& value);
    int Spacing() const { return FSpacing; }
    // Values below 0 are stored as 0.
    void SetSpacing(int value);
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    TOrvRBControlColors& Colors() { return FColors; }
    const TOrvRBControlColors& Colors() const { return FColors; }
    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    bool Default() const { return FDefault; }
    void SetDefault(bool value);
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool GradientBorder() const { return FGradientBorder; }
    void SetGradientBorder(bool value) { FGradientBorder = value; }
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value) { FGroupIndex = value; }
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value) { FAllowAllUp = value; }
    bool Down() const { return FDown; }
    // Only grouped buttons go down; a down button comes up only when CanRelease allows.
    void SetDown(bool value);
    TGradientType GradientType() const { return FGradientType; }
    void SetGradientType(TGradientType value);

    // Whether this down button may come up: with AllowAllUp, or when another button of the group is down.
    bool CanRelease() const;
    // Raises every other button of the group among the parent's children.
    void ReleaseGroup();

    // Sets the form's modal result, toggles a grouped button, then raises OnClick.
    void Click() override;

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

    // Composes the current look into frame (sized to the button); Paint copies it to the surface.
    void ComposeFrame(TBitmap& frame);

protected:
    void Paint() override;
    void BuildImages() override;
    void MouseEntered() override;
    void MouseLeft() override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;
    bool DialogKey(std::uint16_t Key, TShiftState Shift) override;
    void Resize() override;

private:
    TModalResult FModalResult = mrNone;
    TPicture FGlyph;
    int FSpacing = 2;
    TButtonLayout FLayout = blGlyphLeft;
    TOrvRBControlColors FColors{this};
    bool FHotTrack = false;
    bool FDefault = false;
    bool FCancel = false;
    bool FGradientBorder = true;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FDown = false;
    TGradientType FGradientType = gtVertical;
    TBitmap FDefaultImage{75, 25};
    TBitmap FOverImage{75, 25};
    TBitmap FClickedImage{75, 25};
    TBitmap FFrame;
};
