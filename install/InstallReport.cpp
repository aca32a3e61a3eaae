#include "install/InstallReport.h"

#include "compile/RunLog.h"
#include "platform/ui/Control.h"
#include "platform/ui/RichEdit.h"

#include <utility>

TInstallReport::TInstallReport(TRichEdit& Log, IProgressTarget& Progress,
                               std::function<void()> ProcessMessages, TControl* Info)
    : FLog(Log), FProgress(Progress), FProcessMessages(std::move(ProcessMessages)), FInfo(Info) {}

void TInstallReport::Log(const std::string& Line) {
    RunLogWrite("log", Line);
    FLog.Lines().Add(Line);
}

void TInstallReport::Advance(int Steps) {
    if (FProcessMessages)
        FProcessMessages();
    FProgress.SetPosition(FProgress.Position() + Steps);
}

void TInstallReport::SetInfo(const std::string& Text) {
    if (FInfo)
        FInfo->SetCaption(Text);
}
