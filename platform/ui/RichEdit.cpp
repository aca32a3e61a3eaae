#include "platform/ui/RichEdit.h"

#include "platform/graphics/Canvas.h"
#include "platform/graphics/FontFace.h"
#include "platform/ui/ScrollBarPainter.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int TextInset = 2;

void Fill(TCanvas& canvas, const TRect& r, TColor color) {
    canvas.Brush().SetStyle(bsSolid);
    canvas.Brush().SetColor(color);
    canvas.FillRect(r);
}

} // namespace

// --- TTextAttributes -------------------------------------------------------------------------------

void TTextAttributes::SelectionLook(TColor& color, TFontStyles& style) const {
    const TRichEdit& e = *FOwner;
    color = e.FInsertColor;
    style = e.FInsertStyle;
    if (e.FSelLength <= 0)
        return;
    int line = 0;
    int column = 0;
    e.LocatePosition(e.FSelStart, line, column);
    if (line >= int(e.FLines.size()))
        return;
    const auto& l = e.FLines[std::size_t(line)];
    std::size_t at = 0;
    TRichEdit::TRun single;
    for (const auto& run : e.LineRuns(l, single)) {
        if (std::size_t(column) < at + run.Length) {
            color = run.Color;
            style = run.Style;
            return;
        }
        at += run.Length;
    }
    color = l.BreakColor;
    style = l.BreakStyle;
}

TColor TTextAttributes::Color() const {
    TColor color;
    TFontStyles style;
    SelectionLook(color, style);
    return color;
}

TFontStyles TTextAttributes::Style() const {
    TColor color;
    TFontStyles style;
    SelectionLook(color, style);
    return style;
}

void TTextAttributes::SetColor(TColor value) {
    FOwner->ApplyToSelection(&value, nullptr);
}

void TTextAttributes::SetStyle(TFontStyles value) {
    FOwner->ApplyToSelection(nullptr, &value);
}

// --- TRichEditLines --------------------------------------------------------------------------------

int TRichEditLines::Count() const {
    return int(FOwner->FLines.size());
}

std::string TRichEditLines::Strings(int index) const {
    return std::string(FOwner->LineText(FOwner->FLines.at(std::size_t(index))));
}

int TRichEditLines::Add(const std::string& text) {
    TRichEdit& e = *FOwner;
    if (e.FMaxLength > 0 && e.TextLength() + int(text.size()) + 1 > e.FMaxLength)
        throw EOutOfResources("RichEdit line insertion error");
    e.AppendLine(text);
    e.FTextLength += int(text.size()) + 1;
    // Appending lays out only the new line, unless it brings in the scroll bar, which narrows them all.
    if (e.FRowsValid && e.FRowsClientWidth == e.ClientWidth() && e.FRowsClientHeight == e.ClientHeight()) {
        bool hadBar = int(e.FRows.size()) > e.VisibleLineCount();
        e.WrapLine(int(e.FLines.size()) - 1, e.FRowsWidth, e.FRows);
        if (!hadBar && int(e.FRows.size()) > e.VisibleLineCount())
            e.LayoutChanged();
    }
    e.FSelStart = e.TextLength();
    e.FSelLength = 0;
    e.Invalidate();
    e.Change();
    return int(e.FLines.size()) - 1;
}

void TRichEditLines::Clear() {
    TRichEdit& e = *FOwner;
    if (e.FLines.empty())
        return;
    e.FLines.clear();
    e.FChunks.clear();
    e.FMixedRuns.clear();
    e.FTextLength = 0;
    e.LayoutChanged();
    e.FSelStart = 0;
    e.FSelLength = 0;
    e.FTopLine = 0;
    e.Invalidate();
    e.Change();
}

std::string TRichEditLines::Text() const {
    std::string text;
    for (const auto& line : FOwner->FLines) {
        text += FOwner->LineText(line);
        text += "\r\n";
    }
    return text;
}

// --- TRichEdit -------------------------------------------------------------------------------------

TRichEdit::TRichEdit(TComponent* AOwner) : TCustomControl(AOwner) {
    SetControlStyle(csCaptureMouse | csClickEvents | csDoubleClicks | csOpaque);
    SetBounds(0, 0, 185, 89);
    SetColor(clWindow);
    SetTabStop(true);
    FInsertColor = Font().Color();
}

TRichEdit::~TRichEdit() = default;

void TRichEdit::SetBorderStyle(TRichEditBorderStyle value) {
    if (value == FBorderStyle)
        return;
    FBorderStyle = value;
    Realign();
    Invalidate();
}

int TRichEdit::EdgeWidth() const {
    return FBorderStyle == TRichEditBorderStyle::bsSingle ? 2 : 0;
}

std::string_view TRichEdit::LineText(const TLine& line) const {
    if (line.Length == 0)
        return {};
    return std::string_view(FChunks[line.Chunk].Data.get() + line.Offset, line.Length);
}

std::span<const TRichEdit::TRun> TRichEdit::LineRuns(const TLine& line, TRun& single) const {
    if (line.Mixed)
        return FMixedRuns[line.Mixed - 1];
    if (line.Length == 0)
        return {};
    single = {line.Length, line.TextColor, line.TextStyle};
    return {&single, 1};
}

void TRichEdit::SetLineRuns(TLine& line, std::vector<TRun> runs) {
    // Neighbours of the same look are one run; a line left with one look needs no list.
    std::vector<TRun> merged;
    for (const TRun& run : runs) {
        if (!merged.empty() && merged.back().Color == run.Color && merged.back().Style == run.Style)
            merged.back().Length += run.Length;
        else
            merged.push_back(run);
    }
    if (merged.size() <= 1) {
        if (!merged.empty()) {
            line.TextColor = merged.front().Color;
            line.TextStyle = merged.front().Style;
        }
        if (line.Mixed)
            FMixedRuns[line.Mixed - 1].clear(); // the slot stays; a line rarely turns plain again
        line.Mixed = 0;
        return;
    }
    if (line.Mixed) {
        FMixedRuns[line.Mixed - 1] = std::move(merged);
        return;
    }
    FMixedRuns.push_back(std::move(merged));
    line.Mixed = std::uint32_t(FMixedRuns.size());
}

void TRichEdit::AppendLine(const std::string& text) {
    TLine line{};
    line.Length = std::uint32_t(text.size());
    if (!text.empty()) {
        if (FChunks.empty() || FChunks.back().Size - FChunks.back().Used < text.size()) {
            // A new block when the line does not fit in what is left of the last; a line longer than
            // a block gets one of its own size. The unused end of the block before is left.
            const std::size_t size = std::max(ChunkSize, text.size());
            FChunks.push_back({std::make_unique_for_overwrite<char[]>(size), size, 0});
        }
        TChunk& chunk = FChunks.back();
        line.Chunk = std::uint32_t(FChunks.size() - 1);
        line.Offset = std::uint32_t(chunk.Used);
        std::copy(text.begin(), text.end(), chunk.Data.get() + chunk.Used);
        chunk.Used += text.size();
    }
    line.TextColor = FInsertColor;
    line.TextStyle = FInsertStyle;
    line.BreakColor = FInsertColor;
    line.BreakStyle = FInsertStyle;
    FLines.push_back(line);
}

void TRichEdit::LocatePosition(int position, int& line, int& column) const {
    if (position >= FTextLength) {
        line = int(FLines.size());
        column = 0;
        return;
    }
    if (position >= FTextLength / 2) {
        // A log is styled and scrolled near its end: walk back from there.
        int start = FTextLength;
        line = int(FLines.size());
        while (line > 0 && start > position) {
            --line;
            start -= int(FLines[std::size_t(line)].Length) + 1;
        }
        column = position - start;
        return;
    }
    line = 0;
    column = position;
    while (line < int(FLines.size()) && column > int(FLines[std::size_t(line)].Length)) {
        column -= int(FLines[std::size_t(line)].Length) + 1;
        ++line;
    }
    if (line >= int(FLines.size()))
        column = 0;
}

int TRichEdit::LineStart(int index) const {
    int start = 0;
    if (index >= int(FLines.size()) / 2) {
        start = FTextLength;
        for (int i = int(FLines.size()) - 1; i >= index; --i)
            start -= int(FLines[std::size_t(i)].Length) + 1;
        return start;
    }
    for (int i = 0; i < index; ++i)
        start += int(FLines[std::size_t(i)].Length) + 1;
    return start;
}

void TRichEdit::SetSelStart(int value) {
    value = std::clamp(value, 0, TextLength());
    FSelStart = value;
    FSelLength = 0;
    // Text typed at a position takes the format of the character before it.
    if (value > 0) {
        int line = 0;
        int column = 0;
        LocatePosition(value - 1, line, column);
        if (line < int(FLines.size())) {
            const auto& l = FLines[std::size_t(line)];
            FInsertColor = l.BreakColor;
            FInsertStyle = l.BreakStyle;
            std::size_t at = 0;
            TRun single;
            for (const auto& run : LineRuns(l, single)) {
                if (std::size_t(column) < at + run.Length) {
                    FInsertColor = run.Color;
                    FInsertStyle = run.Style;
                    break;
                }
                at += run.Length;
            }
        }
    }
}

void TRichEdit::SetSelLength(int value) {
    FSelLength = std::clamp(value, 0, TextLength() - FSelStart);
}

void TRichEdit::ApplyToSelection(const TColor* color, const TFontStyles* style) {
    if (FSelLength <= 0) {
        if (color)
            FInsertColor = *color;
        if (style)
            FInsertStyle = *style;
        return;
    }
    const int from = FSelStart;
    const int to = FSelStart + FSelLength;
    int firstLine = 0;
    int column = 0;
    LocatePosition(from, firstLine, column);
    int position = from - column;
    int lastLine = firstLine;
    for (int index = firstLine; index < int(FLines.size()) && position < to; ++index) {
        auto& line = FLines[std::size_t(index)];
        lastLine = index;
        int lineStart = position;
        int lineEnd = position + int(line.Length); // the line break sits at lineEnd
        if (lineEnd >= from && lineStart < to) {
            // Split the runs at the selection's edges, then restyle the covered ones.
            int a = std::max(from, lineStart) - lineStart;
            int b = std::min(to, lineEnd) - lineStart;
            std::vector<TRun> runs;
            std::size_t at = 0;
            TRun single;
            for (const auto& run : LineRuns(line, single)) {
                std::size_t cuts[] = {at, std::clamp<std::size_t>(std::size_t(a), at, at + run.Length),
                                      std::clamp<std::size_t>(std::size_t(b), at, at + run.Length),
                                      at + run.Length};
                for (int k = 0; k < 3; ++k) {
                    if (cuts[k + 1] <= cuts[k])
                        continue;
                    TRun piece{cuts[k + 1] - cuts[k], run.Color, run.Style};
                    if (k == 1) {
                        if (color)
                            piece.Color = *color;
                        if (style)
                            piece.Style = *style;
                    }
                    runs.push_back(piece);
                }
                at += run.Length;
            }
            SetLineRuns(line, std::move(runs));
            if (lineEnd >= from && lineEnd < to) {
                if (color)
                    line.BreakColor = *color;
                if (style)
                    line.BreakStyle = *style;
            }
        }
        position = lineEnd + 1;
    }
    RelayoutLines(firstLine, lastLine);
    Invalidate();
}

void TRichEdit::RelayoutLines(int first, int last) {
    const bool current =
        FRowsValid && FRowsClientWidth == ClientWidth() && FRowsClientHeight == ClientHeight();
    if (!current || last != int(FLines.size()) - 1) {
        LayoutChanged();
        return;
    }
    const bool hadBar = int(FRows.size()) > VisibleLineCount();
    while (!FRows.empty() && FRows.back().Line >= first)
        FRows.pop_back();
    for (int i = first; i <= last; ++i)
        WrapLine(i, FRowsWidth, FRows);
    if (hadBar != (int(FRows.size()) > VisibleLineCount()))
        LayoutChanged();
}

TColor TRichEdit::LineColor(int index) const {
    const auto& line = FLines.at(std::size_t(index));
    if (line.Length == 0)
        return line.BreakColor;
    return line.Mixed ? FMixedRuns[line.Mixed - 1].front().Color : line.TextColor;
}

TFontStyles TRichEdit::LineStyle(int index) const {
    const auto& line = FLines.at(std::size_t(index));
    if (line.Length == 0)
        return line.BreakStyle;
    return line.Mixed ? FMixedRuns[line.Mixed - 1].front().Style : line.TextStyle;
}

int TRichEdit::LineHeight() {
    return std::max(1, Canvas().TextHeight("Ag"));
}

int TRichEdit::VisibleLineCount() {
    return std::max(1, (ClientHeight() - 2 * TextInset) / LineHeight());
}

int TRichEdit::RowCount() {
    return int(Rows().size());
}

int TRichEdit::MaxTopLine() {
    return std::max(0, RowCount() - VisibleLineCount());
}

int TRichEdit::ScrollBarWidth() {
    return RowCount() > VisibleLineCount() ? TVScrollBar::Width : 0;
}

void TRichEdit::SetWordWrap(bool value) {
    if (value == FWordWrap)
        return;
    FWordWrap = value;
    LayoutChanged();
    Invalidate();
}

void TRichEdit::LayoutChanged() {
    FRowsValid = false;
}

void TRichEdit::Resize() {
    LayoutChanged();
    TCustomControl::Resize();
}

int TRichEdit::MeasureRange(const TLine& line, std::size_t from, std::size_t to) {
    TCanvas& canvas = Canvas();
    TFont font = Font();
    int width = 0;
    std::size_t at = 0;
    const std::string_view text = LineText(line);
    TRun single;
    for (const TRun& run : LineRuns(line, single)) {
        std::size_t a = std::max(from, at);
        std::size_t b = std::min(to, at + run.Length);
        if (a < b) {
            font.SetStyle(run.Style);
            canvas.SetFont(font);
            width += canvas.TextWidth(text.substr(a, b - a));
        }
        at += run.Length;
    }
    return width;
}

std::size_t TRichEdit::FitEnd(const TLine& line, std::size_t start, int width) {
    // Text widths add up glyph by glyph, so one walk finds the end; a row costs its own length only.
    const std::string_view text = LineText(line);
    TFont font = Font();
    std::size_t runStart = 0;
    std::size_t pos = start;
    int used = 0;
    TRun single;
    for (const TRun& run : LineRuns(line, single)) {
        const std::size_t runEnd = runStart + run.Length;
        if (runEnd > pos) {
            font.SetStyle(run.Style);
            TFontFace& face = font.Face();
            while (pos < runEnd) {
                std::size_t next = pos;
                NextCodepoint(text, next);
                used += face.TextWidth(text.substr(pos, next - pos));
                if (used > width)
                    return pos;
                pos = next;
            }
        }
        runStart = runEnd;
    }
    return pos;
}

std::size_t RowBreak(std::string_view Text, std::size_t Start, std::size_t Fit) {
    // A path has no blanks; cut after one of its separators it still reads as folders and a name.
    std::size_t at = Fit;
    while (at > Start && Text[at - 1] != ' ' && Text[at - 1] != '\\' && Text[at - 1] != '/')
        --at;
    return at > Start ? at : Fit;
}

void TRichEdit::WrapLine(int index, int width, std::vector<TRow>& rows) {
    const TLine& line = FLines[std::size_t(index)];
    const std::string_view text = LineText(line);
    std::size_t length = text.size();
    std::size_t start = 0;
    if (!FWordWrap || length == 0 || FitEnd(line, 0, width) == length) {
        rows.push_back({index, 0, length});
        return;
    }
    while (start < length) {
        std::size_t fit = FitEnd(line, start, width);
        if (fit < length)
            fit = RowBreak(text, start, fit);
        if (fit <= start)
            fit = start + 1;
        // Keep UTF-8 sequences whole.
        while (fit < length && (static_cast<unsigned char>(text[fit]) & 0xC0) == 0x80)
            ++fit;
        rows.push_back({index, start, fit});
        start = fit;
    }
}

const std::vector<TRichEdit::TRow>& TRichEdit::Rows() {
    // A new size reaches a box without a window as no size message, so the width is checked too.
    if (FRowsValid && FRowsClientWidth == ClientWidth() && FRowsClientHeight == ClientHeight())
        return FRows;
    FRowsClientWidth = ClientWidth();
    FRowsClientHeight = ClientHeight();
    // Lay out at the full width first; when that needs the scroll bar, again beside it.
    int fullWidth = ClientWidth() - 2 * TextInset;
    for (int pass = 0; pass < 2; ++pass) {
        int width = pass == 0 ? fullWidth : fullWidth - TVScrollBar::Width;
        FRows.clear();
        for (int i = 0; i < int(FLines.size()); ++i)
            WrapLine(i, std::max(1, width), FRows);
        FRowsWidth = std::max(1, width);
        if (int(FRows.size()) <= VisibleLineCount())
            break;
    }
    FRowsValid = true;
    return FRows;
}

void TRichEdit::ScrollLines(int count) {
    int top = std::clamp(FTopLine + count, 0, MaxTopLine());
    if (top == FTopLine)
        return;
    FTopLine = top;
    Invalidate();
}

void TRichEdit::Change() {
    if (OnChange)
        OnChange(this);
}

void TRichEdit::FontChanged() {
    if (FLines.empty())
        FInsertColor = Font().Color();
    LayoutChanged();
    Invalidate();
}

bool TRichEdit::WantsKey(std::uint16_t Key) const {
    return Key >= VK_LEFT && Key <= VK_DOWN;
}

void TRichEdit::WndProc(TMessage& Message) {
    switch (Message.Msg) {
    case EM_LINESCROLL:
        ScrollLines(int(Message.LParam));
        Message.Result = 1;
        return;
    case EM_SCROLLCARET: {
        int line = 0;
        int column = 0;
        LocatePosition(FSelStart, line, column);
        // The row holding the caret.
        const auto& rows = Rows();
        int caretRow = int(rows.size()) - 1;
        for (int r = 0; r < int(rows.size()); ++r)
            if (rows[std::size_t(r)].Line == line && std::size_t(column) <= rows[std::size_t(r)].End) {
                caretRow = r;
                break;
            }
        line = std::max(0, caretRow);
        if (line < FTopLine)
            ScrollLines(line - FTopLine);
        else if (line >= FTopLine + VisibleLineCount())
            ScrollLines(line - FTopLine - VisibleLineCount() + 1);
        return;
    }
    case WM_MOUSEWHEEL:
        if (AcceptsInput())
            ScrollLines(-int(Message.WParam) / 120 * 3);
        return;
    default:
        break;
    }
    TCustomControl::WndProc(Message);
}

void TRichEdit::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) {
    int barLeft = ClientWidth() - ScrollBarWidth();
    if (ScrollBarWidth() > 0 && X >= barLeft) {
        TRect bar{barLeft, 0, ClientWidth(), ClientHeight()};
        ScrollLines(TVScrollBar::PressDelta(bar, Y, FTopLine, MaxTopLine(), VisibleLineCount()));
    }
    if (CanFocus() && !Focused())
        SetFocus();
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TRichEdit::KeyDown(std::uint16_t& Key, TShiftState Shift) {
    switch (Key) {
    case VK_UP:
        ScrollLines(-1);
        break;
    case VK_DOWN:
        ScrollLines(1);
        break;
    case VK_PRIOR:
        ScrollLines(-VisibleLineCount());
        break;
    case VK_NEXT:
        ScrollLines(VisibleLineCount());
        break;
    case VK_HOME:
        if (Shift & ssCtrl)
            ScrollLines(-FTopLine);
        break;
    case VK_END:
        if (Shift & ssCtrl)
            ScrollLines(int(FLines.size()));
        break;
    default:
        break;
    }
    TCustomControl::KeyDown(Key, Shift);
}

void TRichEdit::Paint() {
    TCanvas& canvas = Canvas();
    int barWidth = ScrollBarWidth();
    int textWidth = ClientWidth() - barWidth;
    // Background.
    Fill(canvas, {0, 0, textWidth, ClientHeight()}, Color());
    // Lines from the top one, each run in its own colour and style.
    int h = LineHeight();
    canvas.Brush().SetStyle(bsClear);
    TFont font = Font();
    int y = TextInset;
    TRect savedClip = canvas.ClipRect();
    canvas.IntersectClipRect({0, 0, textWidth, ClientHeight()});
    const auto& rows = Rows();
    FTopLine = std::min(FTopLine, MaxTopLine());
    for (std::size_t r = std::size_t(FTopLine); r < rows.size() && y < ClientHeight(); ++r, y += h) {
        const TRow& row = rows[r];
        const TLine& line = FLines[std::size_t(row.Line)];
        const std::string_view text = LineText(line);
        int x = TextInset;
        std::size_t at = 0;
        TRun single;
        for (const TRun& run : LineRuns(line, single)) {
            std::size_t a = std::max(row.Start, at);
            std::size_t b = std::min(row.End, at + run.Length);
            at += run.Length;
            if (a >= b)
                continue;
            font.SetColor(Enabled() ? run.Color : clGrayText);
            font.SetStyle(run.Style);
            canvas.SetFont(font);
            x += canvas.TextOut(x, y, text.substr(a, b - a));
        }
    }
    canvas.SetClipRect(savedClip);
    if (barWidth > 0) {
        TVScrollBar::Paint(canvas, {textWidth, 0, ClientWidth(), ClientHeight()}, FTopLine, MaxTopLine(),
                           VisibleLineCount());
    }
}

void TRichEdit::DumpLines(TDumpLines& lines) const {
    for (std::size_t i = 0; i < FLines.size(); ++i) {
        TColor c = ColorToRGB(LineColor(int(i)));
        TFontStyles style = LineStyle(int(i));
        const char* styleName = style.Contains(fsBold) && style.Contains(fsItalic) ? "bold+italic"
                                : style.Contains(fsBold)                           ? "bold"
                                : style.Contains(fsItalic)                         ? "italic"
                                                                                   : "regular";
        char head[80];
        std::snprintf(head, sizeof head, "[%zu] color=%02X%02X%02X style=%s ", i, GetRValue(c), GetGValue(c),
                      GetBValue(c), styleName);
        lines.AddLine(std::string(head) + QuoteText(std::string(LineText(FLines[i]))));
    }
}
