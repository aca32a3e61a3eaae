#include "controls/gradient/OrvRBStyleManager.h"

#include "controls/gradient/OrvRBCustomControl.h"

#include <algorithm>

TOrvRBStyleManager::TOrvRBStyleManager(TComponent* AOwner)
    : TComponent(AOwner), FColors(std::make_unique<TOrvRBControlColors>(nullptr)),
      FSplitterColors(std::make_unique<TOrvRBSplitterColors>(nullptr)) {}

TOrvRBStyleManager::~TOrvRBStyleManager() {
    FDestroying = true;
}

void TOrvRBStyleManager::Destroying() {
    FDestroying = true;
    TComponent::Destroying();
}

void TOrvRBStyleManager::SetHotTrack(bool value) {
    FHotTrack = value;
}
void TOrvRBStyleManager::SetGradientBorder(bool value) {
    FGradientBorder = value;
}
void TOrvRBStyleManager::SetTextShadow(bool value) {
    FTextShadow = value;
}
void TOrvRBStyleManager::SetCheckColor(TColor value) {
    FCheckColor = value;
}
void TOrvRBStyleManager::SetFadeSpeed(TFadeSpeed value) {
    FFadeSpeed = value;
}
void TOrvRBStyleManager::SetPanelColor(TColor value) {
    FPanelColor = value;
}
void TOrvRBStyleManager::SetBorderColor(TColor value) {
    FBorderColor = value;
}

void TOrvRBStyleManager::SetFont(const TFont& value) {
    if (&value != &FFont)
        FFont.Assign(value);
}

void TOrvRBStyleManager::RegisterControl(TOrvRBCustomControl* control) {
    if (control && std::find(FControls.begin(), FControls.end(), control) == FControls.end())
        FControls.push_back(control);
}

void TOrvRBStyleManager::UnregisterControl(TOrvRBCustomControl* control) {
    if (FDestroying || IsDestroying())
        return;
    FControls.erase(std::remove(FControls.begin(), FControls.end(), control), FControls.end());
}

void TOrvRBStyleManager::Notification(TComponent* AComponent, TOperation Operation) {
    // Compared by address only: the control may already be half destroyed.
    if (Operation == opRemove && !FDestroying)
        FControls.erase(std::remove(FControls.begin(), FControls.end(), AComponent), FControls.end());
    TComponent::Notification(AComponent, Operation);
}

void TOrvRBStyleManager::AssignTo(TPersistent* Dest) const {
    auto* dest = dynamic_cast<TOrvRBStyleManager*>(Dest);
    if (!dest) {
        TComponent::AssignTo(Dest);
        return;
    }
    dest->Colors().Assign(FColors.get());
    dest->SplitterColors().Assign(FSplitterColors.get());
    dest->SetHotTrack(FHotTrack);
    dest->SetGradientBorder(FGradientBorder);
    dest->SetCheckColor(FCheckColor);
    dest->SetFont(FFont);
    dest->SetFadeSpeed(FFadeSpeed);
    dest->SetPanelColor(FPanelColor);
    dest->SetBorderColor(FBorderColor);
    dest->SetTextShadow(FTextShadow);
}
