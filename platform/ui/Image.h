#pragma once

#include "platform/graphics/Picture.h"
#include "platform/ui/GraphicControl.h"

// Shows a picture: at its own size from the top-left corner, centred, or stretched to the control
// (proportionally with Proportional). A transparent bitmap leaves out its transparent colour. A disabled
// image shows its picture greyed, as an image list draws a disabled image.
class TImage : public TGraphicControl {
public:
    explicit TImage(TComponent* AOwner);

    TPicture& Picture() { return FPicture; }
    const TPicture& Picture() const { return FPicture; }
    void SetPicture(const TPicture& value) { FPicture.Assign(value); }
    bool Center() const { return FCenter; }
    void SetCenter(bool value);
    bool Stretch() const { return FStretch; }
    void SetStretch(bool value);
    bool Proportional() const { return FProportional; }
    void SetProportional(bool value);
    // Makes a bitmap picture leave out its transparent colour.
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value);

protected:
    void Paint() override;
    bool HasCaption() const override { return false; }

private:
    TRect DestRect() const;

    TPicture FPicture;
    bool FCenter = false;
    bool FStretch = false;
    bool FProportional = false;
    bool FTransparent = false;
};
