#pragma once

#include "install/ProcessLogReporter.h"
#include "install/RunRequest.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"

#include <string>

// The parts of a process page that the command line keeps out of sight, made before the reporter that
// writes to them.
struct TConsoleParts {
    // A bar that keeps its position within 0 .. Max and shows nothing.
    class TBar final : public IProgressTarget {
    public:
        int Max() const override { return FMax; }
        void SetMax(int Value) override { FMax = Value; }
        int Position() const override { return FPosition; }
        void SetPosition(int Value) override { FPosition = Value < 0 ? 0 : Value > FMax ? FMax : Value; }

    private:
        int FMax = 100;
        int FPosition = 0;
    };

    TRichEdit ConsoleLog{nullptr};
    TLabel ConsoleInfo{nullptr};
    TBar ConsoleBar;
    TCancelToken Cancel;
};

// The command line's reporter: every line the process log receives goes to standard output at once,
// as the window would show it; messages go to the message box, which an unattended run turns into a
// line of the run log (the window's texts are French, the console's English: the reasons a run ends
// reach standard error from its result). The compile dialog has no owner and is titled by the
// application's title. Where the window takes a press on "Annuler", the console takes a request to
// stop from outside (StopRequests.h): every pump looks for one and hands it to Cancel.
class TConsoleReporter : private TConsoleParts, public TProcessLogReporter {
public:
    explicit TConsoleReporter(const TCancelToken& Cancel);

    // A line of the console's own, in the process log's order.
    void Echo(const std::string& Line);

private:
    int FEchoed = 0;
};
