#include "compile/CompilerOutput.h"

#include "compile/CompileUnit.h"
#include "platform/ui/RichEdit.h"

#include <cstring>
#include <optional>

namespace {

constexpr char MarkedLineStart = '\x01';
constexpr const char* LinkerBanner = "Turbo Incremental Link";
constexpr const char* InsertionErrorText = "RichEdit line insertion error";

struct TLogStyle {
    std::optional<TColor> Color;
    TFontStyles Style;
};

bool StartsWithNoCase(const std::string& Text, std::size_t From, const char* Prefix) {
    const std::size_t Length = std::strlen(Prefix);
    if (Text.size() - From < Length)
        return false;
    for (std::size_t I = 0; I < Length; ++I) {
        char A = Text[From + I];
        char B = Prefix[I];
        if (A >= 'a' && A <= 'z')
            A = char(A - 'a' + 'A');
        if (B >= 'a' && B <= 'z')
            B = char(B - 'a' + 'A');
        if (A != B)
            return false;
    }
    return true;
}

bool IsBanner(const std::string& Text) {
    std::size_t From = 0;
    while (From < Text.size() && Text[From] == ' ')
        ++From;
    // The compilers of Delphi 2010 and later name their maker Embarcadero.
    for (const char* Start :
         {"MAKE version", "Borland ", "CodeGear ", "Embarcadero ", "Copyright ", LinkerBanner})
        if (StartsWithNoCase(Text, From, Start))
            return true;
    return false;
}

std::string Trim(const std::string& Text) {
    const std::size_t First = Text.find_first_not_of(' ');
    if (First == std::string::npos)
        return {};
    return Text.substr(First, Text.find_last_not_of(' ') - First + 1);
}

// The project being linked, as the information label names it: after its first ":", before its
// first "(", without surrounding blanks.
std::string LinkedName(const std::string& Info) {
    std::string Name = Info;
    if (const std::size_t Colon = Name.find(':'); Colon != std::string::npos)
        Name.erase(0, Colon + 1);
    if (const std::size_t Paren = Name.find('('); Paren != std::string::npos)
        Name.erase(Paren);
    return Trim(Name);
}

// The style of a new log line, by the first rule that applies; the flag tells whether the line fell
// through to the kind rules that let the linker's banner switch the dialog to linking.
TLogStyle StyleOf(const std::string& Text, bool Marked, TLineKind Kind, bool& ByKind) {
    ByKind = false;
    if (Marked)
        return {clGray, {fsBold}};
    if (Text[0] == '\t' && Text.rfind("\tLoaded ", 0) != 0)
        return {clGray, {}};
    if (Text[0] == '[')
        return {std::nullopt, {fsBold}};
    if (Text == "PackagesAreUpToDate")
        return {clTeal, {}};
    ByKind = true;
    switch (Kind) {
    case TLineKind::lkHint:
        return {clGreen, {}};
    case TLineKind::lkWarning:
        return {clMaroon, {}};
    case TLineKind::lkError:
        return {clRed, {}};
    case TLineKind::lkFatal:
        return {clRed, {fsBold}};
    default:
        break;
    }
    if (IsBanner(Text))
        return {clGray, {fsItalic}};
    return {std::nullopt, {}};
}

bool KeepsFormat(const TLogStyle& Style) {
    return !Style.Color && Style.Style.Empty();
}

// Appends Text as a new line; false when the log refused it for its size.
bool AppendLine(TRichEdit& Log, const std::string& Text) {
    try {
        Log.Lines().Add(Text);
    } catch (const EOutOfResources& E) {
        if (std::strstr(E.what(), InsertionErrorText) == nullptr)
            throw;
        return false;
    }
    return true;
}

void ApplyStyle(TRichEdit& Log, const std::string& Text, const TLogStyle& Style) {
    // The new line ends just before the log's final line break.
    Log.SetSelStart(Log.TextLength() - int(Text.size()) - 1);
    Log.SetSelLength(int(Text.size()));
    if (Style.Color)
        Log.SelAttributes().SetColor(*Style.Color);
    Log.SelAttributes().SetStyle(Style.Style);
    Log.SetSelLength(0);
}

} // namespace

void HandleCompilerOutput(const std::string& Line, TCompilerOutputTarget& Target) {
    TCompileForm& Dialog = Target.Dialog;
    const bool Marked = !Line.empty() && Line[0] == MarkedLineStart;
    const std::string Text = Marked ? Line.substr(1) : Line;
    const bool WasAborted = Dialog.Aborted();
    const TLineKind Kind = Dialog.ClassifyLine(Text);
    if (Kind == TLineKind::lkError && Target.ErrorLines)
        ++*Target.ErrorLines;
    if (Kind == TLineKind::lkFatal && Target.FatalLines)
        ++*Target.FatalLines;
    // Only the error that stops the build is still logged; a user's stop that arrives while this line is
    // classified (the dialog pumps messages) stops logging at once.
    const bool StopsHere = !WasAborted && (Kind == TLineKind::lkError || Kind == TLineKind::lkFatal);
    if (Dialog.Aborted()) {
        Target.ErrorReason = Dialog.StopReason();
        if (!StopsHere)
            return;
        if (Target.FirstErrorLine && Target.FirstErrorLine->empty())
            *Target.FirstErrorLine = Text;
    }
    if (Kind == TLineKind::lkProgress)
        return;
    if (Text.empty() && Target.LastLoggedLine.empty())
        return;
    Target.LastLoggedLine = Text;
    if (!AppendLine(Target.Log, Text) || Text.empty())
        return;
    bool ByKind = false;
    const TLogStyle Style = StyleOf(Text, Marked, Kind, ByKind);
    // The log's own format for appended text is regular in its font's colour; a line that keeps it
    // needs no selection work, which matters for the long plain runs of a big build.
    if (!KeepsFormat(Style))
        ApplyStyle(Target.Log, Text, Style);
    if (ByKind && Kind != TLineKind::lkError && Kind != TLineKind::lkFatal &&
        Text.find(LinkerBanner) != std::string::npos)
        Dialog.ShowLinking(LinkedName(Target.Info.Caption()));
}

unsigned DistinctErrors(unsigned ErrorLines, unsigned FatalLines) {
    return ErrorLines > 0 ? ErrorLines : FatalLines;
}

void HandleCompilerText(const std::string& Output, TCompilerOutputTarget& Target) {
    std::string Line;
    std::size_t Start = 0;
    const std::size_t Size = Output.size();
    while (Start < Size) {
        // A plain scan: find_first_of with a two-character set asks memchr once per character.
        std::size_t End = Start;
        while (End < Size && Output[End] != '\r' && Output[End] != '\n')
            ++End;
        Line.assign(Output, Start, End - Start);
        HandleCompilerOutput(Line, Target);
        if (End == Size)
            return;
        Start = End + (Output[End] == '\r' && End + 1 < Size && Output[End + 1] == '\n' ? 2 : 1);
    }
}
