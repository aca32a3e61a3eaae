#include "platform/ui/Image.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/PixelOps.h"

namespace {

// The disabled look: each pixel's grey level (R + G + B) div 3, then half-way toward the button face,
// rounded down. A transparent bitmap's own transparent colour stays, so that it still drops out.
TBitmap Greyed(const TBitmap& picture) {
    TBitmap grey(picture);
    grey.SetPixelFormat(pf24bit);
    const TBgr face = ToBgr(clBtnFace);
    const bool keyed = grey.Transparent();
    const TBgr key = ToBgr(keyed ? grey.TransparentColor() : clBlack);
    for (int y = 0; y < grey.Height(); ++y) {
        std::uint8_t* p = grey.ScanLine(y);
        for (int x = 0; x < grey.Width(); ++x, p += 3) {
            if (keyed && SamePixel(p, key))
                continue;
            const int level = (p[0] + p[1] + p[2]) / 3;
            StorePixel(p, {std::uint8_t((level + face.B) / 2), std::uint8_t((level + face.G) / 2),
                           std::uint8_t((level + face.R) / 2)});
        }
    }
    return grey;
}

} // namespace

TImage::TImage(TComponent* AOwner) : TGraphicControl(AOwner) {
    SetControlStyle(ControlStyle() | csReplicatable);
    SetBounds(0, 0, 105, 105);
    FPicture.OnChange = [this] {
        if (FTransparent && FPicture.Graphic())
            FPicture.Graphic()->SetTransparent(true);
        Invalidate();
    };
}

void TImage::SetCenter(bool value) {
    if (value == FCenter)
        return;
    FCenter = value;
    Invalidate();
}

void TImage::SetStretch(bool value) {
    if (value == FStretch)
        return;
    FStretch = value;
    Invalidate();
}

void TImage::SetProportional(bool value) {
    if (value == FProportional)
        return;
    FProportional = value;
    Invalidate();
}

void TImage::SetTransparent(bool value) {
    if (value == FTransparent)
        return;
    FTransparent = value;
    if (TBitmap* bitmap = FPicture.Graphic())
        bitmap->SetTransparent(value);
    Invalidate();
}

TRect TImage::DestRect() const {
    int w = FPicture.Width();
    int h = FPicture.Height();
    int cw = ClientWidth();
    int ch = ClientHeight();
    if (FStretch || (FProportional && (w > cw || h > ch))) {
        if (FProportional && w > 0 && h > 0) {
            // Fit the longer side, then shrink further if the other one still overflows (truncating).
            if (w > h) {
                int fitH = int(static_cast<long long>(cw) * h / w);
                if (fitH > ch) {
                    w = int(static_cast<long long>(ch) * w / h);
                    h = ch;
                } else {
                    w = cw;
                    h = fitH;
                }
            } else {
                int fitW = int(static_cast<long long>(ch) * w / h);
                if (fitW > cw) {
                    h = int(static_cast<long long>(cw) * h / w);
                    w = cw;
                } else {
                    h = ch;
                    w = fitW;
                }
            }
        } else {
            w = cw;
            h = ch;
        }
    }
    TRect r{0, 0, w, h};
    if (FCenter)
        OffsetRect(r, (cw - w) / 2, (ch - h) / 2);
    return r;
}

void TImage::Paint() {
    TCanvas& canvas = Canvas();
    // Design aid: a dashed outline shows where an empty image lies.
    if (IsDesigning()) {
        canvas.Pen().SetStyle(psDash);
        canvas.Pen().SetColor(clBlack);
        canvas.Brush().SetStyle(bsClear);
        canvas.Rectangle(ClientRect());
        canvas.Pen().SetStyle(psSolid);
    }
    const TBitmap* bitmap = FPicture.Graphic();
    if (!bitmap || bitmap->Empty())
        return;
    TBitmap greyed;
    if (!Enabled()) {
        greyed = Greyed(*bitmap);
        bitmap = &greyed;
    }
    TRect r = DestRect();
    if (r.Width() == bitmap->Width() && r.Height() == bitmap->Height())
        canvas.Draw(r.Left, r.Top, *bitmap);
    else
        canvas.StretchDraw(r, *bitmap);
}
