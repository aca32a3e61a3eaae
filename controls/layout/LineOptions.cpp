#include "controls/layout/LineOptions.h"

#include "platform/ui/Control.h"

void TLineOptions::Changed() {
    if (FOwner)
        FOwner->Invalidate();
}

void TLineOptions::SetLineStyle(TLineStyle value) {
    if (value == FLineStyle)
        return;
    FLineStyle = value;
    Changed();
}

void TLineOptions::SetLinePosition(TLinePosition value) {
    if (value == FLinePosition)
        return;
    FLinePosition = value;
    Changed();
}

void TLineOptions::SetBorderSpace(int value) {
    if (value == FBorderSpace)
        return;
    FBorderSpace = value;
    Changed();
}

void TLineOptions::SetTextLineSpace(int value) {
    if (value == FTextLineSpace)
        return;
    FTextLineSpace = value;
    Changed();
}

void TLineOptions::SetGradientStartColor(TColor value) {
    if (value == FGradientStartColor)
        return;
    FGradientStartColor = value;
    Changed();
}

void TLineOptions::SetGradientEndColor(TColor value) {
    if (value == FGradientEndColor)
        return;
    FGradientEndColor = value;
    Changed();
}

void TLineOptions::Assign(const TPersistent* Source) {
    if (const auto* other = dynamic_cast<const TLineOptions*>(Source)) {
        if (other == this)
            return;
        SetLineStyle(other->FLineStyle);
        SetLinePosition(other->FLinePosition);
        SetBorderSpace(other->FBorderSpace);
        SetTextLineSpace(other->FTextLineSpace);
        SetGradientStartColor(other->FGradientStartColor);
        SetGradientEndColor(other->FGradientEndColor);
        return;
    }
    TPersistent::Assign(Source);
}
