#include "controls/gradient/OrvRBCustomControl.h"

#include "controls/gradient/OrvRBStyleManager.h"

TOrvRBCustomControl::TOrvRBCustomControl(TComponent* AOwner) : TCustomControl(AOwner) {
    // Two fast clicks are two clicks: a double click would swallow the second press.
    SetControlStyle((ControlStyle() | csOpaque | csReplicatable) & ~csDoubleClicks);
    SetDoubleBuffered(true);
    SetTabStop(true);
}

TOrvRBCustomControl::~TOrvRBCustomControl() {
    if (FStyleManager)
        FStyleManager->UnregisterControl(this);
}

void TOrvRBCustomControl::SetTextShadow(bool value) {
    if (FTextShadow == value)
        return;
    FTextShadow = value;
    Invalidate();
}

void TOrvRBCustomControl::SetShowCaption(bool value) {
    if (FShowCaption == value)
        return;
    FShowCaption = value;
    Invalidate();
}

void TOrvRBCustomControl::SetStyleManager(TOrvRBStyleManager* value) {
    if (FStyleManager == value)
        return;
    if (FStyleManager) {
        FStyleManager->UnregisterControl(this);
        RemoveFreeNotification(FStyleManager);
    }
    FStyleManager = value;
    if (FStyleManager) {
        FStyleManager->RegisterControl(this);
        // A manager of another owner would send no removal notice otherwise.
        FreeNotification(FStyleManager);
    }
}

void TOrvRBCustomControl::Notification(TComponent* AComponent, TOperation Operation) {
    if (Operation == opRemove && AComponent) {
        if (AComponent == FStyleManager) {
            // Going away: nothing to tell it.
            RemoveFreeNotification(FStyleManager);
            FStyleManager = nullptr;
        } else if (FStyleManager && dynamic_cast<TOrvRBStyleManager*>(AComponent)) {
            SetStyleManager(nullptr);
        }
    }
    TCustomControl::Notification(AComponent, Operation);
}

void TOrvRBCustomControl::WndProc(TMessage& Message) {
    if (Message.Msg == WM_TIMER && FFadeStep) {
        // A failing step must not take the message loop down; the next tick tries again.
        try {
            (this->*FFadeStep)();
        } catch (...) {
        }
    }
    TCustomControl::WndProc(Message);
}

void TOrvRBCustomControl::UpdateImages() {
    FImagesStale = true;
    Invalidate();
}

void TOrvRBCustomControl::StartFade() {
    KillTimer(FADE_TIMER_ID);
    SetTimer(FADE_TIMER_ID, FadeIntervals[FFadeSpeed]);
    FFading = true;
}

void TOrvRBCustomControl::StopFade() {
    KillTimer(FADE_TIMER_ID);
    FFading = false;
}

void TOrvRBCustomControl::FadeInStep() {
    if ((FMouseState & (msHot | msPressed)) == (msHot | msPressed)) {
        if (FPressLevel >= 100) {
            FPressLevel = 100;
            Invalidate();
            StopFade();
            return;
        }
        FPressLevel += 25;
        Invalidate();
        return;
    }
    if (FPressLevel > 0)
        FPressLevel -= 25;
    if (FHoverLevel >= 100)
        FHoverLevel = 100;
    else
        FHoverLevel += 10;
    Invalidate();
    if (FPressLevel <= 0 && FHoverLevel >= 100)
        StopFade();
}

void TOrvRBCustomControl::FadeOutStep() {
    if (FPressLevel > 0)
        FPressLevel -= 25;
    // While a press fades out the hover level keeps falling, below 0 if need be; a fade-in that starts
    // meanwhile climbs back from there.
    if (FHoverLevel > 0 || FPressLevel > 0) {
        FHoverLevel -= 10;
    } else {
        FHoverLevel = 0;
        FPressLevel = 0;
        StopFade();
    }
    Invalidate();
}

void TOrvRBCustomControl::MouseEntered() {
    if (OnMouseEnter)
        OnMouseEnter(this);
    TCustomControl::MouseEntered();
}

void TOrvRBCustomControl::MouseLeft() {
    if (OnMouseLeave)
        OnMouseLeave(this);
    TCustomControl::MouseLeft();
}

void TOrvRBCustomControl::EnabledChanged() {
    Invalidate();
    TCustomControl::EnabledChanged();
}

void TOrvRBCustomControl::FocusChanged(TWinControl* Focused) {
    Invalidate();
    TCustomControl::FocusChanged(Focused);
}

void TOrvRBCustomControl::TextChanged() {
    Invalidate();
    TCustomControl::TextChanged();
}

bool TOrvRBCustomControl::PrepareFrame(TBitmap& frame) const {
    const int w = Width();
    const int h = Height();
    if (frame.Width() != w || frame.Height() != h || frame.PixelFormat() != pf24bit) {
        frame.SetPixelFormat(pf24bit);
        frame.SetSize(w, h);
    }
    return w > 0 && h > 0;
}
