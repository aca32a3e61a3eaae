/*
 * Keeps one application timer in step with the enabled flag, the interval and the handler; the
 * setters store a value and leave stopping and starting to UpdateTimer.
 */
#include "platform/ui/Timer.h"

#include "platform/ui/Application.h"

TTimer::TTimer(TComponent* AOwner) : TComponent(AOwner) {}

TTimer::~TTimer() {
    if (FRunning)
        Application->StopTimer(nullptr, this, 0);
}

void TTimer::SetEnabled(bool value) {
    if (value == FEnabled)
        return;
    FEnabled = value;
    UpdateTimer();
}

void TTimer::SetInterval(unsigned value) {
    if (value == FInterval)
        return;
    FInterval = value;
    UpdateTimer();
}

// There is no equality test here, so assigning a handler restarts a running interval.
void TTimer::SetOnTimer(TNotifyEvent value) {
    FOnTimer = std::move(value);
    UpdateTimer();
}

void TTimer::UpdateTimer() {
    // Stopping first keeps at most one timer registered for this object.
    if (FRunning) {
        Application->StopTimer(nullptr, this, 0);
        FRunning = false;
    }
    if (FEnabled && FInterval != 0 && FOnTimer) {
        Application->StartTimer(nullptr, this, 0, FInterval);
        FRunning = true;
    }
}

void TTimer::Tick() {
    if (FOnTimer)
        FOnTimer(this);
}

void TTimer::DumpKeys(TDumpKeys& keys) const {
    keys.AddBool("enabled", FEnabled);
}
