#pragma once

#include <cstddef>
#include <string>
#include <sys/types.h>
#include <vector>

// Splits a command line the way the IDE's tools split theirs: blanks (space, tab) separate arguments
// outside double quotes; double quotes group and are removed, also inside an argument (-U"a b" gives
// -Ua b); backslashes are ordinary characters. An unclosed quote runs to the end of the line.
std::vector<std::string> SplitCommandLine(const std::string& CommandLine);

// Value in double quotes, ready to be put into a command line. No such line can carry a double quote
// inside a value, so a value holding one raises ECommandLineError naming the value.
std::string QuoteArgument(const std::string& Value);

// The folders of this process's PATH, in order, as programs started by the user's session find their
// files: on Windows separated by ";" (a folder in double quotes loses them), elsewhere by ":". Empty
// entries are left out.
std::vector<std::string> SearchPathFolders();

// A child process started from a command line, never through a shell, with its standard output and
// standard error on one pipe (mixed in the order written) and its standard input on another.
//
// Program lookup: a first argument with a delimiter ('/' or '\') is a path under the file layer's
// rules (Files.h); when it ends in ".exe" (any case) and is not found, the same path without the
// extension is tried. A bare name is looked up in PATH. Every other argument reaches the program
// unchanged, as data.
//
// The output pipe ends when every holder of its write end has closed it: the child and any process
// it started that inherited it. Only the child receives the pipe ends; this process keeps none of
// the child's ends open.
//
// The child and what it starts can be stopped as one: on Linux the child leads a process group of
// its own, on Windows it runs in a job object that ends every process in it when the job is closed
// or terminated.
class TProcess {
public:
    TProcess() = default;
    TProcess(const TProcess&) = delete;
    TProcess& operator=(const TProcess&) = delete;
    // Closes this side's pipe ends and collects the child's status if it has ended; a running child
    // is neither waited for nor stopped.
    ~TProcess();

    // Starts CommandLine in WorkingFolder (the current folder when empty). Returns false when the
    // program could not be started (not found, not executable, folder missing, empty line);
    // ErrorText() then says why, and Read() reports the end of the output at once.
    bool Start(const std::string& CommandLine, const std::string& WorkingFolder);

    // Reads up to Size bytes of the child's output, blocking until some arrive or the pipe ends.
    // Returns the number of bytes read; 0 when the pipe has ended; -1 on a read error, with the
    // system's code in LastError(). Interrupted reads are retried.
    std::ptrdiff_t Read(void* Buffer, std::size_t Size);

    // Waits until a Read would not block — output has arrived, the pipe has ended, or a read would
    // fail — or until TimeoutMs milliseconds have passed, whichever comes first, and tells which:
    // true when Read is ready, false when the time ran out. It never reads, and it is ready at once
    // when no child was started. A TimeoutMs of 0 only looks.
    //
    // It lets a window thread wait for a silent tool in short slices and pump its messages between
    // them. A version for a system whose window messages arrive through the kernel (Windows: the
    // wait for handles and messages together) may also return false early when a message arrives
    // for the calling thread; callers pump and ask again either way.
    bool WaitForOutput(int TimeoutMs);

    // Writes to the child's standard input; false on failure (LastError() tells why).
    bool WriteInput(const void* Data, std::size_t Size);
    // Closes the child's standard input, so that a child reading it sees its end.
    void CloseInput();

    // Waits for the child to end and returns its exit status (128 + signal number when a signal
    // ended it); -1 when no child was started.
    int Wait();
    // Waits at most TimeoutMs for the child to end; true once it has, its status then kept as Wait
    // gives it. True at once when no child was started. A TimeoutMs of 0 only looks.
    bool WaitForExit(int TimeoutMs);
    // Ends the child and every process it started that is still in its group or job, at once and
    // without asking them. Their end is then collected by Wait or WaitForExit.
    void Terminate();
    // How the ended child ended, in words for a log line: "status 1", "signal 11 (Segmentation
    // fault)", or on Windows an exception code "status 0xC0000005". Empty while it has not ended.
    std::string ExitText() const;
    // True when the child has ended and its status is 0.
    bool Succeeded() const { return FReaped && FExitStatus == 0; }

    bool Started() const { return FPid > 0; }
    pid_t ProcessId() const { return FPid; }
    // The program path that was started, after lookup.
    const std::string& ProgramPath() const { return FProgramPath; }
    const std::string& ErrorText() const { return FErrorText; }
    // Why the first attempt to start the program failed, when a failure that a second attempt
    // overcomes made Start try again (see win32/StartRetry.h); empty when one attempt did it.
    const std::string& FirstStartFailure() const { return FFirstStartFailure; }
    int LastError() const { return FLastError; }

private:
    void CloseAll();
    // Keeps how the child ended, from the system's status word (Linux) or exit code (Windows).
    void KeepStatus(int Status);
    // The part of Start that is the same on every system: the fields reset, the command line split,
    // the program looked up and the working folder checked. False, with ErrorText, when one fails.
    bool PrepareStart(const std::string& CommandLine, const std::string& WorkingFolder,
                      std::vector<std::string>& Arguments, std::string& Folder);

    pid_t FPid = -1;
    int FOutputRead = -1;
    // Output known to wait in the pipe: reads of it need no wait first, which spares a system call
    // for each of the small reads a captured run makes.
    std::size_t FReadyBytes = 0;
    int FInputWrite = -1;
    int FExitStatus = -1;
    int FSignal = 0; // the signal that ended the child (Linux), 0 for none
    bool FReaped = false;
    int FLastError = 0;
    std::string FProgramPath;
    std::string FErrorText;
    std::string FFirstStartFailure;
};
