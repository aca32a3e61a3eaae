#pragma once

#include "platform/ui/Component.h"

// A non-visual component that raises OnTimer every Interval milliseconds while Enabled. The ticks are
// messages of the one queue. It runs only with a non-zero Interval and an assigned OnTimer; changing
// Interval or Enabled restarts the interval.
class TTimer : public TComponent {
public:
    explicit TTimer(TComponent* AOwner);
    ~TTimer() override;

    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    unsigned Interval() const { return FInterval; }
    void SetInterval(unsigned value);
    const TNotifyEvent& OnTimer() const { return FOnTimer; }
    void SetOnTimer(TNotifyEvent value);

    // Called by the message loop for each tick.
    void Tick();

    void DumpKeys(TDumpKeys& keys) const override;

private:
    void UpdateTimer();

    bool FEnabled = true;
    unsigned FInterval = 1000;
    TNotifyEvent FOnTimer;
    bool FRunning = false;
};
