#pragma once

#include "install/ProgressTarget.h"
#include "install/RegistryJournal.h"

#include <functional>
#include <string>

class TControl;
class TRichEdit;

// One registry edit as the run log tells it: what was set, deleted or created, with the value's type
// and data before and after ("set HKCU\...\Library \"Search Path\": REG_SZ \"a\" -> REG_SZ \"a;b\"").
std::string RegistryEditText(const TRegEdit& Edit, const TRegValueState& Before);

// What the install steps and the uninstall report through: the process log, the progress bar, the
// information label above it and the window's message pump. None of them is owned. The process page
// wires it as TInstallReport(*ProcessLog, Bar, [] { Application->ProcessMessages(); }, LblInfo), Bar
// being a TProgressBarTarget over InstallProgress.
class TInstallReport {
public:
    // Info may be null (nothing shows the step); an empty pump lets no messages through.
    TInstallReport(TRichEdit& Log, IProgressTarget& Progress, std::function<void()> ProcessMessages,
                   TControl* Info = nullptr);

    // Appends one line to the process log.
    void Log(const std::string& Line);
    // Appends one line in red: a failure that ends the run.
    void LogError(const std::string& Line);
    // Lets pending window messages through, then moves the bar on by Steps (the bar clamps).
    void Advance(int Steps = 1);
    void SetInfo(const std::string& Text);
    IProgressTarget& Progress() { return FProgress; }

    // Told of every registry value or key the run writes or deletes, with its former state. By
    // default it writes the edit to the current run log (RunLog.h).
    TRegEditReport OnRegistryEdit;

private:
    TRichEdit& FLog;
    IProgressTarget& FProgress;
    std::function<void()> FProcessMessages;
    TControl* FInfo;
};
