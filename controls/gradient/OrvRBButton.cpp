#include "controls/gradient/OrvRBButton.h"

#include "platform/graphics/Canvas.h"
#include "platform/ui/Form.h"

#include <algorithm>

namespace {

constexpr TShiftState ModifierKeys = ssShift | ssAlt | ssCtrl;

// Where the first frame copy does not reach, a new frame would hold white: keeps a reused frame's old
// edge from leaking into the pressed look, which copies the frame onto itself from its corner.
void WhitenFirstRowAndColumn(TBitmap& frame) {
    std::uint8_t* top = frame.ScanLine(0);
    std::fill(top, top + frame.Width() * 3, std::uint8_t(0xFF));
    for (int y = 1; y < frame.Height(); ++y) {
        std::uint8_t* pixel = frame.ScanLine(y);
        pixel[0] = pixel[1] = pixel[2] = 0xFF;
    }
}

} // namespace

TOrvRBButton::TOrvRBButton(TComponent* AOwner) : TOrvRBCustomControl(AOwner) {
    SetBounds(Left(), Top(), 75, 25);
    FGlyph.OnChange = [this] { Invalidate(); };
}

TOrvRBButton::~TOrvRBButton() {
    FGlyph.OnChange = nullptr;
}

void TOrvRBButton::SetGlyph(const TPicture& value) {
    if (&value == &FGlyph)
        return;
    FGlyph.Assign(value);
    Invalidate();
}

void TOrvRBButton::SetSpacing(int value) {
    FSpacing = std::max(value, 0);
}

void TOrvRBButton::SetLayout(TButtonLayout value) {
    if (FLayout == value)
        return;
    FLayout = value;
    Invalidate();
}

void TOrvRBButton::SetHotTrack(bool value) {
    if (FHotTrack == value)
        return;
    FHotTrack = value;
    Invalidate();
}

void TOrvRBButton::SetDefault(bool value) {
    if (FDefault == value)
        return;
    FDefault = value;
    // Every gradient control of the form repaints on this notice.
    if (TForm* form = ParentForm())
        form->Perform(CM_FOCUSCHANGED, 0, reinterpret_cast<std::intptr_t>(form->ActiveControl()));
}

void TOrvRBButton::SetGradientType(TGradientType value) {
    if (FGradientType == value)
        return;
    FGradientType = value;
    UpdateImages();
}

void TOrvRBButton::SetDown(bool value) {
    if (FGroupIndex <= 0)
        return;
    if (!value && !CanRelease())
        return;
    FDown = value;
    if (value) {
        ReleaseGroup();
        FMouseState |= msHot | msPressed;
        FFadeStep = &TOrvRBButton::FadeInStep;
    } else {
        FMouseState &= TOrvRBMouseState(~msPressed);
        FFadeStep = &TOrvRBButton::FadeOutStep;
    }
    StartFade();
}

bool TOrvRBButton::CanRelease() const {
    if (FAllowAllUp)
        return true;
    if (FGroupIndex <= 0 || !Parent())
        return false;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TOrvRBButton*>(Parent()->Controls(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex && other->FDown)
            return true;
    }
    return false;
}

void TOrvRBButton::ReleaseGroup() {
    if (FGroupIndex <= 0 || !Parent())
        return;
    for (int i = 0; i < Parent()->ControlCount(); ++i) {
        auto* other = dynamic_cast<TOrvRBButton*>(Parent()->Controls(i));
        if (other && other != this && other->FGroupIndex == FGroupIndex)
            other->SetDown(false);
    }
}

void TOrvRBButton::Click() {
    if (TForm* form = ParentForm())
        form->SetModalResult(FModalResult);
    SetDown(FGroupIndex > 0 && !FDown);
    TOrvRBCustomControl::Click();
}

void TOrvRBButton::BuildImages() {
    const TRect r = Rect(0, 0, Width(), Height());
    for (TBitmap* image : {&FDefaultImage, &FOverImage, &FClickedImage})
        image->SetSize(r.Right, r.Bottom);
    PaintGradient(FDefaultImage, r, FColors.DefaultFrom(), FColors.DefaultTo(), FGradientType);
    PaintGradient(FOverImage, r, FColors.OverFrom(), FColors.OverTo(), FGradientType);
    PaintGradient(FClickedImage, r, FColors.ClickedFrom(), FColors.ClickedTo(), FGradientType);
}

void TOrvRBButton::Resize() {
    TOrvRBCustomControl::Resize();
    UpdateImages();
}

void TOrvRBButton::ComposeFrame(TBitmap& frame) {
    if (!PrepareFrame(frame))
        return;
    const int w = Width();
    const int h = Height();
    TCanvas& canvas = frame.Canvas();
    TRect r = Rect(0, 0, w, h);

    // Normal gradient with the hover gradient mixed in, one pixel right and down.
    EnsureImages();
    WhitenFirstRowAndColumn(frame);
    DrawFaded(frame, FDefaultImage, FOverImage, FHoverLevel, r, 1);

    // Pressed gradient; with a gradient border a 3-pixel rim keeps the look underneath.
    if (FPressLevel > 0) {
        if (FGradientBorder)
            InflateRect(r, -3, -3);
        DrawFaded(frame, frame, FClickedImage, FPressLevel, r, 1);
        if (FGradientBorder)
            InflateRect(r, 3, 3);
    }

    // The background colour outside the rounded corners, then the border.
    canvas.Brush().SetStyle(bsClear);
    canvas.Pen().SetStyle(psSolid);
    canvas.Pen().SetWidth(1);
    canvas.Pen().SetColor(Color());
    canvas.Rectangle(r);
    canvas.Pen().SetColor(FColors.BorderColor());
    canvas.RoundRect(0, 0, w, h, 5, 5);

    // The caption's rectangle makes room for the glyph.
    const TBitmap* glyph = FGlyph.Empty() ? nullptr : FGlyph.Graphic();
    const int gw = glyph ? glyph->Width() : 0;
    const int gh = glyph ? glyph->Height() : 0;
    if (glyph) {
        switch (FLayout) {
        case blGlyphLeft:
            r.Left += gw + FSpacing;
            break;
        case blGlyphRight:
            r.Left -= gw + FSpacing;
            break;
        case blGlyphTop:
            r.Top += gh + FSpacing;
            break;
        case blGlyphBottom:
            r.Top -= gh + FSpacing;
            break;
        }
    }

    // Caption.
    canvas.SetBackgroundMode(bkTransparent);
    const TTextFormat format = MakeTextFormat(taCenter, false);
    canvas.Font().Assign(Font());
    if (FHotTrack && (FMouseState & msHot))
        canvas.Font().SetColor(FColors.HotTrack());
    if (ShowCaption())
        DrawShadowText(canvas, Caption(), canvas.Font(), Enabled(), r, format, TextShadow(),
                       FColors.TextShadow());

    // Glyph, standing Spacing pixels off the caption's edge.
    if (glyph) {
        TBitmap& picture = *FGlyph.Graphic();
        if (picture.PixelFormat() != pf24bit)
            picture.SetPixelFormat(pf24bit);
        picture.SetTransparentMode(tmAuto);
        picture.SetTransparent(true);
        const bool captioned = !Caption().empty() && ShowCaption();
        const int tw = captioned ? canvas.TextWidth(Caption()) : 0;
        const int th = captioned ? canvas.TextHeight(Caption()) : 0;
        int x = 0;
        int y = 0;
        switch (FLayout) {
        case blGlyphLeft:
            x = captioned ? (r.Left + r.Right - tw) / 2 - FSpacing - gw
                          : (r.Left + r.Right - FSpacing) / 2 - gw;
            y = (h - gh) / 2;
            break;
        case blGlyphRight:
            x = captioned ? (r.Left + r.Right + tw) / 2 + FSpacing : (r.Left + r.Right) / 2 + FSpacing;
            y = (h - gh) / 2;
            break;
        case blGlyphTop:
            x = (w - gw) / 2;
            y = captioned ? (r.Top + r.Bottom - th) / 2 - FSpacing - gh
                          : (r.Top + r.Bottom) / 2 - FSpacing - gh;
            break;
        case blGlyphBottom:
            x = (w - gw) / 2;
            y = captioned ? (r.Top + r.Bottom + th) / 2 + FSpacing : (r.Top + r.Bottom) / 2 + FSpacing;
            break;
        }
        canvas.Draw(x, y, picture);
    }

    // Focus mark.
    if (Focused())
        DrawFocusRect(frame, Rect(3, 3, w - 3, h - 3));

    // A disabled button with a glyph goes grey as a whole; without one only its caption shows it.
    if (glyph && !Enabled())
        TintBitmap(frame, clBlack);
}

void TOrvRBButton::Paint() {
    ComposeFrame(FFrame);
    Canvas().BitBlt(0, 0, Width(), Height(), FFrame.Canvas(), 0, 0);
}

void TOrvRBButton::MouseEntered() {
    TOrvRBCustomControl::MouseEntered();
    FMouseState |= msHot;
    FFadeStep = &TOrvRBButton::FadeInStep;
    StartFade();
}

void TOrvRBButton::MouseLeft() {
    TOrvRBCustomControl::MouseLeft();
    if (FDown)
        return;
    FMouseState &= TOrvRBMouseState(~msHot);
    FFadeStep = &TOrvRBButton::FadeOutStep;
    StartFade();
}

void TOrvRBButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOrvRBCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if (!Focused() && CanFocus())
        SetFocus();
    FMouseState |= msPressed | msHot;
    FFadeStep = &TOrvRBButton::FadeInStep;
    StartFade();
}

void TOrvRBButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y) {
    TOrvRBCustomControl::MouseUp(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    if ((FMouseState & msPressed) && !FDown)
        FMouseState &= TOrvRBMouseState(~msPressed);
    if (FMouseState & msHot)
        FFadeStep = &TOrvRBButton::FadeInStep;
    StartFade();
}

void TOrvRBButton::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    // Every auto-repeated key down clicks again.
    if (Key == VK_SPACE && (Shift & ModifierKeys) == 0)
        Click();
    TOrvRBCustomControl::KeyDown(Key, Shift);
}

bool TOrvRBButton::DialogKey(std::uint16_t Key, TShiftState Shift) {
    const bool enter = Key == VK_RETURN && (Focused() || FDefault);
    const bool escape = Key == VK_ESCAPE && FCancel && (Shift & ModifierKeys) == 0;
    if ((enter || escape) && CanFocus()) {
        Click();
        return true;
    }
    return TOrvRBCustomControl::DialogKey(Key, Shift);
}
