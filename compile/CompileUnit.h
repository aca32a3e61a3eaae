#pragma once

#include "compile/LineKind.h"
#include "platform/ui/Form.h"

#include <cstdint>
#include <functional>
#include <string>

class TBevel;
class TButton;
class TLabel;
class TPanel;

// Why a build was stopped; the first cause wins.
enum class TStopCause : std::uint8_t { scNone, scError, scUser };

// The compile progress dialog: which file the compiler is at, the lines compiled, the hints, warnings
// and errors counted, and a button that stops the build or closes the finished dialog.
//
// | state              | entered by                               | button               | leaves by      |
// |--------------------|------------------------------------------|----------------------|----------------|
// | created            | construction                             | disabled, "OK"       | StartProject   |
// | building           | StartProject (shown, not modal)          | "Annuler": stops     | FinishProject  |
// | finished, passed   | FinishProject, no reason, not stopped    | "OK"                 | owner frees it |
// | finished, failed   | FinishProject with a reason or stopped   | "OK": Tag 1, closes  | the OK press   |
//
// Only a dialog whose Tag is 1 may close: the keyboard and the window's close request are refused.
// Every per-line operation lets the window process its messages before it returns, so a press on
// "Annuler" is seen between two lines.
class TCompileForm : public TForm {
public:
    explicit TCompileForm(TComponent* AOwner);

    // Prepares and shows the dialog for a build; ResetCounters also clears the hint, warning, error
    // and total line counts.
    void StartProject(const std::string& ProjectName, bool ResetCounters);
    // Shows another project name during the build (shortened to the label, as StartProject shows
    // one), leaving the counts and the state as they are: the install's 64-bit builds say so there.
    void ShowProject(const std::string& ProjectName);
    // Shows the outcome. With a reason, or after a stop, the dialog turns modal and this returns once
    // the user has closed it with OK; otherwise it returns at once and the dialog stays as it is.
    void FinishProject(const std::string& Reason);

    // Classifies one output line, counting it and following the progress; an error or a fatal error
    // sets the stop flag.
    TLineKind ClassifyLine(const std::string& Line);
    // Recognises "file(lines)" and, when it is one, shows the file and the count.
    bool IsProgressLine(const std::string& Line);
    void ShowCompiling(const std::string& FileName);
    void ShowLinking(const std::string& Name);
    void SetCurrentLine(int Count);
    void IncHints();
    void IncWarnings();
    void IncErrors();
    // Raises the dialog without activating, moving or resizing it, while it is visible and the
    // application is the active one.
    void BringDialogToFront();

    void BtnOkClick(TObject* Sender);
    void FormCloseQuery(TObject* Sender, bool& CanClose);

    // The stop flag; Stop sets it and keeps the first cause.
    bool Aborted() const { return FAborted; }
    TStopCause StopCause() const { return FStopCause; }
    void Stop(TStopCause Cause);
    // "Aborted by user." for a stop the user asked for, "Error." for any other.
    std::string StopReason() const;

    unsigned Hints() const { return FHints; }
    unsigned Warnings() const { return FWarnings; }
    unsigned Errors() const { return FErrors; }
    int CurrentLines() const { return FCurrentLines; }
    // Wide, so that a tool that reports absurd counts cannot make the sum overflow.
    std::int64_t TotalLines() const { return FTotalLines; }
    const std::string& CurrentFile() const { return FCurrentFile; }

    // What the dialog calls to let pending messages through; the application's ProcessMessages unless
    // replaced (benchmarks and tests that count the pumps).
    std::function<void()> ProcessMessagesHook;

    TPanel* PanelClient;
    TBevel* BevelProject;
    TLabel* LblProjectCaption;
    TLabel* LblProject;
    TBevel* BevelStatus;
    TLabel* LblStatusCaption;
    TLabel* LblStatus;
    TBevel* BevelCurrentLine;
    TLabel* LblCurrentLineCaption;
    TLabel* LblCurrentLine;
    TBevel* BevelTotalLines;
    TLabel* LblTotalLinesCaption;
    TLabel* LblTotalLines;
    TBevel* BevelHints;
    TLabel* LblHintsCaption;
    TLabel* LblHints;
    TBevel* BevelWarnings;
    TLabel* LblWarningsCaption;
    TLabel* LblWarnings;
    TBevel* BevelErrors;
    TLabel* LblErrorsCaption;
    TLabel* LblErrors;
    TLabel* LblErrorReason;
    TButton* BtnOk;

private:
    void Pump();
    void SetStatusStyle(TFontStyles Style);
    void ShowStatus(const std::string& Caption, const std::string& Status);

    bool FAborted = false;
    TStopCause FStopCause = TStopCause::scNone;
    unsigned FHints = 0;
    unsigned FWarnings = 0;
    unsigned FErrors = 0;
    int FCurrentLines = 0;
    std::int64_t FTotalLines = 0;
    std::string FCurrentFile;
};

// The 1-based position of the last Character in Text; 0 when it does not occur.
std::size_t LastCharPos(char Character, const std::string& Text);
// True when Text contains any of the three markers.
bool ContainsAnyMarker(const std::string& Text, const char* Marker1, const char* Marker2,
                       const char* Marker3);
// The file-name part of a path: the text after its last backslash or colon.
std::string FileNamePart(const std::string& Path);
