#pragma once

#include "controls/gradient/OrvRBColors.h"
#include "controls/gradient/OrvRBTypes.h"
#include "platform/graphics/Font.h"
#include "platform/ui/Component.h"

#include <memory>
#include <vector>

class TOrvRBCustomControl;

// A non-visual component that holds one style description for the gradient controls and the list of
// controls linked to it. The controls take their look from their own properties, not from the manager;
// the list records registration only and holds no ownership.
class TOrvRBStyleManager : public TComponent {
public:
    explicit TOrvRBStyleManager(TComponent* AOwner);
    ~TOrvRBStyleManager() override;

    TOrvRBControlColors& Colors() { return *FColors; }
    const TOrvRBControlColors& Colors() const { return *FColors; }
    TOrvRBSplitterColors& SplitterColors() { return *FSplitterColors; }
    const TOrvRBSplitterColors& SplitterColors() const { return *FSplitterColors; }

    bool HotTrack() const { return FHotTrack; }
    void SetHotTrack(bool value);
    bool GradientBorder() const { return FGradientBorder; }
    void SetGradientBorder(bool value);
    bool TextShadow() const { return FTextShadow; }
    void SetTextShadow(bool value);
    TColor CheckColor() const { return FCheckColor; }
    void SetCheckColor(TColor value);
    TFadeSpeed FadeSpeed() const { return FFadeSpeed; }
    void SetFadeSpeed(TFadeSpeed value);
    TColor PanelColor() const { return FPanelColor; }
    void SetPanelColor(TColor value);
    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TFont& Font() { return FFont; }
    const TFont& Font() const { return FFont; }
    // Copies the attributes of value (nothing when it is this manager's own font).
    void SetFont(const TFont& value);

    void RegisterControl(TOrvRBCustomControl* control);
    // Does nothing while this manager is being destroyed.
    void UnregisterControl(TOrvRBCustomControl* control);
    const std::vector<TOrvRBCustomControl*>& RegisteredControls() const { return FControls; }

protected:
    // To another style manager: both colour sets, then every setting through its setters.
    void AssignTo(TPersistent* Dest) const override;
    // A registered control that goes away leaves the list.
    void Notification(TComponent* AComponent, TOperation Operation) override;
    void Destroying() override;

private:
    std::vector<TOrvRBCustomControl*> FControls;
    std::unique_ptr<TOrvRBControlColors> FColors;
    std::unique_ptr<TOrvRBSplitterColors> FSplitterColors;
    bool FHotTrack = false;
    bool FGradientBorder = true;
    bool FTextShadow = true;
    TColor FCheckColor = clGreen;
    TFadeSpeed FFadeSpeed = fsMedium;
    TColor FPanelColor = 0xE3DFDF;
    TColor FBorderColor = clGray;
    TFont FFont;
    bool FDestroying = false;
};
