#include "controls/layout/HeaderImage.h"

#include "platform/ui/Control.h"

THeaderImage::THeaderImage(TControl* AOwner) : FOwner(AOwner) {
    FBkgImage.OnChange = [this] { Changed(); };
    FGlyph.OnChange = [this] { Changed(); };
}

void THeaderImage::Changed() {
    if (FOwner)
        FOwner->Invalidate();
}

void THeaderImage::SetBkgImage(const TPicture& value) {
    if (&value == &FBkgImage)
        return;
    FBkgImage.Assign(value);
    Changed();
}

void THeaderImage::SetGlyph(const TPicture& value) {
    if (&value == &FGlyph)
        return;
    FGlyph.Assign(value);
    Changed();
}

void THeaderImage::SetGlyphLeftSpace(int value) {
    if (value == FGlyphLeftSpace)
        return;
    FGlyphLeftSpace = value;
    Changed();
}

void THeaderImage::SetGradientColor(TColor value) {
    if (value == FGradientColor)
        return;
    FGradientColor = value;
    Changed();
}

void THeaderImage::SetGradientSize(int value) {
    if (value == FGradientSize)
        return;
    FGradientSize = value;
    Changed();
}

void THeaderImage::SetHeaderStyle(THeaderStyle value) {
    if (value == FHeaderStyle)
        return;
    FHeaderStyle = value;
    Changed();
}

void THeaderImage::Assign(const TPersistent* Source) {
    if (const auto* other = dynamic_cast<const THeaderImage*>(Source)) {
        if (other == this)
            return;
        SetBkgImage(other->FBkgImage);
        SetGlyph(other->FGlyph);
        SetGlyphLeftSpace(other->FGlyphLeftSpace);
        SetGradientColor(other->FGradientColor);
        SetGradientSize(other->FGradientSize);
        SetHeaderStyle(other->FHeaderStyle);
        return;
    }
    TPersistent::Assign(Source);
}
