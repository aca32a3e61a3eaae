#include "compile/ProcessRunner.h"

#include "compile/RunLog.h"
#include "platform/os/Process.h"

#include <chrono>
#include <optional>
#include <vector>

namespace {

using TClock = std::chrono::steady_clock;

// Follows a stop request through its grace time, the termination and the wait that may follow it.
class TStopFollower {
public:
    TStopFollower(TProcess& Process, const TStopRequest& StopRequested, TToolRun& Run)
        : FProcess(Process), FStopRequested(StopRequested), FRun(Run) {}

    // A run past Deadline is ended at once, without the grace a stop request gets.
    void SetDeadline(TClock::time_point Deadline) { FDeadline = Deadline; }
    // A tool that closed its output but keeps running gets the grace a stop request gets, counted from
    // then; nothing else would ever end the wait for its exit status.
    void OutputEnded() { FOutputEndedAt = TClock::now(); }

    // False once the run is to be given up.
    bool KeepGoing() {
        const TClock::time_point Now = TClock::now();
        EndPastDeadline(Now);
        EndLingering(Now);
        if (!FRequestedAt && FStopRequested && FStopRequested())
            FRequestedAt = Now;
        if (FRequestedAt && !FTerminatedAt && Now - *FRequestedAt >= std::chrono::milliseconds(StopGraceMs)) {
            FProcess.Terminate();
            FRun.Stopped = true;
            FTerminatedAt = Now;
        }
        return !FTerminatedAt || Now - *FTerminatedAt < std::chrono::milliseconds(StopAbandonMs);
    }

private:
    void EndPastDeadline(TClock::time_point Now) {
        if (!FDeadline || FTerminatedAt || Now < *FDeadline)
            return;
        FProcess.Terminate();
        FRun.TimedOut = true;
        FTerminatedAt = Now;
    }

    void EndLingering(TClock::time_point Now) {
        if (!FOutputEndedAt || FTerminatedAt ||
            Now - *FOutputEndedAt < std::chrono::milliseconds(StopGraceMs))
            return;
        FProcess.Terminate();
        FRun.Lingered = true;
        FTerminatedAt = Now;
    }

    TProcess& FProcess;
    const TStopRequest& FStopRequested;
    TToolRun& FRun;
    std::optional<TClock::time_point> FDeadline;
    std::optional<TClock::time_point> FRequestedAt;
    std::optional<TClock::time_point> FOutputEndedAt;
    std::optional<TClock::time_point> FTerminatedAt;
};

} // namespace

std::string LimitText(std::chrono::milliseconds Limit) {
    const auto Count = Limit.count();
    if (Count % 1000 != 0)
        return std::to_string(Count) + " ms";
    return std::to_string(Count / 1000) + (Count == 1000 ? " second" : " seconds");
}

TToolRun RunTool(const std::string& CommandLine, const std::string& WorkingFolder,
                 const TMessagePump& ProcessMessages, const TErrorBox& ShowError,
                 const TStopRequest& StopRequested, std::chrono::milliseconds TimeLimit) {
    const TClock::time_point Began = TClock::now();
    RunLogWrite("tool", CommandLine);
    RunLogWrite("folder", WorkingFolder);
    TToolRun Run;
    Run.TimeLimit = TimeLimit;
    if (const std::vector<std::string> Arguments = SplitCommandLine(CommandLine); !Arguments.empty())
        Run.Program = Arguments.front();
    TProcess Process;
    Run.Started = Process.Start(CommandLine, WorkingFolder);
    if (!Process.FirstStartFailure().empty())
        RunLogWrite("error",
                    "the tool's first start failed and it was started again: " + Process.FirstStartFailure());
    if (Run.Started) {
        Process.CloseInput();
    } else {
        Run.StartError = Process.ErrorText();
        RunLogWrite("error", "the tool could not be started: " + Run.StartError);
        if (ShowError)
            ShowError(std::string(RunStartFailedText) + "\n" + Run.StartError);
    }
    if (ProcessMessages)
        ProcessMessages();
    // A process that did not start reports the end of its output at once, so the loop ends there.
    TStopFollower Follower(Process, StopRequested, Run);
    if (TimeLimit.count() > 0)
        Follower.SetDeadline(Began + TimeLimit);
    bool Going = true;
    Run.Output =
        ReadCapturedOutput(Process, ProcessMessages, ShowError, [&] { return Going = Follower.KeepGoing(); });
    auto Elapsed = [&] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now() - Began).count();
    };
    if (!Run.Started) {
        RunLogToolEnded(Run.Output, "not started", Elapsed());
        return Run;
    }
    Follower.OutputEnded();
    while (Going && !Process.WaitForExit(RunQuietPumpMs)) {
        if (ProcessMessages)
            ProcessMessages();
        Going = Follower.KeepGoing();
    }
    Run.Ended = Process.WaitForExit(0);
    Run.Succeeded = Process.Succeeded() && !Run.Lingered;
    Run.ExitText = Process.ExitText();
    RunLogToolEnded(Run.Output,
                    Run.TimedOut  ? "ended after the time limit of " + LimitText(TimeLimit)
                    : Run.Stopped ? "ended at the user's request"
                    : Run.Lingered
                        ? "ended: it kept running " + LimitText(std::chrono::milliseconds(StopGraceMs)) +
                              " after closing its output"
                    : Run.Ended ? Run.ExitText
                                : "did not end",
                    Elapsed());
    return Run;
}

std::string RunCaptured(const std::string& CommandLine, const std::string& WorkingFolder,
                        const TMessagePump& ProcessMessages, const TErrorBox& ShowError) {
    return RunTool(CommandLine, WorkingFolder, ProcessMessages, ShowError).Output;
}

std::string ToolEndedText(const std::string& Tool, const TToolRun& Run) {
    if (!Run.Started)
        return Tool + " could not be started: " + Run.StartError;
    if (Run.TimedOut)
        return Tool + " ran longer than the time limit of " + LimitText(Run.TimeLimit) + " and was ended";
    if (Run.Stopped)
        return Tool + " was ended at the user's request";
    if (Run.Lingered)
        return Tool + " closed its output but kept running, and was ended after " +
               LimitText(std::chrono::milliseconds(StopGraceMs));
    if (!Run.Ended)
        return Tool + " did not end";
    return Tool + " ended with " + Run.ExitText;
}
