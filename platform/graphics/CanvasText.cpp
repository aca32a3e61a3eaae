// Text on the canvas: TextOut, TextRect and DrawText with its layout flags.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontFace.h"
#include "platform/graphics/PixelOps.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr std::string_view Ellipsis = "...";

// A character of a measured line: its glyph (none for a tab that moves to a tab stop) and where it starts
// in the line's text.
struct TPlacedGlyph {
    const TGlyph* Glyph;
    std::size_t At;
};

// A line ready to draw: its text, its width once measured (-1 before) with the glyphs found for it, and,
// when a prefix marked one, the byte range of the underlined character.
struct TLine {
    std::string Text;
    std::size_t UnderlineFrom = std::string::npos;
    std::size_t UnderlineTo = 0;
    int Width = -1;
    std::vector<TPlacedGlyph> Glyphs;
};

// The lines of one DrawText call. Lines handed out before are reused with their string buffers, so a
// caption drawn every frame allocates nothing once it has been drawn.
class TLineList {
public:
    TLine& Add() {
        if (FCount == FLines.size())
            FLines.emplace_back();
        TLine& line = FLines[FCount++];
        line.Text.clear();
        line.UnderlineFrom = std::string::npos;
        line.UnderlineTo = 0;
        line.Width = -1;
        return line;
    }
    void Clear() { FCount = 0; }
    std::size_t Size() const { return FCount; }
    TLine* begin() { return FLines.data(); }
    TLine* end() { return FLines.data() + FCount; }
    TLine& operator[](std::size_t i) { return FLines[i]; }

private:
    std::vector<TLine> FLines;
    std::size_t FCount = 0;
};

// Walks a line's characters from its start: Each(glyph, at) for each one, the glyph null for a tab that
// moves to the next multiple of tabWidth (no tab expansion when tabWidth is 0: the tab is a glyph like
// any other), at where the character starts in text. Returns the line's width in pixels.
template <class TEach> int WalkLine(TFontFace& face, std::string_view text, int tabWidth, TEach Each) {
    int x = 0;
    for (std::size_t pos = 0; pos < text.size();) {
        const std::size_t at = pos;
        char32_t cp = NextCodepoint(text, pos);
        if (cp == U'\t' && tabWidth > 0) {
            x = (x / tabWidth + 1) * tabWidth;
            Each(nullptr, at);
        } else {
            const TGlyph& glyph = face.Glyph(cp);
            x += glyph.Advance;
            Each(&glyph, at);
        }
    }
    return x;
}

int LineWidth(TFontFace& face, std::string_view text, int tabWidth) {
    return WalkLine(face, text, tabWidth, [](const TGlyph*, std::size_t) {});
}

// The line's width, measured once: the glyphs looked up for it are kept for drawing it (a face's glyphs
// stay where they are once cached).
int MeasuredWidth(TFontFace& face, TLine& line, int tabWidth) {
    if (line.Width >= 0)
        return line.Width;
    line.Glyphs.clear();
    line.Width = WalkLine(face, line.Text, tabWidth, [&](const TGlyph* glyph, std::size_t at) {
        line.Glyphs.push_back({glyph, at});
    });
    return line.Width;
}

// The one line that TextOut and TextRect draw, kept with its buffers: a log drawn run by run allocates
// nothing. Neither calls anything that draws text while it is in use.
TLine& SingleLine(std::string_view text) {
    thread_local TLine line;
    line.Text.assign(text);
    line.UnderlineFrom = std::string::npos;
    line.UnderlineTo = 0;
    line.Width = -1;
    return line;
}

// Removes mnemonic prefixes into an emptied line: "&x" keeps x and marks it, "&&" keeps one '&', a final
// lone '&' stays. The last marked character is the one underlined, as the classic call does.
void StripPrefixes(std::string_view text, TLine& line) {
    line.Text.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '&' || i + 1 == text.size()) {
            line.Text += text[i];
            continue;
        }
        ++i;
        if (text[i] == '&') {
            line.Text += '&';
            continue;
        }
        std::size_t from = line.Text.size();
        std::size_t pos = i;
        NextCodepoint(text, pos);
        line.Text.append(text.substr(i, pos - i));
        if (text[i] != '\r' && text[i] != '\n') {
            line.UnderlineFrom = from;
            line.UnderlineTo = line.Text.size();
        }
        i = pos - 1;
    }
}

// Adds the part [from, to) of a line, keeping the underline when it falls inside.
void Slice(const TLine& line, std::size_t from, std::size_t to, TLineList& out) {
    TLine& part = out.Add();
    part.Text.assign(line.Text, from, to - from);
    if (line.UnderlineFrom != std::string::npos && line.UnderlineFrom >= from && line.UnderlineTo <= to) {
        part.UnderlineFrom = line.UnderlineFrom - from;
        part.UnderlineTo = line.UnderlineTo - from;
    }
}

// Breaks one hard line into lines no wider than width where spaces allow: after the last word that fits,
// dropping one space at the break. A word wider than width stays whole on its own line.
void WrapLine(TFontFace& face, const TLine& line, int width, int tabWidth, TLineList& out) {
    const std::string& s = line.Text;
    std::size_t start = 0;
    if (s.empty()) {
        out.Add();
        return;
    }
    while (start < s.size()) {
        int x = 0;
        std::size_t pos = start;
        std::size_t breakAt = std::string::npos; // index of the space to break at
        bool overflow = false;
        while (pos < s.size()) {
            std::size_t at = pos;
            char32_t cp = NextCodepoint(s, pos);
            if (cp == U' ')
                breakAt = at;
            x = cp == U'\t' && tabWidth > 0 ? (x / tabWidth + 1) * tabWidth : x + face.Glyph(cp).Advance;
            if (x > width && cp != U' ') {
                overflow = true;
                break;
            }
        }
        if (!overflow) {
            Slice(line, start, s.size(), out);
            return;
        }
        if (breakAt == std::string::npos || breakAt == start) {
            // No space to break at: the first word runs to its end and is clipped on drawing.
            std::size_t wordStart = s.find_first_not_of(' ', start);
            std::size_t end = wordStart == std::string::npos ? std::string::npos : s.find(' ', wordStart);
            if (end == std::string::npos) {
                Slice(line, start, s.size(), out);
                return;
            }
            Slice(line, start, end, out);
            start = end + 1;
            continue;
        }
        Slice(line, start, breakAt, out);
        start = breakAt + 1;
    }
}

// Shortens a line wider than width to the longest head that fits with "..." after it; "..." alone when
// nothing fits.
void AddEllipsis(TFontFace& face, TLine& line, int width, int tabWidth) {
    if (MeasuredWidth(face, line, tabWidth) <= width)
        return;
    // The pen only moves right, so the head kept ends at the last character that starts early enough.
    const int room = width - LineWidth(face, Ellipsis, 0);
    std::size_t keep = 0;
    int pen = 0;
    for (const TPlacedGlyph& placed : line.Glyphs) {
        if (pen > room)
            break;
        keep = placed.At;
        pen = placed.Glyph ? pen + placed.Glyph->Advance : (pen / tabWidth + 1) * tabWidth;
    }
    line.Text.resize(keep);
    line.Text += Ellipsis;
    line.Width = -1;
    if (line.UnderlineTo > keep)
        line.UnderlineFrom = std::string::npos;
}

} // namespace

// Draws glyph runs into the canvas's bitmap; a friend of TCanvas for its clip and origin.
class TTextPainter {
public:
    explicit TTextPainter(TCanvas& canvas)
        : FCanvas(canvas), FFace(canvas.Font().Face()), FColor(ToBgr(canvas.Font().Color())) {
        FCanvas.FBitmap->SetPixelFormat(pf24bit);
    }

    TFontFace& Face() { return FFace; }

    // One measured line (MeasuredWidth) of the given width with its cell's top-left corner at (x, y),
    // logical coordinates, within clip (device).
    void Line(int x, int y, const TLine& line, int width, int tabWidth, const TRect& clip,
              bool prefixUnderline) {
        TBitmap& bitmap = *FCanvas.FBitmap;
        x += FCanvas.FOrigin.X;
        y += FCanvas.FOrigin.Y;
        if (FCanvas.FBackgroundMode == bkOpaque) {
            TRect cell{x, y, x + width, y + FFace.Height()}, visible;
            if (IntersectRect(visible, cell, clip)) {
                TBgr back = ToBgr(FCanvas.FBrush.Color());
                for (int row = visible.Top; row < visible.Bottom; ++row)
                    FillPixels(bitmap.ScanLine(row) + 3 * visible.Left, visible.Width(), back);
            }
        }
        int baseline = y + FFace.Ascent();
        int pen = 0;
        int underlineLeft = 0, underlineRight = 0;
        for (const TPlacedGlyph& placed : line.Glyphs) {
            int advance;
            if (!placed.Glyph) {
                advance = (pen / tabWidth + 1) * tabWidth - pen;
            } else {
                Glyph(*placed.Glyph, x + pen, baseline, clip);
                advance = placed.Glyph->Advance;
            }
            if (placed.At == line.UnderlineFrom) {
                underlineLeft = pen;
                underlineRight = pen + advance;
            }
            pen += advance;
        }
        const TFontStyles style = FCanvas.FFont.Style();
        if (style.Contains(fsUnderline))
            Bar(x, x + width, baseline + FFace.UnderlinePosition(), FFace.UnderlineThickness(), clip);
        if (style.Contains(fsStrikeOut))
            Bar(x, x + width, baseline - FFace.StrikeOutPosition(), FFace.UnderlineThickness(), clip);
        if (prefixUnderline && underlineRight > underlineLeft)
            Bar(x + underlineLeft, x + underlineRight, baseline + 1, 1, clip);
    }

private:
    void Glyph(const TGlyph& g, int penX, int baseline, const TRect& clip) {
        TRect box{penX + g.Left, baseline - g.Top, penX + g.Left + g.Width, baseline - g.Top + g.Rows},
            visible;
        if (!IntersectRect(visible, box, clip))
            return;
        TBitmap& bitmap = *FCanvas.FBitmap;
        const int width = visible.Width();
        const std::size_t skipped = std::size_t(visible.Left - box.Left);
#if defined(__SSE2__)
        // Sixteen channels at a time need rows of six pixels; narrower glyphs go pixel by pixel.
        if (width >= 6) {
            const std::uint8_t* spread = SpreadCoverage(g).data();
            for (int y = visible.Top; y < visible.Bottom; ++y)
                BlendSpreadRow(bitmap.ScanLine(y) + 3 * visible.Left,
                               spread + 3 * (std::size_t(y - box.Top) * std::size_t(g.Width) + skipped),
                               3 * width, FPattern);
            return;
        }
#endif
        for (int y = visible.Top; y < visible.Bottom; ++y)
            BlendCoverageRow(bitmap.ScanLine(y) + 3 * visible.Left,
                             g.Coverage.data() + std::size_t(y - box.Top) * std::size_t(g.Width) + skipped,
                             width, FColor);
    }

    void Bar(int left, int right, int top, int rows, const TRect& clip) {
        TRect bar{left, top, right, top + rows}, visible;
        if (!IntersectRect(visible, bar, clip))
            return;
        for (int y = visible.Top; y < visible.Bottom; ++y)
            FillPixels(FCanvas.FBitmap->ScanLine(y) + 3 * visible.Left, visible.Width(), FColor);
    }

    TCanvas& FCanvas;
    TFontFace& FFace;
    TBgr FColor;
#if defined(__SSE2__)
    TColorPattern FPattern{FColor};
#endif
};

int TCanvas::TextOut(int x, int y, std::string_view text) {
    TTextPainter painter(*this);
    TLine& line = SingleLine(text);
    int width = MeasuredWidth(painter.Face(), line, 0);
    painter.Line(x, y, line, width, 0, DeviceClip(), false);
    FPenPos = {x + width, y};
    return width;
}

void TCanvas::TextRect(const TRect& r, int x, int y, std::string_view text) {
    TRect device = r, clip;
    OffsetRect(device, FOrigin.X, FOrigin.Y);
    if (!IntersectRect(clip, device, DeviceClip()))
        return;
    if (FBackgroundMode == bkOpaque) {
        TBgr back = ToBgr(FBrush.Color());
        FBitmap->SetPixelFormat(pf24bit);
        for (int row = clip.Top; row < clip.Bottom; ++row)
            FillPixels(FBitmap->ScanLine(row) + 3 * clip.Left, clip.Width(), back);
    }
    TTextPainter painter(*this);
    TLine& line = SingleLine(text);
    // The rectangle is already painted; the text cell must not paint again outside the glyphs' order.
    TBackgroundMode mode = FBackgroundMode;
    FBackgroundMode = bkTransparent;
    painter.Line(x, y, line, MeasuredWidth(painter.Face(), line, 0), 0, clip, false);
    FBackgroundMode = mode;
}

int TCanvas::TextWidth(std::string_view text) {
    return FFont.Face().TextWidth(text);
}

int TCanvas::TextHeight(std::string_view) {
    return FFont.Face().Height();
}

TSize TCanvas::TextExtent(std::string_view text) {
    return {TextWidth(text), TextHeight(text)};
}

int TCanvas::DrawText(std::string_view text, const TRect& r, TTextFormat format) {
    TRect copy = r;
    return DrawText(text, copy, format & ~DT_CALCRECT);
}

int TCanvas::DrawText(std::string_view text, TRect& r, TTextFormat format) {
    TFontFace& face = FFont.Face();
    // With DT_TABSTOP bits 8..15 are the tab size, not flags.
    int tabChars = 8;
    if ((format & DT_TABSTOP) != 0 && (format & DT_EXPANDTABS) != 0) {
        tabChars = int((format >> 8) & 0xFF);
        format &= ~TTextFormat(0xFF00);
    }
    int tabWidth = (format & DT_EXPANDTABS) != 0 ? tabChars * face.AverageCharWidth() : 0;
    int lineHeight = face.Height() + ((format & DT_EXTERNALLEADING) != 0 ? face.ExternalLeading() : 0);
    bool singleLine = (format & DT_SINGLELINE) != 0;
    bool prefixes = (format & DT_NOPREFIX) == 0;

    // Hard lines first (CR, LF, CRLF and LFCR each end one), then prefixes, word breaks and ellipses.
    // DrawText calls nothing that draws text, so one list per thread is never in use twice.
    thread_local TLineList lines;
    thread_local TLine unwrapped;
    lines.Clear();
    const bool wrap = !singleLine && (format & DT_WORDBREAK) != 0;
    auto addHard = [&](std::string_view h) {
        TLine& line = wrap ? unwrapped : lines.Add();
        if (wrap) {
            line.Text.clear();
            line.UnderlineFrom = std::string::npos;
            line.UnderlineTo = 0;
        }
        if (prefixes)
            StripPrefixes(h, line);
        else
            line.Text.assign(h);
        if (wrap)
            WrapLine(face, line, r.Width(), tabWidth, lines);
    };
    if (singleLine) {
        addHard(text);
    } else {
        std::size_t start = 0;
        bool any = false;
        for (std::size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '\r' && text[i] != '\n')
                continue;
            addHard(text.substr(start, i - start));
            any = true;
            if (i + 1 < text.size() && (text[i + 1] == '\r' || text[i + 1] == '\n') && text[i + 1] != text[i])
                ++i;
            start = i + 1;
        }
        if (start < text.size() || !any)
            addHard(text.substr(start));
    }
    if ((format & DT_END_ELLIPSIS) != 0) {
        for (TLine& line : lines)
            AddEllipsis(face, line, r.Width(), tabWidth);
    }

    int y = r.Top;
    int textHeight = int(lines.Size()) * lineHeight;
    if (text.empty())
        textHeight = singleLine ? lineHeight : 0;
    if (singleLine && (format & DT_VCENTER) != 0)
        y = r.Top + r.Height() / 2 - textHeight / 2;
    else if (singleLine && (format & DT_BOTTOM) != 0)
        y = r.Bottom - textHeight;

    if ((format & DT_CALCRECT) != 0) {
        int widest = 0;
        for (TLine& line : lines)
            widest = std::max(widest, MeasuredWidth(face, line, tabWidth));
        r.Right = r.Left + (text.empty() ? 0 : widest);
        r.Bottom = r.Top + textHeight;
        return textHeight;
    }
    if (text.empty())
        return 0;

    TRect clip = DeviceClip();
    if ((format & DT_NOCLIP) == 0) {
        TRect device = r;
        OffsetRect(device, FOrigin.X, FOrigin.Y);
        IntersectRect(clip, clip, device);
    }
    TTextPainter painter(*this);
    bool underline = prefixes && (format & DT_HIDEPREFIX) == 0;
    for (std::size_t i = 0; i < lines.Size(); ++i) {
        TLine& line = lines[i];
        int width = MeasuredWidth(face, line, tabWidth);
        int x = r.Left;
        if ((format & DT_CENTER) != 0)
            x = (r.Left + r.Right - width) / 2;
        else if ((format & DT_RIGHT) != 0)
            x = r.Right - width;
        if (!clip.IsEmpty())
            painter.Line(x, y + int(i) * lineHeight, line, width, tabWidth, clip, underline);
    }
    if (singleLine && (format & (DT_VCENTER | DT_BOTTOM)) != 0)
        return y - r.Top + textHeight;
    return textHeight;
}
