#pragma once

#include "platform/ui/Backend.h"

// No display: windows exist only as forms, frames stay in memory, and the clock moves only when the
// loop waits, so timer ticks come in exact interval order whatever the machine's speed.
class THeadlessBackend : public TBackend {
public:
    const char* Name() const override { return "headless"; }
    bool IsHeadless() const override { return true; }

    void ShowWindow(TForm*) override {}
    void HideWindow(TForm*) override {}
    void DestroyWindow(TForm*) override {}
    void SetWindowCaption(TForm*, const std::string&) override {}
    void RaiseWindow(TForm*, bool) override {}
    void Present(TForm*, const TBitmap&, const std::vector<TRect>&) override {}

    void PumpEvents() override {}
    void WaitEvents(std::int64_t timeoutMs) override;
    std::int64_t NowMs() override { return FClock; }

    // A screen of a common size of the era, so that centred forms land where they would.
    TRect ScreenRect() override { return {0, 0, 1280, 1024}; }

private:
    std::int64_t FClock = 0;
};
