/*
 * Keeps everything the bar shows in one look record, which the setters edit and the painter turns
 * into an image. A setter stores its value and requests a repaint; Paint then has RenderBar draw
 * the record into a bitmap kept between paints, copies that to the canvas and recolours the
 * corners. In marquee style a timer drives the same path by advancing the step counter in the
 * record.
 */
#include "controls/layout/OrvVISTAProgressBar.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Timer.h"

TOrvVISTAProgressBar::TOrvVISTAProgressBar(TComponent* AOwner)
    : TCustomControl(AOwner), FTimer(new TTimer(this)) {
    SetControlStyle(ControlStyle() | csOpaque);
    SetDoubleBuffered(true);
    SetBounds(Left(), Top(), 150, 17);
    SetColor(clLime);
    SetParentColor(false);
    FLook.Color = clLime;
    // Matches the record's initial psProgressBar style; SetProgressStyle keeps the timer enabled
    // exactly while the style is psMarquee.
    FTimer->SetEnabled(false);
    FTimer->SetInterval(FMarqueeSpeed);
    FTimer->SetOnTimer([this](TObject*) { MarqueeTick(); });
}

// The timer is an owned component and goes with the others.
TOrvVISTAProgressBar::~TOrvVISTAProgressBar() = default;

void TOrvVISTAProgressBar::SetProgressStyle(TProgressStyle value) {
    if (value == FLook.Style)
        return;
    FLook.Style = value;
    FTimer->SetEnabled(value == psMarquee);
    Changed();
}

void TOrvVISTAProgressBar::SetMarqueeSize(std::uint8_t value) {
    if (value == FLook.MarqueeSize)
        return;
    FLook.MarqueeSize = value;
    Changed();
}

void TOrvVISTAProgressBar::SetMarqueeFade(std::uint8_t value) {
    if (value == FLook.MarqueeFade)
        return;
    FLook.MarqueeFade = value;
    Changed();
}

void TOrvVISTAProgressBar::SetMarqueeSpeed(std::uint8_t value) {
    if (value == FMarqueeSpeed)
        return;
    FMarqueeSpeed = value;
    FTimer->SetInterval(value);
    Changed();
}

void TOrvVISTAProgressBar::SetMax(int value) {
    if (value == FLook.Max)
        return;
    FLook.Max = value;
    Changed();
}

void TOrvVISTAProgressBar::SetMin(int value) {
    if (value == FLook.Min)
        return;
    FLook.Min = value;
    Changed();
}

void TOrvVISTAProgressBar::SetPosition(int value) {
    if (value == FLook.Position)
        return;
    // The upper bound is applied first, so if Min exceeds Max the result is Min. With 0 .. 100,
    // writing 130 stores 100 and writing -5 stores 0.
    if (value > FLook.Max)
        value = FLook.Max;
    if (value < FLook.Min)
        value = FLook.Min;
    FLook.Position = value;
    Changed();
}

void TOrvVISTAProgressBar::SetAltMode(bool value) {
    FLook.AltMode = value;
    Changed();
}

void TOrvVISTAProgressBar::SetPercentage(bool value) {
    if (value == FLook.Percentage)
        return;
    FLook.Percentage = value;
    Changed();
}

void TOrvVISTAProgressBar::SetShowPosText(bool value) {
    if (value == FLook.ShowPosText)
        return;
    FLook.ShowPosText = value;
    Changed();
}

void TOrvVISTAProgressBar::SetPosTextPrefix(const std::string& value) {
    if (value == FLook.PosTextPrefix)
        return;
    FLook.PosTextPrefix = value;
    Changed();
}

void TOrvVISTAProgressBar::SetPosTextSuffix(const std::string& value) {
    if (value == FLook.PosTextSuffix)
        return;
    FLook.PosTextSuffix = value;
    Changed();
}

void TOrvVISTAProgressBar::MarqueeTick() {
    // The test is >= because MarqueeSize may shrink between ticks: a counter at 140 is already
    // past the limit of 120 once the size drops from 40 to 20, and still wraps.
    if (FLook.MarqueeStep >= FLook.MarqueeSize + 100)
        FLook.MarqueeStep = 0;
    Invalidate();
    ++FLook.MarqueeStep;
}

void TOrvVISTAProgressBar::FontChanged() {
    TCustomControl::FontChanged();
    Changed();
}

void TOrvVISTAProgressBar::ColorChanged() {
    TCustomControl::ColorChanged();
    // The painter reads only the record, so the control's colour has to be copied there before the
    // repaint.
    FLook.Color = Color();
    Changed();
}

void TOrvVISTAProgressBar::RenderBar(TCanvas& canvas, int X, int Y) {
    // RenderProgressBar leaves the image alone at such sizes, so going on would copy the previous
    // picture.
    if (Width() <= 0 || Height() <= 0)
        return;
    // The font is taken over at each rendering, which is why FontChanged only requests a repaint.
    FLook.Font.Assign(Font());
    RenderProgressBar(FImage, Width(), Height(), FLook);
    canvas.BitBlt(X, Y, FImage.Width(), FImage.Height(), FImage.Canvas(), 0, 0);
}

void TOrvVISTAProgressBar::Paint() {
    if (!Visible())
        return;
    TCanvas& canvas = Canvas();
    RenderBar(canvas, 0, 0);
    // Corners in the parent's background round the bar off.
    const TColor background = Parent() ? ColorToRGB(Parent()->Color()) : ColorToRGB(clBtnFace);
    const int w = Width();
    const int h = Height();
    // The corners come after RenderBar, whose copy covers the whole control and would overwrite
    // them. At 150 x 17 the last one touched is (149, 16) on the right.
    canvas.SetPixels(0, 0, background);
    canvas.SetPixels(w - 1, 0, background);
    canvas.SetPixels(w - 1, h - 1, background);
    canvas.SetPixels(0, h - 1, background);
}

void TOrvVISTAProgressBar::DumpKeys(TDumpKeys& keys) const {
    TCustomControl::DumpKeys(keys);
    keys.AddInt("position", FLook.Position);
    keys.AddInt("max", FLook.Max);
}
