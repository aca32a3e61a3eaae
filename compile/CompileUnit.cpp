#include "compile/CompileUnit.h"

#include "compile/ShortenPath.h"
#include "platform/graphics/FontFace.h"
#include "platform/ui/Application.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"

#include <charconv>
#include <climits>
#include <string_view>

namespace {

constexpr int LabelHeight = 13;
constexpr int ProjectLabelWidth = 265;

// Markers of the compiler's messages in English, German and French, lower case.
constexpr const char* HintMarkers[] = {"hint: ", "hinweis: ", "suggestion: "};
constexpr const char* WarningMarkers[] = {"warning: ", "warnung: ", "avertissement: "};
constexpr const char* ErrorMarkers[] = {"error: ", "fehler: ", "erreur: "};
constexpr const char* FatalMarkers[] = {"fatal: ", "schwerwiegend: ", "fatale: "};

bool HasMarker(const std::string& Lower, const char* const (&Markers)[3]) {
    return ContainsAnyMarker(Lower, Markers[0], Markers[1], Markers[2]);
}

// Lower-cases the letters A to Z only. The markers are plain ASCII, and no other letter of a code page
// the compiler writes in lower-cases to one of theirs, so this finds what a locale-aware lower-casing
// would; it also keeps bytes that are not valid text as they are.
std::string LowerAscii(std::string Text) {
    for (char& C : Text)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Text;
}

// The whole text as a decimal integer with an optional sign, within the range of int.
bool ReadInteger(std::string_view Text, int& Value) {
    const char* First = Text.data();
    const char* Last = First + Text.size();
    if (First != Last && *First == '+')
        ++First;
    const auto [End, Error] = std::from_chars(First, Last, Value);
    return First != Last && Error == std::errc() && End == Last;
}

} // namespace

std::size_t LastCharPos(char Character, const std::string& Text) {
    const std::size_t At = Text.rfind(Character);
    return At == std::string::npos ? 0 : At + 1;
}

bool ContainsAnyMarker(const std::string& Text, const char* Marker1, const char* Marker2,
                       const char* Marker3) {
    return Text.find(Marker1) != std::string::npos || Text.find(Marker2) != std::string::npos ||
           Text.find(Marker3) != std::string::npos;
}

std::string FileNamePart(const std::string& Path) {
    const std::size_t At = Path.find_last_of("\\:");
    return At == std::string::npos ? Path : Path.substr(At + 1);
}

TCompileForm::TCompileForm(TComponent* AOwner) : TForm(AOwner) {
    BeginLoading();
    SetName("CompileForm");
    SetCaption("Compiling");
    SetBorderStyle(TFormBorderStyle::bsDialog);
    SetBorderIcons(0);
    SetPosition(poScreenCenter);
    SetColor(clBtnFace);
    Font().SetName("MS Sans Serif");
    Font().SetSize(8);
    SetClientSize(361, 165);

    PanelClient = new TPanel(this);
    PanelClient->SetName("PanelClient");
    PanelClient->SetParent(this);
    PanelClient->SetBounds(8, 5, 345, 124);

    auto bevel = [this](const char* Name, int Left, int Top, int Width) {
        auto* Bevel = new TBevel(this);
        Bevel->SetName(Name);
        Bevel->SetParent(PanelClient);
        Bevel->SetBounds(Left, Top, Width, 19);
        return Bevel;
    };
    auto label = [this](const char* Name, int Left, int Top, int Width, const char* Text,
                        TAlignment Alignment = taLeftJustify) {
        auto* Label = new TLabel(this);
        Label->SetName(Name);
        Label->SetParent(PanelClient);
        Label->SetBounds(Left, Top, Width, LabelHeight);
        Label->SetAlignment(Alignment);
        Label->SetShowAccelChar(false);
        Label->SetCaption(Text);
        return Label;
    };
    // Right-aligned labels get a fixed width ending at their right edge, so the edge stays put.
    auto number = [&](const char* Name, int Right, int Top, int Width) {
        return label(Name, Right - Width, Top, Width, "0", taRightJustify);
    };

    BevelProject = bevel("BevelProject", 10, 6, 324);
    LblProjectCaption = label("LblProjectCaption", 14, 9, 48, "Project:");
    LblProject = label("LblProject", 64, 9, ProjectLabelWidth, "Project filename");
    LblProject->SetTransparent(true);
    BevelStatus = bevel("BevelStatus", 10, 30, 324);
    LblStatusCaption = label("LblStatusCaption", 14, 33, 94, "Done:");
    LblStatus = label("LblStatus", 110, 33, 220, "There are errors.");
    BevelCurrentLine = bevel("BevelCurrentLine", 10, 54, 160);
    LblCurrentLineCaption = label("LblCurrentLineCaption", 14, 57, 70, "Current line:");
    LblCurrentLine = number("LblCurrentLine", 164, 57, 76);
    BevelTotalLines = bevel("BevelTotalLines", 174, 54, 160);
    LblTotalLinesCaption = label("LblTotalLinesCaption", 178, 57, 70, "Total lines:");
    LblTotalLines = number("LblTotalLines", 328, 57, 76);
    BevelHints = bevel("BevelHints", 10, 78, 105);
    LblHintsCaption = label("LblHintsCaption", 14, 81, 40, "Hints:");
    LblHints = number("LblHints", 110, 81, 50);
    BevelWarnings = bevel("BevelWarnings", 120, 78, 105);
    LblWarningsCaption = label("LblWarningsCaption", 124, 81, 52, "Warnings:");
    LblWarnings = number("LblWarnings", 219, 81, 40);
    BevelErrors = bevel("BevelErrors", 230, 78, 104);
    LblErrorsCaption = label("LblErrorsCaption", 234, 81, 40, "Errors:");
    LblErrors = number("LblErrors", 328, 81, 50);
    LblErrorReason = label("LblErrorReason", 8, 104, 329, "");
    LblErrorReason->Font().SetColor(clRed);
    LblErrorReason->SetVisible(false);

    BtnOk = new TButton(this);
    BtnOk->SetName("BtnOk");
    BtnOk->SetParent(this);
    BtnOk->SetBounds(144, 134, 75, 25);
    BtnOk->SetCaption("OK");
    BtnOk->SetDefault(true);
    BtnOk->SetEnabled(false);
    BtnOk->OnClick = [this](TObject* Sender) { BtnOkClick(Sender); };
    OnCloseQuery = [this](TObject* Sender, bool& CanClose) { FormCloseQuery(Sender, CanClose); };
    EndLoading();
}

void TCompileForm::Pump() {
    if (ProcessMessagesHook)
        ProcessMessagesHook();
    else
        Application->ProcessMessages();
}

void TCompileForm::SetStatusStyle(TFontStyles Style) {
    LblStatusCaption->Font().SetStyle(Style);
    LblStatus->Font().SetStyle(Style);
}

void TCompileForm::ShowStatus(const std::string& Caption, const std::string& Status) {
    LblStatusCaption->SetCaption(Caption + ":");
    LblStatus->SetCaption(Status);
}

void TCompileForm::Stop(TStopCause Cause) {
    if (!FAborted)
        FStopCause = Cause;
    FAborted = true;
}

std::string TCompileForm::StopReason() const {
    return FStopCause == TStopCause::scUser ? "Aborted by user." : "Error.";
}

void TCompileForm::StartProject(const std::string& ProjectName, bool ResetCounters) {
    SetTag(0);
    FAborted = false;
    FStopCause = TStopCause::scNone;
    ShowProject(ProjectName);
    SetStatusStyle({});
    if (ResetCounters) {
        FHints = 0;
        FWarnings = 0;
        FErrors = 0;
        FTotalLines = 0;
    }
    FCurrentLines = 0;
    FCurrentFile.clear();
    LblHints->SetCaption(std::to_string(FHints));
    LblWarnings->SetCaption(std::to_string(FWarnings));
    LblErrors->SetCaption(std::to_string(FErrors));
    LblCurrentLine->SetCaption(std::to_string(FCurrentLines));
    LblTotalLines->SetCaption(std::to_string(FTotalLines));
    ShowStatus("Preparing...", "");
    BtnOk->SetEnabled(true);
    BtnOk->SetCaption("Annuler");
    if (Visible())
        BringDialogToFront();
    else
        Show();
}

void TCompileForm::ShowProject(const std::string& ProjectName) {
    LblProject->SetCaption(
        ShortenPath(ProjectName, LblProject->ClientWidth(),
                    [this](const std::string& Text) { return LblProject->Font().Face().TextWidth(Text); }));
}

void TCompileForm::FinishProject(const std::string& Reason) {
    FCurrentFile.clear();
    FTotalLines += FCurrentLines;
    SetCurrentLine(0);
    // One line in the dialog's fixed size: a long reason loses the middle of the path it names (the
    // log keeps it whole).
    LblErrorReason->SetCaption(
        ShortenPathInText(Reason, LblErrorReason->ClientWidth(), [this](const std::string& Text) {
            return LblErrorReason->Font().Face().TextWidth(Text);
        }));
    LblErrorReason->SetVisible(!Reason.empty());
    SetStatusStyle({fsBold});
    LblStatusCaption->SetCaption("Done:");
    if (FAborted)
        LblStatus->SetCaption("Aborted.");
    else if (FErrors > 0)
        LblStatus->SetCaption("There are errors.");
    else if (FWarnings > 0)
        LblStatus->SetCaption("There are warnings.");
    else if (FHints > 0)
        LblStatus->SetCaption("There are hints.");
    else
        LblStatus->SetCaption("compiled.");
    BtnOk->SetCaption("OK");
    if (!Reason.empty() || LblStatus->Caption() == "Aborted.") {
        Hide();
        ShowModal();
    }
}

TLineKind TCompileForm::ClassifyLine(const std::string& Line) {
    if (Line.empty())
        return TLineKind::lkOther;
    if (IsProgressLine(Line))
        return TLineKind::lkProgress;
    const std::string Lower = LowerAscii(Line);
    if (HasMarker(Lower, HintMarkers)) {
        IncHints();
        return TLineKind::lkHint;
    }
    if (HasMarker(Lower, WarningMarkers)) {
        IncWarnings();
        return TLineKind::lkWarning;
    }
    if (HasMarker(Lower, ErrorMarkers)) {
        IncErrors();
        Stop(TStopCause::scError);
        return TLineKind::lkError;
    }
    if (HasMarker(Lower, FatalMarkers)) {
        IncErrors();
        Stop(TStopCause::scError);
        return TLineKind::lkFatal;
    }
    return TLineKind::lkOther;
}

bool TCompileForm::IsProgressLine(const std::string& Line) {
    const std::size_t Open = LastCharPos('(', Line);
    if (Open == 0)
        return false;
    if (Line.find(": ") != std::string::npos || Line.find('.') == std::string::npos)
        return false;
    const std::size_t Close = LastCharPos(')', Line);
    if (Close < Open)
        return false;
    // Views, not copies: a flood of progress lines passes here once a line.
    const std::string_view File = std::string_view(Line).substr(0, Open - 1);
    if (File.empty() || static_cast<unsigned char>(File.back()) <= 32)
        return false;
    int Count = 0;
    if (!ReadInteger(std::string_view(Line).substr(Open, Close - Open - 1), Count))
        return false;
    if (File != FCurrentFile)
        ShowCompiling(std::string(File));
    SetCurrentLine(Count);
    return true;
}

void TCompileForm::ShowCompiling(const std::string& FileName) {
    if (FileName == FCurrentFile)
        return;
    FCurrentFile = FileName;
    FTotalLines += FCurrentLines;
    SetCurrentLine(0);
    SetStatusStyle({});
    ShowStatus("Compiling", FileNamePart(FileName));
    BringDialogToFront();
    Pump();
}

void TCompileForm::ShowLinking(const std::string& Name) {
    FTotalLines += FCurrentLines;
    SetCurrentLine(0);
    SetStatusStyle({});
    ShowStatus("Linking", FileNamePart(Name));
    BringDialogToFront();
    Pump();
}

void TCompileForm::SetCurrentLine(int Count) {
    FCurrentLines = Count;
    LblCurrentLine->SetCaption(std::to_string(Count));
    LblTotalLines->SetCaption(std::to_string(FTotalLines + Count));
    BringDialogToFront();
    Pump();
}

void TCompileForm::IncHints() {
    LblHints->SetCaption(std::to_string(++FHints));
    Pump();
}

void TCompileForm::IncWarnings() {
    LblWarnings->SetCaption(std::to_string(++FWarnings));
    Pump();
}

void TCompileForm::IncErrors() {
    LblErrors->SetCaption(std::to_string(++FErrors));
    Pump();
}

void TCompileForm::BringDialogToFront() {
    if (Visible() && Application->Active())
        BringToFrontNoActivate();
}

void TCompileForm::BtnOkClick(TObject*) {
    if (BtnOk->Caption() != "OK") {
        Stop(TStopCause::scUser);
        return;
    }
    SetTag(1);
    Close();
}

void TCompileForm::FormCloseQuery(TObject*, bool& CanClose) {
    CanClose = Tag() == 1;
}
