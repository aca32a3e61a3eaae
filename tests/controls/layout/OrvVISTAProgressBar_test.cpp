#include "controls/layout/OrvVISTAProgressBar.h"

#include "FormFixture.h"
#include "PixelText.h"
#include "platform/ui/Application.h"
#include "platform/ui/Timer.h"

#include <cmath>

namespace {

TEST(VistaProgressBar, Defaults) {
    TOrvVISTAProgressBar bar(nullptr);
    EXPECT_EQ(bar.Width(), 150);
    EXPECT_EQ(bar.Height(), 17);
    EXPECT_EQ(bar.ProgressStyle(), psProgressBar);
    EXPECT_EQ(bar.MarqueeSize(), 40);
    EXPECT_EQ(bar.MarqueeFade(), 30);
    EXPECT_EQ(bar.MarqueeSpeed(), 25);
    EXPECT_EQ(bar.Min(), 0);
    EXPECT_EQ(bar.Max(), 100);
    EXPECT_EQ(bar.Position(), 0);
    EXPECT_EQ(bar.Color(), clLime);
    EXPECT_FALSE(bar.MarqueeTimer().Enabled());
    EXPECT_EQ(bar.MarqueeTimer().Interval(), 25u);
    EXPECT_TRUE(bar.ControlStyle() & csOpaque);
}

TEST(VistaProgressBar, PositionStaysWithinRange) {
    TOrvVISTAProgressBar bar(nullptr);
    const struct { int written, stored; } cases[] = {{150, 100}, {-5, 0}, {37, 37}, {100, 100}};
    for (const auto& c : cases) {
        bar.SetPosition(c.written);
        EXPECT_EQ(bar.Position(), c.stored) << "wrote " << c.written;
    }
    bar.SetMax(20);
    EXPECT_EQ(bar.Position(), 100) << "a new Max does not clamp again";
    bar.SetMin(200);
    bar.SetPosition(5);
    EXPECT_EQ(bar.Position(), 200) << "below Min after the Max clamp";
}

// The counter a repaint sees runs 1 .. MarqueeSize + 100 and starts again at 1.
TEST(VistaProgressBar, MarqueeCounterWraps) {
    TOrvVISTAProgressBar bar(nullptr);
    bar.SetMarqueeSize(10);
    EXPECT_EQ(bar.MarqueeStep(), 0);
    for (int tick = 1; tick <= 230; ++tick) {
        bar.MarqueeTick();
        ASSERT_EQ(bar.MarqueeStep(), (tick - 1) % 110 + 1) << "tick " << tick;
    }
}

TEST(VistaProgressBar, StyleSwitchStartsAndStopsTheTimerAndKeepsTheCounter) {
    TOrvVISTAProgressBar bar(nullptr);
    bar.SetProgressStyle(psMarquee);
    EXPECT_TRUE(bar.MarqueeTimer().Enabled());
    bar.MarqueeTick();
    bar.MarqueeTick();
    bar.SetProgressStyle(psProgressBar);
    EXPECT_FALSE(bar.MarqueeTimer().Enabled());
    EXPECT_EQ(bar.MarqueeStep(), 2);
    bar.SetProgressStyle(psMarquee);
    EXPECT_TRUE(bar.MarqueeTimer().Enabled());
    EXPECT_EQ(bar.MarqueeStep(), 2);
    bar.SetMarqueeSpeed(40);
    EXPECT_EQ(bar.MarqueeTimer().Interval(), 40u);
}

class VistaProgressBarOnForm : public FormFixture {
protected:
    void SetUp() override {
        FormFixture::SetUp();
        Bar = new TOrvVISTAProgressBar(FForm);
        Bar->SetName("InstallProgress");
        Bar->SetParent(FForm);
        Bar->SetBounds(8, 80, 457, 17);
    }
    TOrvVISTAProgressBar* Bar = nullptr;
};

TEST_F(VistaProgressBarOnForm, TimerTicksMoveTheMarquee) {
    Bar->SetProgressStyle(psMarquee);
    Application->RunFor(25 * 4);
    EXPECT_EQ(Bar->MarqueeStep(), 4);
    Bar->SetProgressStyle(psProgressBar);
    Application->RunFor(100);
    EXPECT_EQ(Bar->MarqueeStep(), 4);
}

TEST_F(VistaProgressBarOnForm, SpeedZeroStandsStill) {
    Bar->SetMarqueeSpeed(0);
    Bar->SetProgressStyle(psMarquee);
    Application->RunFor(500);
    EXPECT_EQ(Bar->MarqueeStep(), 0);
}

// The bar's corners take the parent's colour, rounding it off; the rest is the rendered bar.
TEST_F(VistaProgressBarOnForm, CornersInTheParentsColour) {
    FForm->SetColor(clBlue);
    Bar->SetPosition(50);
    const TBitmap shot = Shot(*Bar);
    for (TPoint p : {TPoint{0, 0}, TPoint{456, 0}, TPoint{456, 16}, TPoint{0, 16}})
        EXPECT_EQ(Rgb(shot.Pixel(p.X, p.Y)), Rgb(clBlue)) << p.X << "," << p.Y;
    EXPECT_EQ(Rgb(shot.Pixel(226, 1)), Rgb(RGB(211, 239, 211)));
    EXPECT_EQ(Rgb(shot.Pixel(227, 1)), Rgb(Grey(253)));
}

// The first marquee frame: R.Right = round(457 x 0.01) = 5 and R.Left = 5 - round(182.8) = -178; the
// block is trunc(182.8) = 182 columns wide, so its outer column, weight 254, is column 3.
TEST_F(VistaProgressBarOnForm, FirstMarqueeFrame) {
    Bar->SetProgressStyle(psMarquee);
    Bar->MarqueeTick();
    TBitmap track;
    RenderProgressBar(track, 457, 17, TProgressBarLook{});
    const TBitmap shot = Shot(*Bar);
    const TColor t = track.Pixel(3, 8);
    const TColor s = shot.Pixel(3, 8);
    EXPECT_EQ(int(GetRValue(s)), GetRValue(t) * 254 / 256)
        << "toward lime's red 0: " << Rgb(t) << " " << Rgb(s);
    EXPECT_EQ(int(GetGValue(s)), 255 + int(std::floor((GetGValue(t) - 255) * 254 / 256.0))) << "floored";
    EXPECT_EQ(Rgb(shot.Pixel(4, 8)), Rgb(track.Pixel(4, 8))) << "right of the block";
}

TEST_F(VistaProgressBarOnForm, DumpShowsPositionAndMax) {
    Bar->SetMax(7);
    Bar->SetPosition(3);
    TDumpKeys keys;
    Bar->DumpKeys(keys);
    EXPECT_NE(keys.Joined().find("position=3 max=7"), std::string::npos) << keys.Joined();
    EXPECT_FALSE(keys.Has("caption"));
}

} // namespace
