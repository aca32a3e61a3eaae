#include "app/ConsoleReporter.h"

#include "platform/os/StopRequests.h"
#include "platform/ui/Application.h"

#include <algorithm>
#include <cstdio>

namespace {

void PrintLine(const std::string& Text) {
    std::fputs(Text.c_str(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

TConsoleReporter::TConsoleReporter(const TCancelToken& Cancel)
    : TProcessLogReporter(
          ConsoleLog, ConsoleBar,
          [this] {
              Application->ProcessMessages();
              if (OutsideStopRequested())
                  TConsoleParts::Cancel.Request();
          },
          &ConsoleInfo) {
    TConsoleParts::Cancel = Cancel;
    SetCaption(Application->Title());
    ConsoleLog.OnChange = [this](TObject*) {
        // A log that dropped lines of its own starts the count again.
        FEchoed = std::min(FEchoed, ConsoleLog.Lines().Count());
        for (; FEchoed < ConsoleLog.Lines().Count(); ++FEchoed)
            PrintLine(ConsoleLog.Lines()[FEchoed]);
    };
}

void TConsoleReporter::Echo(const std::string& Line) {
    ConsoleLog.Lines().Add(Line);
}
