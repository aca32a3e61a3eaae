#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>

// Runs a console tool hidden, with its standard output and standard error mixed on one pipe, and
// returns everything it wrote once the pipe has ended: when the tool and every process it started
// that inherited the pipe have closed it. The window stays alive meanwhile because the caller's
// message pump runs after every read and, while the tool writes nothing, every RunQuietPumpMs.
//
// Decisions the runner makes on its own:
// - The tool's standard input is closed at once, so a tool that reads its input sees its end instead
//   of waiting for text that never comes.
// - A read error other than the end of the pipe is shown and reading goes on; after
//   MaxRepeatedReadErrors failed reads in a row the loop ends, as the pipe cannot recover by then.
// - After the end of its output the tool's own end is waited for (the window still pumped), so that
//   its exit status can judge the run: a tool that crashed or failed without a word is no success.
//   A tool still running StopGraceMs after closing its output is ended then, and has failed.
// - A run the caller asks to stop gets StopGraceMs to end by itself; then the tool and every process
//   it started (its process group, or its job object on Windows) are ended. Should the pipe still
//   be held StopAbandonMs later, by a process that left the group, the run is given up.
// - A run given a time limit is ended as a stopped one is, without the grace, once the limit has
//   passed since its start; it has then failed.
// - Every handle of the run (pipe ends, process) is released when the call returns.

// Shown when the tool cannot be started; the result is then the empty text.
inline constexpr const char* RunStartFailedText = "Fatal error: I could not execute the compiler !";
// Shown for a read from the pipe that fails.
inline constexpr const char* PipeReadErrorText = "Pipe read error, could not execute file !";

inline constexpr std::size_t RunReadChunkSize = 16;
inline constexpr int MaxRepeatedReadErrors = 3;
// While the tool is silent the window is pumped this often, so that it repaints at about the
// screen's pace and takes clicks, instead of freezing inside a read until the tool writes.
inline constexpr int RunQuietPumpMs = 10;
inline constexpr int StopGraceMs = 3000;
inline constexpr int StopAbandonMs = 1000;

using TMessagePump = std::function<void()>;
using TErrorBox = std::function<void(const std::string& Text)>;
// Asked after every pump while a tool runs; true once the run is to be stopped.
using TStopRequest = std::function<bool()>;

// Reads Source until its end in chunks of RunReadChunkSize bytes, pumping messages after each read.
// Source offers `std::ptrdiff_t Read(void*, std::size_t)` (bytes read, 0 at the end, -1 on an error)
// and may offer `bool WaitForOutput(int TimeoutMs)` (as TProcess does): then no read is made before
// it says one is ready, and messages are pumped every RunQuietPumpMs while it is not.
// A chunk counts up to its first zero byte: the rest of that chunk is dropped, as the output is text.
// KeepReading, when given, is asked after every pump; false ends the loop there.
template <class TSource>
std::string ReadCapturedOutput(TSource& Source, const TMessagePump& ProcessMessages,
                               const TErrorBox& ShowError, const std::function<bool()>& KeepReading = {}) {
    std::string Output;
    char Buffer[RunReadChunkSize];
    int ErrorsInRow = 0;
    for (;;) {
        if constexpr (requires { Source.WaitForOutput(0); }) {
            while (!Source.WaitForOutput(RunQuietPumpMs)) {
                if (ProcessMessages)
                    ProcessMessages();
                if (KeepReading && !KeepReading())
                    return Output;
            }
        }
        const std::ptrdiff_t Got = Source.Read(Buffer, sizeof Buffer);
        if (Got == 0)
            break;
        if (Got < 0) {
            if (ShowError)
                ShowError(PipeReadErrorText);
            if (++ErrorsInRow >= MaxRepeatedReadErrors)
                break;
        } else {
            ErrorsInRow = 0;
            std::size_t Length = 0;
            while (Length < std::size_t(Got) && Buffer[Length] != '\0')
                ++Length;
            Output.append(Buffer, Length);
        }
        if (ProcessMessages)
            ProcessMessages();
        if (KeepReading && !KeepReading())
            break;
    }
    return Output;
}

// How one tool run went.
struct TToolRun {
    std::string Output;
    bool Started = false;
    std::string Program;                    // the program as the command line names it
    std::string StartError;                 // the system's reason when the program could not be started
    bool Ended = false;                     // the tool's end was seen, so Succeeded and ExitText are known
    bool Succeeded = false;                 // it ended with status 0
    std::string ExitText;                   // how it ended: "status 1", "signal 11 (Segmentation fault)", ...
    bool Stopped = false;                   // the runner ended it (or what it started) after a stop request
    bool TimedOut = false;                  // the runner ended it once its time limit had passed
    bool Lingered = false;                  // the runner ended it StopGraceMs after it closed its output
    std::chrono::milliseconds TimeLimit{0}; // the limit it was given; 0: none
};

// Starts CommandLine (program first, split as the IDE's tools split theirs) in WorkingFolder, reads
// its whole output and waits for its end. When the program cannot be started ShowError receives
// RunStartFailedText and, on the next line, the system's reason, once; the output is then empty.
// The window passes its application's ProcessMessages and a modal error box with one OK button.
// TimeLimit, when above zero, bounds the run (see above).
TToolRun RunTool(const std::string& CommandLine, const std::string& WorkingFolder,
                 const TMessagePump& ProcessMessages, const TErrorBox& ShowError,
                 const TStopRequest& StopRequested = {},
                 std::chrono::milliseconds TimeLimit = std::chrono::milliseconds(0));

// RunTool's output alone.
std::string RunCaptured(const std::string& CommandLine, const std::string& WorkingFolder,
                        const TMessagePump& ProcessMessages, const TErrorBox& ShowError);

// The log line that says how a tool that did not succeed ended: "DCC32 ended with status 1".
std::string ToolEndedText(const std::string& Tool, const TToolRun& Run);

// A time limit in words: "600 seconds", "1 second", "1500 ms".
std::string LimitText(std::chrono::milliseconds Limit);
