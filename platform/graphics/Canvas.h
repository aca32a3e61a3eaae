#pragma once

#include "platform/graphics/Color.h"
#include "platform/graphics/Font.h"
#include "platform/graphics/TextFormat.h"
#include "platform/graphics/Types.h"

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

class TBitmap;
class TPicture;
class TRegion;

enum TPenStyle : std::uint8_t { psSolid, psDash, psDot, psClear };
enum TBrushStyle : std::uint8_t { bsSolid, bsClear };
// Whether text paints its cell background with the brush colour. Changing the brush style resets it:
// a solid brush gives bkOpaque, a clear one bkTransparent, as the classic canvas does.
enum TBackgroundMode : std::uint8_t { bkTransparent, bkOpaque };

class TPen {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    // Widths above one draw a stroke centred on the one-pixel outline, with round joins and caps.
    int Width() const { return FWidth; }
    void SetWidth(int value);
    TPenStyle Style() const { return FStyle; }
    void SetStyle(TPenStyle value);
    void Assign(const TPen& source);

    std::function<void()> OnChange;

private:
    TColor FColor = clBlack;
    int FWidth = 1;
    TPenStyle FStyle = psSolid;
};

class TBrush {
public:
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TBrushStyle Style() const { return FStyle; }
    void SetStyle(TBrushStyle value);
    void Assign(const TBrush& source);

    std::function<void()> OnChange;

private:
    TColor FColor = clWhite;
    TBrushStyle FStyle = bsSolid;
};

// Draws on a 24-bit bitmap with the classic GDI rules: right and bottom edges exclusive, lines leave out
// their end point, a pen wider than one pixel is centred on the outline, shapes fill with the brush.
//
// Coordinates are logical: Origin is added to every one, so a control paints in its own coordinates
// onto its parent's bitmap. The clip rectangle, also logical, bounds every operation; it always lies
// within the bitmap.
class TCanvas {
public:
    explicit TCanvas(TBitmap& target);
    TCanvas(const TCanvas&) = delete;
    TCanvas& operator=(const TCanvas&) = delete;

    TBitmap& Bitmap() const { return *FBitmap; }
    TPen& Pen() { return FPen; }
    TBrush& Brush() { return FBrush; }
    TFont& Font() { return FFont; }
    const TPen& Pen() const { return FPen; }
    const TBrush& Brush() const { return FBrush; }
    const TFont& Font() const { return FFont; }
    void SetFont(const TFont& font) { FFont.Assign(font); }

    TBackgroundMode BackgroundMode() const { return FBackgroundMode; }
    void SetBackgroundMode(TBackgroundMode mode) { FBackgroundMode = mode; }

    // Logical (0, 0) lands on bitmap pixel Origin.
    TPoint Origin() const { return FOrigin; }
    void SetOrigin(TPoint origin);
    // The logical rectangle drawing is limited to: the whole bitmap until set. SetClipRect reads r at the
    // current origin; the clip then stays on the same bitmap pixels when the origin moves.
    TRect ClipRect() const;
    void SetClipRect(const TRect& r);
    void IntersectClipRect(const TRect& r);
    void ResetClip();

    // Brush colour over [l, r) x [t, b); nothing with a clear brush.
    void FillRect(const TRect& r);
    // Brush colour on the one-pixel outline Rectangle would draw.
    void FrameRect(const TRect& r);
    // Pen outline on columns l and r-1, rows t and b-1; brush inside.
    void Rectangle(int l, int t, int r, int b);
    void Rectangle(const TRect& r) { Rectangle(r.Left, r.Top, r.Right, r.Bottom); }
    // Corners are quadrants of a w x h ellipse (full sizes, not radii).
    void RoundRect(int l, int t, int r, int b, int w, int h);
    void Ellipse(int l, int t, int r, int b);
    void Ellipse(const TRect& r) { Ellipse(r.Left, r.Top, r.Right, r.Bottom); }

    TPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y);
    // Draws from PenPos up to, not including, (x, y), then moves there.
    void LineTo(int x, int y);
    // Segments through the points; only the last point stays unlit.
    void Polyline(std::span<const TPoint> points);
    void Polyline(std::initializer_list<TPoint> points) {
        Polyline(std::span(points.begin(), points.size()));
    }

    // Explicit colour of a pixel; clNone outside the clip rectangle.
    TColor Pixels(int x, int y) const;
    void SetPixels(int x, int y, TColor color);

    // Region pixels in the brush colour, or in the given colour.
    void FillRgn(const TRegion& region);
    void FillRgn(const TRegion& region, TColor color);

    // Copies a w x h block from source (its logical coordinates) to (x, y). Source may be this canvas: an
    // overlapping copy behaves as if the source were read first.
    void BitBlt(int x, int y, int w, int h, const TCanvas& source, int sx, int sy);
    // Copies source's rectangle into dest, scaled to dest's size (nearest pixel).
    void CopyRect(const TRect& dest, const TCanvas& source, const TRect& sourceRect);
    // Top-left at (x, y), at its own size; a Transparent bitmap leaves out its transparent colour, one with
    // an alpha plane is blended by it.
    void Draw(int x, int y, const TBitmap& bitmap);
    void Draw(int x, int y, const TPicture& picture);
    // Scaled to fill r: by an integer factor every source pixel becomes a factor x factor block.
    void StretchDraw(const TRect& r, const TBitmap& bitmap);
    void StretchDraw(const TRect& r, const TPicture& picture);

    // Text with its top-left cell corner at (x, y); the cell is filled with the brush colour when the
    // background mode is opaque. Moves PenPos to the end of the text, as the classic canvas does, and
    // returns the advance width drawn.
    int TextOut(int x, int y, std::string_view text);
    // As TextOut, clipped to r; with an opaque background r is filled first.
    void TextRect(const TRect& r, int x, int y, std::string_view text);
    int TextWidth(std::string_view text);
    int TextHeight(std::string_view text);
    TSize TextExtent(std::string_view text);

    // Lays out text in r by format (DT_ flags) and draws it, clipped to r unless DT_NOCLIP. Returns the
    // height of the text drawn. With DT_CALCRECT nothing is drawn and r.Right and r.Bottom are set to hold
    // the text. With DT_EXPANDTABS the tab width is 8 average characters, or bits 8..15 of format with
    // DT_TABSTOP.
    int DrawText(std::string_view text, TRect& r, TTextFormat format);
    int DrawText(std::string_view text, const TRect& r, TTextFormat format);

private:
    friend class TTextPainter;
    TRect DeviceClip() const;
    void BrushChanged();

    TBitmap* FBitmap;
    TPen FPen;
    TBrush FBrush;
    TFont FFont;
    TBackgroundMode FBackgroundMode = bkOpaque;
    TPoint FOrigin;
    TPoint FPenPos;
    bool FHasClip = false;
    TRect FClip; // device coordinates
};
