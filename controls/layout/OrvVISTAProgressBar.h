#pragma once

#include "controls/layout/OrvVISTABarPainter.h"
#include "platform/ui/CustomControl.h"

#include <cstdint>
#include <string>

class TTimer;

// A glossy Vista-style progress bar: a glass track with a glass fill up to Position, or, in psMarquee
// style, a soft-edged block that slides across on a timer. The whole bar is rendered off screen and
// copied in one step.
//
// Marquee: while the style is psMarquee the timer ticks every MarqueeSpeed milliseconds (0 never ticks);
// each tick advances the step counter 1, 2, ..., MarqueeSize + 100 and then back to 1, moving the block's
// right edge one percent of the width. Leaving the style stops the timer and keeps the counter.
class TOrvVISTAProgressBar : public TCustomControl {
public:
    explicit TOrvVISTAProgressBar(TComponent* AOwner);
    ~TOrvVISTAProgressBar() override;

    TProgressStyle ProgressStyle() const { return FLook.Style; }
    void SetProgressStyle(TProgressStyle value);
    // Block width in percent of the control width.
    std::uint8_t MarqueeSize() const { return std::uint8_t(FLook.MarqueeSize); }
    void SetMarqueeSize(std::uint8_t value);
    // Width of each soft edge in percent of the block width.
    std::uint8_t MarqueeFade() const { return std::uint8_t(FLook.MarqueeFade); }
    void SetMarqueeFade(std::uint8_t value);
    // Timer interval in milliseconds.
    std::uint8_t MarqueeSpeed() const { return FMarqueeSpeed; }
    void SetMarqueeSpeed(std::uint8_t value);
    int Max() const { return FLook.Max; }
    // Max and Min do not clamp Position again.
    void SetMax(int value);
    int Min() const { return FLook.Min; }
    void SetMin(int value);
    // Clamped into Min .. Max when written.
    int Position() const { return FLook.Position; }
    void SetPosition(int value);
    // When true the glass track is left out and the inside stays white. Every write repaints.
    bool AltMode() const { return FLook.AltMode; }
    void SetAltMode(bool value);
    bool Percentage() const { return FLook.Percentage; }
    void SetPercentage(bool value);
    bool ShowPosText() const { return FLook.ShowPosText; }
    void SetShowPosText(bool value);
    const std::string& PosTextPrefix() const { return FLook.PosTextPrefix; }
    void SetPosTextPrefix(const std::string& value);
    const std::string& PosTextSuffix() const { return FLook.PosTextSuffix; }
    void SetPosTextSuffix(const std::string& value);

    // The marquee's step counter, 0 until the first tick.
    int MarqueeStep() const { return FLook.MarqueeStep; }
    const TTimer& MarqueeTimer() const { return *FTimer; }
    // One timer tick: wraps the counter after MarqueeSize + 100, requests a repaint and advances it.
    void MarqueeTick();

    // Renders the whole bar and copies it onto canvas with its top-left corner at (X, Y).
    void RenderBar(TCanvas& canvas, int X, int Y);

    void DumpKeys(TDumpKeys& keys) const override;

protected:
    void Paint() override;
    void FontChanged() override;
    void ColorChanged() override;
    bool HasCaption() const override { return false; }

private:
    void Changed() { Invalidate(); }

    TProgressBarLook FLook;
    std::uint8_t FMarqueeSpeed = 25;
    TTimer* FTimer;
    TBitmap FImage;
};
