#include "controls/layout/HeaderCaptions.h"

#include "platform/ui/Control.h"

THeaderCaptions::THeaderCaptions(TControl* AOwner) : FOwner(AOwner) {
    FMainFont.OnChange = [this] { Changed(); };
    FSubFont.OnChange = [this] { Changed(); };
}

void THeaderCaptions::Changed() {
    if (FOwner)
        FOwner->Invalidate();
}

void THeaderCaptions::SetMainCaption(const std::string& value) {
    if (value == FMainCaption)
        return;
    FMainCaption = value;
    Changed();
}

void THeaderCaptions::SetSubCaption(const std::string& value) {
    if (value == FSubCaption)
        return;
    FSubCaption = value;
    Changed();
}

void THeaderCaptions::SetMainFont(const TFont& value) {
    if (&value != &FMainFont)
        FMainFont.Assign(value);
}

void THeaderCaptions::SetSubFont(const TFont& value) {
    if (&value != &FSubFont)
        FSubFont.Assign(value);
}

void THeaderCaptions::SetSubCaptionBorderSpace(int value) {
    if (value == FSubCaptionBorderSpace)
        return;
    FSubCaptionBorderSpace = value;
    Changed();
}

void THeaderCaptions::Assign(const TPersistent* Source) {
    if (const auto* other = dynamic_cast<const THeaderCaptions*>(Source)) {
        if (other == this)
            return;
        SetMainCaption(other->FMainCaption);
        SetSubCaption(other->FSubCaption);
        SetMainFont(other->FMainFont);
        SetSubFont(other->FSubFont);
        SetSubCaptionBorderSpace(other->FSubCaptionBorderSpace);
        return;
    }
    TPersistent::Assign(Source);
}
