#pragma once

#include "install/RunReporter.h"

#include <functional>
#include <string>

class TControl;
class TRichEdit;

// One registry edit as the run log tells it: what was set, deleted or created, with the value's type
// and data before and after ("set HKCU\...\Library \"Search Path\": REG_SZ \"a\" -> REG_SZ \"a;b\"").
std::string RegistryEditText(const TRegEdit& Edit, const TRegValueState& Before);
// A value's type and data as that text gives them: "REG_SZ" ("type 11" for a type without a name);
// strings without their terminating zeros (a multi-string's strings joined by " | "), a DWORD in
// decimal, other data as hexadecimal bytes.
std::string RegTypeName(DWORD Type);
std::string RegDataText(DWORD Type, const std::string& Data);
// The state an edit leaves its value in: missing for a deletion and for a key's creation.
TRegValueState RegEditAfter(const TRegEdit& Edit);

// A reporter over a process log, a progress bar, the information label above it and a message pump:
// the window's process page, or the command line's log that no one sees but that echoes its lines.
// None of them is owned. Every line also goes to the current run log (RunLog.h). Messages go to a
// message box unless OnMessage is set; the compile dialog has no owner and the build no title unless
// a front end says otherwise.
class TProcessLogReporter : public IRunReporter {
public:
    // Info may be null (nothing shows the step); an empty pump lets no messages through.
    TProcessLogReporter(TRichEdit& Log, IProgressTarget& Progress, std::function<void()> ProcessMessages,
                        TControl* Info = nullptr);

    IProgressTarget& Progress() override { return FProgress; }
    void Log(const std::string& Line) override;
    void LogError(const std::string& Line) override;
    void SetInfo(const std::string& Text) override;
    void ProcessMessages() override;
    void Message(const std::string& Text) override;
    // A question box; with OnMessage set, the text goes there and no one answers.
    int Choose(const std::string& Text, const std::vector<std::string>& Buttons) override;
    void RegistryEdited(const TRegEdit& Edit, const TRegValueState& Before) override;
    void FileDeleted(const std::string&) override {}
    void CompilerOutput(const std::string& Output, TCompileForm& Dialog, std::string& ErrorReason,
                        std::string& FirstErrorLine, unsigned& Errors) override;
    TForm* DialogOwner() override { return FDialogOwner; }
    std::string Caption() override;

    // By default an edit is written to the current run log.
    TRegEditReport OnRegistryEdit;
    std::function<void(const std::string& Text)> OnMessage;
    void SetDialogOwner(TForm* Owner) { FDialogOwner = Owner; }
    // The caption that titles the build; without one, the dialog owner's.
    void SetCaption(const std::string& Caption) { FCaption = Caption; }
    // The last line the compiler output wrote to the log (runs of empty lines are logged as one).
    std::string LastLoggedLine;

private:
    TRichEdit& FLog;
    IProgressTarget& FProgress;
    std::function<void()> FProcessMessages;
    TControl* FInfo;
    TForm* FDialogOwner = nullptr;
    std::string FCaption;
};
