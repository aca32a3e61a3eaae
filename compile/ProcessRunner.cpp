#include "compile/ProcessRunner.h"

#include "compile/RunLog.h"
#include "platform/os/Process.h"

#include <chrono>

std::string RunCaptured(const std::string& CommandLine, const std::string& WorkingFolder,
                        const TMessagePump& ProcessMessages, const TErrorBox& ShowError) {
    const auto Started = std::chrono::steady_clock::now();
    RunLogWrite("tool", CommandLine);
    RunLogWrite("folder", WorkingFolder);
    TProcess Process;
    const bool Running = Process.Start(CommandLine, WorkingFolder);
    if (Running) {
        Process.CloseInput();
    } else {
        RunLogWrite("error", "the tool could not be started: " + Process.ErrorText());
        if (ShowError)
            ShowError(RunStartFailedText);
    }
    if (ProcessMessages)
        ProcessMessages();
    // A process that did not start reports the end of its output at once, so the loop ends there.
    std::string Output = ReadCapturedOutput(Process, ProcessMessages, ShowError);
    // Only the log wants the status: the tool has closed its output, so it has ended or is ending.
    if (CurrentRunLog()) {
        const int Status = Running ? Process.Wait() : -1;
        const auto Elapsed = std::chrono::steady_clock::now() - Started;
        RunLogToolEnded(Output, Status,
                        std::chrono::duration_cast<std::chrono::milliseconds>(Elapsed).count());
    }
    return Output;
}
