/*
 * Passes a run's progress on to the controls it was given: log lines, bar steps and an optional
 * caption.
 */
#include "install/InstallReport.h"

#include "platform/ui/Control.h"
#include "platform/ui/RichEdit.h"

#include <utility>

TInstallReport::TInstallReport(TRichEdit& Log, IProgressTarget& Progress,
                               std::function<void()> ProcessMessages, TControl* Info)
    : FLog(Log), FProgress(Progress), FProcessMessages(std::move(ProcessMessages)), FInfo(Info) {}

void TInstallReport::Log(const std::string& Line) {
    FLog.Lines().Add(Line);
}

void TInstallReport::LogError(const std::string& Line) {
    FLog.Lines().Add(Line);
    // Counts back over the line and one character after it: with 50 characters of text and a
    // 9-character line, the selection starts at 40.
    FLog.SetSelStart(FLog.TextLength() - int(Line.size()) - 1);
    FLog.SetSelLength(int(Line.size()));
    FLog.SelAttributes().SetColor(clRed);
    FLog.SetSelLength(0);
}

void TInstallReport::Advance(int Steps) {
    // Handled before the position is read, so a handler that moves the bar is not overwritten.
    if (FProcessMessages)
        FProcessMessages();
    FProgress.SetPosition(FProgress.Position() + Steps);
}

void TInstallReport::SetInfo(const std::string& Text) {
    if (FInfo)
        FInfo->SetCaption(Text);
}
