#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The log file of one run of the installer, windowed or unattended, for the user to find and send:
// one line per event, each with the local time to the millisecond and the event's kind in brackets:
//
//   2026-12-15 10:30:17.123 [tool] "C:\IDE\Bin\DCC32.EXE" -U"..." -I"..." OrvCoreD11R.dpk
//
// | kind     | event                                                                         |
// |----------|-------------------------------------------------------------------------------|
// | start    | the program's version, its command line                                       |
// | ide      | an IDE detected, the IDE chosen                                               |
// | packages | the packages selected                                                         |
// | log      | a line the install or uninstall writes to the window's process log          |
// | tool     | a tool started: its command line (then folder, output lines, exit)           |
// | folder   | the tool's working folder                                                     |
// | output   | one line of the tool's output, every one, also those the window leaves out    |
// | exit     | the tool's exit status and how long it ran                                    |
// | registry | a registry value written or deleted, with its data before and after           |
// | file     | a file deleted (or that could not be)                                         |
// | message  | the text of a message box                                                     |
// | error    | a failure that ended the operation                                            |
// | outcome  | how the run ended                                                             |
//
// The file is UTF-8: text that is not (a tool's output in the system's code page) is converted, and
// control characters are written as \xNN. Lines end with a line feed and reach the disk as they are
// written, so a run that dies leaves its log.
//
// Its place is fixed once the operation is known (Open): lines written before are kept and written
// then. By default it is a new file in the user's log folder (DefaultRunLogFolder), named after the
// run's start to the millisecond and its operation, so that the names sort as the runs started. The
// folder keeps the KeptRunLogs newest logs of runs that did something, and apart from them as many
// of runs that changed nothing (a wizard closed without running, a refused command line), so that
// these never push an install's log out. What the run did is no part of the log: that is the run's
// result (install/RunResult.h).

inline constexpr std::size_t KeptRunLogs = 20;

class TRunLog {
public:
    TRunLog();
    TRunLog(const TRunLog&) = delete;
    TRunLog& operator=(const TRunLog&) = delete;
    ~TRunLog();

    // Creates the file and writes the lines kept so far. FileName empty: a new file in
    // DefaultRunLogFolder(), which is created when missing, named by RunLogFileName, and the folder's
    // older log files beyond KeptRunLogs are deleted. Otherwise that file, replaced when it exists.
    // Returns false, with OpenError(), when the file cannot be created; the log then keeps its lines in
    // memory. A second call does nothing and returns whether the first succeeded.
    bool Open(const std::string& Operation, const std::string& FileName = std::string());
    bool IsOpen() const { return FFile.is_open(); }
    bool Opened() const { return FOpenTried; }
    const std::string& FileName() const { return FFileName; }
    const std::string& OpenError() const { return FOpenError; }
    const std::string& Operation() const { return FOperation; }

    // One event; a text of several lines gives one log line per line, each with the kind.
    void Write(const std::string& Kind, const std::string& Text);
    // Why the file lacks lines written to it (a full disk), from the first write that failed; empty
    // while every line reached it.
    const std::string& WriteError() const { return FWriteError; }

    // When the run started, and the seconds since.
    std::chrono::system_clock::time_point Started() const { return FStarted; }
    double Seconds() const;

private:
    void KeepLine(const std::string& Prefix, const std::string& Line);
    void Flush();

    std::chrono::system_clock::time_point FStarted;
    std::chrono::steady_clock::time_point FStartedSteady;
    std::ofstream FFile;
    bool FOpenTried = false;
    std::string FFileName;
    std::string FOpenError;
    std::string FOperation;
    std::string FWriteError;
    std::vector<std::string> FKept;
    // The lines of the event being written, put together for one write.
    std::string FBurst;
};

// The run log the program's writers report to: the process runner, the install and uninstall with
// their registry edits, the file layer's deletions. Null when none (tests of single parts).
TRunLog* CurrentRunLog();
// Makes Log the current one (null: none) and connects or disconnects the file layer's observer.
void SetCurrentRunLog(TRunLog* Log);
// Writes to the current run log when there is one.
void RunLogWrite(const std::string& Kind, const std::string& Text);

// One tool run's end: every line of its output (lines end with CR LF, LF or a lone CR), then how it
// ended ("status 0", "not started", ...) and the milliseconds it ran.
void RunLogToolEnded(const std::string& Output, const std::string& Ending, std::int64_t Milliseconds);
// The user's log folder: %LOCALAPPDATA%\Orvalis Installer\Logs on Windows, on Linux
// $XDG_STATE_HOME/orvalis-installer/logs ($XDG_STATE_HOME defaulting to ~/.local/state). Empty when
// the system names no such place.
std::string DefaultRunLogFolder();
// "2026-12-15_103017-123_install.log" for a run started then (local time, to the millisecond). An
// operation that changed nothing carries its outcome after a dash: "..._install-refused.log".
std::string RunLogFileName(std::chrono::system_clock::time_point Started, const std::string& Operation);
// True for a name RunLogFileName gives, and for the names of earlier versions ("..._103017-2_install.log").
bool IsRunLogFileName(const std::string& Name);
// True for the log of a run that changed nothing: a wizard that ran no operation ("wizard"), an
// operation with an outcome after a dash.
bool IsIdleRunLogFileName(const std::string& Name);
// Deletes the log files of Folder (only the names IsRunLogFileName takes) but the Keep newest of the
// runs that did something and the Keep newest of those that did not (IsIdleRunLogFileName), by their
// time of last change, the name deciding between equal times.
void PruneRunLogs(const std::string& Folder, std::size_t Keep);
// The local time as the log's lines start: "2026-12-15 10:30:17.123".
std::string RunLogTimeText(std::chrono::system_clock::time_point Time);
