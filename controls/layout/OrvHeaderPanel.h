#pragma once

#include "controls/layout/HeaderCaptions.h"
#include "controls/layout/HeaderImage.h"
#include "platform/ui/CustomControl.h"

// The title strip of a wizard page: a title, an optional indented second line, an optional glyph at the
// right and, at the right end, a picture or a fade, inside a one-pixel border. It may hold children.
class TOrvHeaderPanel : public TCustomControl {
public:
    explicit TOrvHeaderPanel(TComponent* AOwner);

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    THeaderCaptions& HeaderCaptions() { return FHeaderCaptions; }
    const THeaderCaptions& HeaderCaptions() const { return FHeaderCaptions; }
    void SetHeaderCaptions(const THeaderCaptions* value);
    THeaderImage& HeaderImage() { return FHeaderImage; }
    const THeaderImage& HeaderImage() const { return FHeaderImage; }
    void SetHeaderImage(const THeaderImage* value);

    // Draws the whole panel on canvas in the panel's own coordinates; Paint runs it on the control's
    // canvas. The fill covers the canvas's clip rectangle.
    void PaintTo(TCanvas& canvas);

    // `dump` shows the main caption as caption and the sub caption as subcaption.
    void DumpKeys(TDumpKeys& keys) const override;

protected:
    void Paint() override;
    void Resize() override;
    bool HasCaption() const override { return false; }

private:
    TColor FBorderColor = clGray;
    THeaderCaptions FHeaderCaptions;
    THeaderImage FHeaderImage;
};
