#include "controls/gradient/OrvRBRadioButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/Region.h"

#include <algorithm>
#include <array>
#include <vector>

namespace {

constexpr TShiftState ModifierKeys = ssShift | ssAlt | ssCtrl;

struct TRadioMetrics {
    int CircleSize;
    int DotOffset;
};
constexpr std::array<TRadioMetrics, 3> RadioMetrics = {{{11, 2}, {13, 3}, {15, 4}}};
static_assert(RadioMetrics.size() == rsLarge + 1, "one entry per radio size");

// The dot of a disabled radio button.
constexpr TColor DisabledDotTint = 0x808080;

bool IsArrowKey(std::uint16_t key) {
    return key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_DOWN;
}

} // namespace

TOrvRBRadioButton::TOrvRBRadioButton(TComponent* AOwner) : TOrvRBCustomControl(AOwner) {
    SetBounds(Left(), Top(), 130, 17);
    // Pixels of the control's Color are left unpainted, so it is not opaque.
    SetControlStyle(ControlStyle() & ~csOpaque);
    UpdateImages();
}

TOrvRBRadioButton::~TOrvRBRadioButton() = default;

void TOrvRBRadioButton::SetBorderLines(OrvRB::TBorderLines value) {
    if (FBorderLines == value)
        return;
    FBorderLines = value;
    Invalidate();
}

void TOrvRBRadioButton::SetBorderLinesColor(TColor value) {
    if (FBorderLinesColor == value)
        return;
    FBorderLinesColor = value;
    Invalidate();
}

void TOrvRBRadioButton::SetHotTrack(bool value) {
    if (FHotTrack == value)
        return;
    FHotTrack = value;
    Invalidate();
}

void TOrvRBRadioButton::SetSpacing(int value) {
    if (FSpacing == value)
        return;
    FSpacing = value;
    Invalidate();
}

void TOrvRBRadioButton::SetCheckColor(TColor value) {
    if (FCheckColor == value)
        return;
    FCheckColor = value;
    Invalidate();
}

void TOrvRBRadioButton::SetRadioType(TRadioSize value) {
    if (FRadioType == value)
        return;
    FRadioType = value;
    FCircleSize = RadioMetrics[value].CircleSize;
    FDotOffset = RadioMetrics[value].DotOffset;
    UpdateImages();
}

void TOrvRBRadioButton::SetChecked(bool value) {
    if (FChecked == value)
        return;
    FChecked = value;
    if (value)
        UncheckSiblings();
    if (OnStateChange)
        OnStateChange(this);
    Invalidate();
}

void TOrvRBRadioButton::UncheckSiblings() {
    if (!Parent())
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TOrvRBRadioButton*>(Parent()->Controls(i));
        if (other && other != this)
            other->SetChecked(false);
    }
}

TRect TOrvRBRadioButton::CircleRect() const {
    return Bounds(2, (Height() - FCircleSize) / 2, FCircleSize, FCircleSize);
}

void TOrvRBRadioButton::BuildImages() {
    const TRect r = Rect(0, 0, FCircleSize, FCircleSize);
    const TRegion disc = CreateEllipticRgnIndirect(r);
    const TColor background = ColorToRGB(Color());
    const struct {
        TBitmap& image;
        TColor from;
        TColor to;
    } looks[] = {{FDefaultImage, FColors.DefaultFrom(), FColors.DefaultTo()},
                 {FOverImage, FColors.OverFrom(), FColors.OverTo()},
                 {FClickedImage, FColors.ClickedFrom(), FColors.ClickedTo()}};
    for (const auto& look : looks) {
        look.image.SetSize(FCircleSize, FCircleSize);
        look.image.Fill(background);
        PaintGradient(look.image, r, look.from, look.to, gtFromTopLeft, &disc);
        DrawCircleBorder(look.image);
    }
}

void TOrvRBRadioButton::DrawCircleBorder(TBitmap& image) {
    const int side = image.Width() * 4;
    TBitmap large(side, side);
    TCanvas& canvas = large.Canvas();
    canvas.StretchDraw(Rect(0, 0, side, side), image);
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetColor(FColors.BorderColor());
    canvas.Pen().SetWidth(4);
    canvas.Ellipse(3, 3, side - 3, side - 3);
    ShrinkBitmap(large, image, 4);
}

const TBitmap& TOrvRBRadioButton::Dot() {
    const TColor tint = Enabled() ? FCheckColor : DisabledDotTint;
    if (FDot.Empty() || FDotTint != tint) {
        FDot.LoadFromResourceName("CIRC3D");
        FDot.SetPixelFormat(pf24bit);
        TintBitmap(FDot, tint);
        // The bottom-left pixel is white, and white stays white under any tint.
        FDot.SetTransparentMode(tmAuto);
        FDot.SetTransparent(true);
        FDotTint = tint;
    }
    return FDot;
}

void TOrvRBRadioButton::ComposeFrame(TBitmap& frame) {
    if (!PrepareFrame(frame))
        return;
    const int w = Width();
    const int h = Height();
    TCanvas& canvas = frame.Canvas();
    frame.Fill(ColorToRGB(Color()));

    // The disc: normal with hover mixed in, or, while pressed, hover with the pressed disc mixed in.
    EnsureImages();
    const TRect circle = CircleRect();
    DrawFaded(frame, FDefaultImage, FOverImage, FHoverLevel, circle, 0);
    if (FPressLevel > 0)
        DrawFaded(frame, FOverImage, FClickedImage, FPressLevel, circle, 0);

    // Check dot.
    if (FChecked)
        canvas.Draw(circle.Left + FDotOffset, circle.Top + FDotOffset, Dot());

    // Caption, Spacing pixels right of the disc.
    TRect textRect = Rect(FCircleSize + FSpacing + 2, 0, w, h);
    canvas.SetBackgroundMode(bkTransparent);
    const TTextFormat format = MakeTextFormat(taLeftJustify, false);
    canvas.Font().Assign(Font());
    if (FHotTrack && (FMouseState & msHot))
        canvas.Font().SetColor(FColors.HotTrack());
    const bool captioned = ShowCaption() && !Caption().empty();
    if (ShowCaption())
        DrawShadowText(canvas, Caption(), canvas.Font(), Enabled(), textRect, format, TextShadow(),
                       FColors.TextShadow());

    // Focus mark around the caption, or around the disc when there is none.
    if (Focused()) {
        TRect mark = circle;
        InflateRect(mark, 1, 1);
        if (captioned)
            mark =
                Rect(textRect.Left - 2, 0, std::min(w, textRect.Left + canvas.TextWidth(Caption()) + 2), h);
        if (IntersectRect(mark, mark, Rect(0, 0, w, h)))
            DrawFocusRect(frame, mark);
    }
}

void TOrvRBRadioButton::Paint() {
    ComposeFrame(FFrame);
    // Whatever lies under the control shows where the frame holds the control's own colour.
    FFrame.SetTransparentColor(ColorToRGB(Color()));
    FFrame.SetTransparent(true);
    TCanvas& surface = Canvas();
    surface.Draw(0, 0, FFrame);

    // Border lines along the edges, end points excluded as with any line.
    if (FBorderLines == 0)
        return;
    const TRect edge = Rect(0, 0, Width(), Height());
    surface.Pen().SetStyle(psSolid);
    surface.Pen().SetWidth(1);
    surface.Pen().SetColor(FBorderLinesColor);
    if (FBorderLines & OrvRB::blTop) {
        surface.MoveTo(0, 0);
        surface.LineTo(edge.Right, edge.Top);
    }
    if (FBorderLines & OrvRB::blBottom) {
        surface.MoveTo(0, edge.Bottom - 1);
        surface.LineTo(edge.Right, edge.Bottom - 1);
    }
    if (FBorderLines & OrvRB::blLeft) {
        surface.MoveTo(0, 0);
        surface.LineTo(edge.Left, edge.Bottom);
    }
    if (FBorderLines & OrvRB::blRight) {
        surface.MoveTo(edge.Right - 1, edge.Top);
        surface.LineTo(edge.Right - 1, edge.Bottom);
    }
}

void TOrvRBRadioButton::Resize() {
    TOrvRBCustomControl::Resize();
    UpdateImages();
}

void TOrvRBRadioButton::ColorChanged() {
    TOrvRBCustomControl::ColorChanged();
    UpdateImages();
}

void TOrvRBRadioButton::MouseEntered() {
    TOrvRBCustomControl::MouseEntered();
    FMouseState |= msHot;
    FFadeStep = &TOrvRBRadioButton::FadeInStep;
    StartFade();
}

void TOrvRBRadioButton::MouseLeft() {
    TOrvRBCustomControl::MouseLeft();
    // Leaving forgets the press, so coming back and releasing does not check.
    FMouseState &= TOrvRBMouseState(~(msHot | msPressed));
    FFadeStep = &TOrvRBRadioButton::FadeOutStep;
    StartFade();
}

void TOrvRBRadioButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOrvRBCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (!Focused() && CanFocus())
        SetFocus();
    FMouseState |= msPressed;
    FFadeStep = &TOrvRBRadioButton::FadeInStep;
    StartFade();
}

void TOrvRBRadioButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOrvRBCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft || !(FMouseState & msPressed))
        return;
    if (!FChecked)
        SetChecked(true);
    FMouseState &= TOrvRBMouseState(~msPressed);
    FFadeStep = &TOrvRBRadioButton::FadeInStep;
    StartFade();
}

bool TOrvRBRadioButton::WantsKey(std::uint16_t Key) const {
    return IsArrowKey(Key) || TOrvRBCustomControl::WantsKey(Key);
}

std::vector<TOrvRBRadioButton*> TOrvRBRadioButton::Group() const {
    std::vector<TOrvRBRadioButton*> group;
    if (!Parent())
        return group;
    std::vector<TWinControl*> order;
    Parent()->GetTabOrderList(order);
    for (TWinControl* control : order) {
        auto* radio = dynamic_cast<TOrvRBRadioButton*>(control);
        if (radio && radio->Parent() == Parent())
            group.push_back(radio);
    }
    return group;
}

bool TOrvRBRadioButton::StopsTab() const {
    if (!TabStop())
        return false;
    if (FChecked)
        return true;
    // With no choice in view, each button stays a stop of its own, so that Tab reaches them all.
    for (const TOrvRBRadioButton* radio : Group())
        if (radio->Checked() && radio->CanFocus())
            return false;
    return true;
}

TOrvRBRadioButton* TOrvRBRadioButton::Neighbour(bool forward) const {
    const std::vector<TOrvRBRadioButton*> group = Group();
    const auto self = std::find(group.begin(), group.end(), this);
    if (self == group.end())
        return nullptr;
    const int count = int(group.size());
    const int start = int(self - group.begin());
    for (int step = 1; step < count; ++step) {
        const int index = ((start + (forward ? step : -step)) % count + count) % count;
        if (group[std::size_t(index)]->CanFocus())
            return group[std::size_t(index)];
    }
    return nullptr;
}

void TOrvRBRadioButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    if ((Shift & ModifierKeys) == 0) {
        if (Key == VK_SPACE) {
            SetChecked(true);
            Click();
        } else if (IsArrowKey(Key)) {
            if (TOrvRBRadioButton* next = Neighbour(Key == VK_RIGHT || Key == VK_DOWN)) {
                next->SetFocus();
                next->SetChecked(true);
                next->Click();
            }
        }
    }
    TOrvRBCustomControl::KeyDown(Key, Shift);
}

void TOrvRBRadioButton::DumpKeys(TDumpKeys& keys) const {
    TOrvRBCustomControl::DumpKeys(keys);
    keys.AddBool("checked", FChecked);
}
