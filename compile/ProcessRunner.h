#pragma once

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
// - Every handle of the run (pipe ends, process) is released when the call returns; the tool itself
//   is not waited for beyond the end of its output.

// Shown when the tool cannot be started; the result is then the empty text.
inline constexpr const char* RunStartFailedText = "Fatal error: I could not execute the compiler !";
// Shown for a read from the pipe that fails.
inline constexpr const char* PipeReadErrorText = "Pipe read error, could not execute file !";

inline constexpr std::size_t RunReadChunkSize = 16;
inline constexpr int MaxRepeatedReadErrors = 3;
// While the tool is silent the window is pumped this often, so that it repaints at about the
// screen's pace and takes clicks, instead of freezing inside a read until the tool writes.
inline constexpr int RunQuietPumpMs = 10;

using TMessagePump = std::function<void()>;
using TErrorBox = std::function<void(const std::string& Text)>;

// Reads Source until its end in chunks of RunReadChunkSize bytes, pumping messages after each read.
// Source offers `std::ptrdiff_t Read(void*, std::size_t)` (bytes read, 0 at the end, -1 on an error)
// and may offer `bool WaitForOutput(int TimeoutMs)` (as TProcess does): then no read is made before
// it says one is ready, and messages are pumped every RunQuietPumpMs while it is not.
// A chunk counts up to its first zero byte: the rest of that chunk is dropped, as the output is text.
template <class TSource>
std::string ReadCapturedOutput(TSource& Source, const TMessagePump& ProcessMessages,
                               const TErrorBox& ShowError) {
    std::string Output;
    char Buffer[RunReadChunkSize];
    int ErrorsInRow = 0;
    for (;;) {
        if constexpr (requires { Source.WaitForOutput(0); }) {
            while (!Source.WaitForOutput(RunQuietPumpMs))
                if (ProcessMessages)
                    ProcessMessages();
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
    }
    return Output;
}

// Starts CommandLine (program first, split as the IDE's tools split theirs) in WorkingFolder and
// returns its whole output. When the program cannot be started ShowError receives RunStartFailedText
// once and the result is empty. The window passes its application's ProcessMessages and a modal error
// box with one OK button.
std::string RunCaptured(const std::string& CommandLine, const std::string& WorkingFolder,
                        const TMessagePump& ProcessMessages, const TErrorBox& ShowError);
