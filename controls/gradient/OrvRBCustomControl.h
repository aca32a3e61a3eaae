#pragma once

#include "controls/gradient/OrvRBTypes.h"
#include "platform/graphics/Bitmap.h"
#include "platform/ui/CustomControl.h"

class TOrvRBStyleManager;

// The base of the gradient controls. A derived control pre-renders one state image per look (normal,
// hover, pressed) in UpdateImages and, on every paint, mixes them by two percentages that a window timer
// moves step by step:
//
// | level      | moves per tick | meaning                                       |
// |------------|----------------|-----------------------------------------------|
// | HoverLevel | 10             | per cent of the hover image over the normal   |
// | PressLevel | 25             | per cent of the pressed image mixed in        |
//
// A level of 0 or below mixes nothing in, one above 100 counts as 100. The derived control chooses the
// step the timer runs (FadeInStep towards hover or pressed, FadeOutStep back to normal) on every mouse or
// state change and calls StartFade; the timer stops itself when the look it moves towards is reached.
class TOrvRBCustomControl : public TCustomControl {
public:
    static constexpr unsigned FADE_TIMER_ID = 1;

    explicit TOrvRBCustomControl(TComponent* AOwner);
    ~TOrvRBCustomControl() override;

    bool TextShadow() const { return FTextShadow; }
    void SetTextShadow(bool value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    TFadeSpeed FadeSpeed() const { return FFadeSpeed; }
    // Takes effect at the next StartFade.
    void SetFadeSpeed(TFadeSpeed value) { FFadeSpeed = value; }

    // The manager this control is registered with; setting one registers, nullptr unregisters.
    TOrvRBStyleManager* StyleManager() const { return FStyleManager; }
    void SetStyleManager(TOrvRBStyleManager* value);

    int HoverLevel() const { return FHoverLevel; }
    int PressLevel() const { return FPressLevel; }
    TOrvRBMouseState MouseState() const { return FMouseState; }
    // Whether the fade timer is running.
    bool Fading() const { return FFading; }

    // Asks for the state images at the current size and colours, then repaints. They are rendered when
    // next painted or read, so a control on a page not shown yet costs nothing at start-up, and several
    // changes in a row render once.
    virtual void UpdateImages();

    void WndProc(TMessage& Message) override;

    TNotifyEvent OnMouseEnter;
    TNotifyEvent OnMouseLeave;

protected:
    using TFadeStep = void (TOrvRBCustomControl::*)();

    // Makes frame a 24-bit bitmap of the control's size; false when the control has no area to paint.
    bool PrepareFrame(TBitmap& frame) const;
    // Renders the state images; EnsureImages calls it when they are out of date.
    virtual void BuildImages() = 0;
    // Brings the state images up to date before they are drawn or read.
    void EnsureImages() {
        if (!FImagesStale)
            return;
        FImagesStale = false;
        BuildImages();
    }

    // One timer step towards the normal look.
    virtual void FadeOutStep();
    // One timer step towards the pressed look (pressed and hot) or the hover look.
    virtual void FadeInStep();
    // Raise OnMouseEnter / OnMouseLeave.
    void MouseEntered() override;
    void MouseLeft() override;
    void EnabledChanged() override;
    void FocusChanged(TWinControl* Focused) override;
    void TextChanged() override;
    // A removed style manager, any one, unlinks this control.
    void Notification(TComponent* AComponent, TOperation Operation) override;

    // Restarts the fade timer with the interval of FadeSpeed; set FFadeStep first.
    void StartFade();
    void StopFade();

    int FHoverLevel = 0;
    int FPressLevel = 0;
    TOrvRBMouseState FMouseState = 0;
    TFadeStep FFadeStep = nullptr;

private:
    bool FTextShadow = true;
    bool FShowCaption = true;
    TFadeSpeed FFadeSpeed = fsMedium;
    TOrvRBStyleManager* FStyleManager = nullptr;
    bool FFading = false;
    bool FImagesStale = true;
};
