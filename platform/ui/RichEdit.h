#pragma once

#include "platform/graphics/Font.h"
#include "platform/ui/CustomControl.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TRichEdit;

// The platform's out-of-resources error; a rich-text box raises it with "RichEdit line insertion error"
// when a line does not fit (MaxLength).
class EOutOfResources : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Format of the selection (or, with an empty selection, of the text inserted next).
class TTextAttributes {
public:
    TColor Color() const;
    void SetColor(TColor value);
    TFontStyles Style() const;
    void SetStyle(TFontStyles value);

private:
    friend class TRichEdit;
    explicit TTextAttributes(TRichEdit* owner) : FOwner(owner) {}
    // The look of the first selected character: what the platform's control reports for a selection.
    void SelectionLook(TColor& color, TFontStyles& style) const;
    TRichEdit* FOwner;
};

// The lines of a rich-text box.
class TRichEditLines {
public:
    int Count() const;
    // A copy of the line's text: the box keeps its text compactly, not as one string per line.
    std::string Strings(int index) const;
    std::string operator[](int index) const { return Strings(index); }
    // Appends a line in the current insertion format; returns its index.
    int Add(const std::string& text);
    void Clear();
    // The lines, each followed by CR LF.
    std::string Text() const;

private:
    friend class TRichEdit;
    explicit TRichEditLines(TRichEdit* owner) : FOwner(owner) {}
    TRichEdit* FOwner;
};

enum class TRichEditBorderStyle : std::uint8_t { bsNone, bsSingle };

// Where a wrapped row that starts at Start and has room up to Fit ends: after the last blank or path
// separator ('\\', '/') in Text[Start, Fit), or at Fit when there is none (a lone word too wide is cut
// where it must).
std::size_t RowBreak(std::string_view Text, std::size_t Start, std::size_t Fit);

// A read-only rich-text log. Text is held as lines; each character carries a colour and a font style.
// Positions (SelStart, SelLength) count the bytes of the UTF-8 text and every line break as one. The box
// shows as many whole lines as fit and scrolls by lines (EM_LINESCROLL, ScrollLines, the wheel, the scroll
// bar).
class TRichEdit : public TCustomControl {
public:
    explicit TRichEdit(TComponent* AOwner);
    ~TRichEdit() override;

    TRichEditLines& Lines() { return FLinesAccess; }
    const TRichEditLines& Lines() const { return FLinesAccess; }
    bool ReadOnly() const { return FReadOnly; }
    void SetReadOnly(bool value) { FReadOnly = value; }
    // Most characters the box holds; 0: no limit.
    int MaxLength() const { return FMaxLength; }
    void SetMaxLength(int value) { FMaxLength = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value);
    TRichEditBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TRichEditBorderStyle value);

    int SelStart() const { return FSelStart; }
    void SetSelStart(int value);
    int SelLength() const { return FSelLength; }
    void SetSelLength(int value);
    // Length of the whole text in character positions.
    int TextLength() const { return FTextLength; }
    TTextAttributes& SelAttributes() { return FSelAttributes; }

    // The first row shown, and scrolling by rows (clamped so the last row stays at the bottom at most).
    int TopLine() const { return FTopLine; }
    void ScrollLines(int count);
    // Rows that fit in the box, rows of the whole text, and the height of one.
    int VisibleLineCount();
    int RowCount();
    int LineHeight();

    // Colour and style of a line's first character (the line's format when it has no characters).
    TColor LineColor(int index) const;
    TFontStyles LineStyle(int index) const;

    void DumpLines(TDumpLines& lines) const override;
    void WndProc(TMessage& Message) override;
    bool WantsKey(std::uint16_t Key) const override;

    TNotifyEvent OnChange;

protected:
    void Paint() override;
    void Change();
    void FontChanged() override;
    bool HasCaption() const override { return false; }
    int EdgeWidth() const override;
    void MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y) override;
    void KeyDown(std::uint16_t& Key, TShiftState Shift) override;

private:
    friend class TTextAttributes;
    friend class TRichEditLines;
    struct TRun {
        std::size_t Length;
        TColor Color;
        TFontStyles Style;
    };
    // A long log holds a million lines and more, so a line is a small record: where its text lies in
    // the text store, and its look. A line whose text has one look (nearly all of them) keeps it here;
    // only a line of several looks has a run list of its own in FMixedRuns.
    struct TLine {
        std::uint32_t Chunk;  // which block of FChunks holds the text
        std::uint32_t Offset; // where the text starts in it
        std::uint32_t Length;
        std::uint32_t Mixed; // 1 + the index of the line's runs in FMixedRuns; 0: one look
        TColor TextColor;    // the look of the whole text when it has one
        TColor BreakColor;   // format of the line break (the line's format when empty)
        TFontStyles TextStyle;
        TFontStyles BreakStyle;
    };
    // The text of every line, appended in blocks that are never moved, so that growing the log never
    // copies what it holds. A line never spans two blocks; a line longer than a block gets its own.
    struct TChunk {
        std::unique_ptr<char[]> Data;
        std::size_t Size;
        std::size_t Used;
    };
    static constexpr std::size_t ChunkSize = std::size_t(1) << 20;
    struct TRow {
        int Line;
        std::size_t Start;
        std::size_t End;
    };
    const std::vector<TRow>& Rows();
    std::string_view LineText(const TLine& line) const;
    // The line's runs; a line of one look gives a single run held in single.
    std::span<const TRun> LineRuns(const TLine& line, TRun& single) const;
    // Stores a line's runs, as one look when they have one.
    void SetLineRuns(TLine& line, std::vector<TRun> runs);
    void AppendLine(const std::string& text);
    void WrapLine(int index, int width, std::vector<TRow>& rows);
    int MeasureRange(const TLine& line, std::size_t from, std::size_t to);
    // The end of the longest piece of the line from start that is at most width pixels wide, at a
    // character boundary.
    std::size_t FitEnd(const TLine& line, std::size_t start, int width);
    void LayoutChanged();
    void Resize() override;
    void ApplyToSelection(const TColor* color, const TFontStyles* style);
    // Lays out lines first .. last again after their look changed; only when they end the text and the
    // rows are current does this avoid a layout of the whole text.
    void RelayoutLines(int first, int last);
    // The first character position of a line.
    int LineStart(int index) const;
    void LocatePosition(int position, int& line, int& column) const;
    int MaxTopLine();
    int ScrollBarWidth();

    TRichEditLines FLinesAccess{this};
    TTextAttributes FSelAttributes{this};
    std::deque<TLine> FLines;
    std::vector<TChunk> FChunks;
    std::vector<std::vector<TRun>> FMixedRuns;
    int FTextLength = 0; // kept with the lines: a long log is asked for it once per appended line
    bool FReadOnly = false;
    int FMaxLength = 0;
    TRichEditBorderStyle FBorderStyle = TRichEditBorderStyle::bsSingle;
    int FSelStart = 0;
    int FSelLength = 0;
    TColor FInsertColor = clWindowText;
    TFontStyles FInsertStyle;
    int FTopLine = 0;
    bool FWordWrap = true;
    std::vector<TRow> FRows;
    bool FRowsValid = false;
    int FRowsWidth = 1;
    int FRowsClientWidth = -1;
    int FRowsClientHeight = -1;
};
