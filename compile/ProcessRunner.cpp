#include "compile/ProcessRunner.h"

#include "platform/os/Process.h"

std::string RunCaptured(const std::string& CommandLine, const std::string& WorkingFolder,
                        const TMessagePump& ProcessMessages, const TErrorBox& ShowError) {
    TProcess Process;
    if (Process.Start(CommandLine, WorkingFolder))
        Process.CloseInput();
    else if (ShowError)
        ShowError(RunStartFailedText);
    if (ProcessMessages)
        ProcessMessages();
    // A process that did not start reports the end of its output at once, so the loop ends there.
    return ReadCapturedOutput(Process, ProcessMessages, ShowError);
}
