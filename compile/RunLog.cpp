#include "compile/RunLog.h"

#include "platform/os/FileDeleteObserver.h"
#include "platform/os/Files.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

TRunLog* Current = nullptr;

fs::path PathOf(const std::string& Utf8) {
    return fs::path(std::u8string(reinterpret_cast<const char8_t*>(Utf8.data()), Utf8.size()));
}

std::string Utf8Of(const fs::path& Path) {
    const std::u8string Text = Path.u8string();
    return std::string(reinterpret_cast<const char*>(Text.data()), Text.size());
}

// The program holds one thread, so the C library's shared result of localtime is safe here.
std::tm LocalTime(std::chrono::system_clock::time_point Time) {
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Time);
    std::tm Result{};
    if (const std::tm* Local = std::localtime(&Seconds))
        Result = *Local;
    return Result;
}

// Text as a log line may hold it: UTF-8 (8-bit text that is not UTF-8 comes from a tool and is in the
// system's code page), control characters other than the tab written as \xNN. Most lines are plain
// ASCII and go as they are.
bool IsPlainText(std::string_view Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) {
        const auto Byte = static_cast<unsigned char>(C);
        return (Byte >= 0x20 && Byte < 0x7f) || C == '\t';
    });
}

std::string Printable(std::string_view Text) {
    if (IsPlainText(Text))
        return std::string(Text);
    const std::string Utf8 = IsValidUtf8(Text) ? std::string(Text) : AnsiToUtf8(Text);
    std::string Result;
    Result.reserve(Utf8.size());
    for (char C : Utf8) {
        const auto Byte = static_cast<unsigned char>(C);
        if (Byte < 0x20 && C != '\t') {
            char Escaped[5];
            std::snprintf(Escaped, sizeof Escaped, "\\x%02x", Byte);
            Result += Escaped;
        } else if (Byte == 0x7f) {
            Result += "\\x7f";
        } else {
            Result += C;
        }
    }
    return Result;
}

// Each line of Text (ended by CR LF, LF or a lone CR; a last line without an end counts).
template <class TEach> void ForEachLine(std::string_view Text, TEach Each) {
    std::size_t Start = 0;
    while (Start < Text.size()) {
        std::size_t End = Start;
        while (End < Text.size() && Text[End] != '\r' && Text[End] != '\n')
            ++End;
        Each(Text.substr(Start, End - Start));
        if (End == Text.size())
            return;
        Start = End + (Text[End] == '\r' && End + 1 < Text.size() && Text[End + 1] == '\n' ? 2 : 1);
    }
}

void LogFileDelete(const std::string& Path, bool Deleted, const std::string& ErrorText) {
    RunLogWrite("file", Deleted ? "deleted " + Path : "could not delete " + Path + ": " + ErrorText);
}

bool AllDigits(const std::string& Text, std::size_t From, std::size_t Count) {
    if (From + Count > Text.size())
        return false;
    for (std::size_t I = From; I < From + Count; ++I)
        if (!std::isdigit(static_cast<unsigned char>(Text[I])))
            return false;
    return true;
}

} // namespace

TRunLog::TRunLog()
    : FStarted(std::chrono::system_clock::now()), FStartedSteady(std::chrono::steady_clock::now()) {}

TRunLog::~TRunLog() {
    if (Current == this)
        SetCurrentRunLog(nullptr);
}

bool TRunLog::Open(const std::string& Operation, const std::string& FileName) {
    if (FOpenTried)
        return IsOpen();
    FOpenTried = true;
    FOperation = Operation;
    if (!FileName.empty()) {
        FFileName = FileName;
        FFile.open(PathOf(FileName), std::ios::binary | std::ios::trunc);
    } else {
        const std::string Folder = DefaultRunLogFolder();
        if (Folder.empty()) {
            FOpenError = "the system names no folder for the user's logs";
            return false;
        }
        if (!ForceDirectories(Folder)) {
            FOpenError = "the folder " + Folder + " cannot be created";
            return false;
        }
        // A name no earlier run took: two runs may start within one millisecond. The next free
        // millisecond keeps the names in the order of the runs' starts.
        for (int Later = 0; Later < 1000 && !FFile.is_open(); ++Later) {
            const std::string Candidate =
                IncludeTrailingPathDelimiter(Folder) +
                RunLogFileName(FStarted + std::chrono::milliseconds(Later), Operation);
            if (FileExists(Candidate))
                continue;
            FFileName = Candidate;
            FFile.open(PathOf(Candidate), std::ios::binary | std::ios::trunc);
            break;
        }
        if (FFile.is_open())
            PruneRunLogs(Folder, KeptRunLogs);
    }
    if (!FFile.is_open()) {
        FOpenError = "the file " + FFileName + " cannot be created";
        FFileName.clear();
        return false;
    }
    for (const std::string& Line : FKept)
        FFile << Line << '\n';
    FKept.clear();
    Flush();
    return true;
}

void TRunLog::Flush() {
    if (!FFile.is_open() || !FWriteError.empty())
        return;
    FFile.flush();
    if (FFile.good())
        return;
    // The stream keeps no reason of its own; the failed write's is still the last one.
    const int Code = errno;
    FWriteError = "the log " + FFileName + " could not be written to its end" +
                  (Code != 0 ? std::string(": ") + std::strerror(Code) : std::string());
}

void TRunLog::Write(const std::string& Kind, const std::string& Text) {
    const std::string Prefix = RunLogTimeText(std::chrono::system_clock::now()) + " [" + Kind + "] ";
    if (!FFile.is_open()) {
        // Kept until the file is known.
        if (Text.empty())
            KeepLine(Prefix, "");
        else
            ForEachLine(Text, [&](std::string_view Line) { KeepLine(Prefix, Printable(Line)); });
        return;
    }
    // The event's lines are put together and reach the stream in blocks: a tool's whole output is one
    // event, and its lines are mostly plain text that needs no copy of its own.
    constexpr std::size_t BlockSize = 64 * 1024;
    FBurst.clear();
    auto Append = [&](std::string_view Line) {
        FBurst += Prefix;
        if (IsPlainText(Line))
            FBurst += Line;
        else
            FBurst += Printable(Line);
        FBurst += '\n';
        if (FBurst.size() >= BlockSize) {
            FFile.write(FBurst.data(), static_cast<std::streamsize>(FBurst.size()));
            FBurst.clear();
        }
    };
    if (Text.empty())
        Append({});
    else
        ForEachLine(Text, Append);
    FFile.write(FBurst.data(), static_cast<std::streamsize>(FBurst.size()));
    // The event's lines reach the disk together.
    Flush();
}

void TRunLog::KeepLine(const std::string& Prefix, const std::string& Line) {
    // A log that could not be created keeps none past a bound.
    if (!FOpenTried || FKept.size() < 100000)
        FKept.push_back(Prefix + Line);
}

double TRunLog::Seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - FStartedSteady).count();
}

TRunLog* CurrentRunLog() {
    return Current;
}

void SetCurrentRunLog(TRunLog* Log) {
    Current = Log;
    SetFileDeleteObserver(Log ? TFileDeleteObserver(LogFileDelete) : TFileDeleteObserver());
}

void RunLogWrite(const std::string& Kind, const std::string& Text) {
    if (Current)
        Current->Write(Kind, Text);
}

void RunLogToolEnded(const std::string& Output, const std::string& Ending, std::int64_t Milliseconds) {
    if (!Current)
        return;
    if (!Output.empty())
        Current->Write("output", Output);
    Current->Write("exit", Ending + " after " + std::to_string(Milliseconds) + " ms");
}

std::string DefaultRunLogFolder() {
    std::string Base;
    if (!GetSpecialFolderPath(CSIDL_LOCAL_APPDATA, Base) || Base.empty())
        return {};
    // Each system's own habit: a spelled-out folder name on Windows, a lower-case one on Linux.
    const std::string Own = PathDelim == '\\' ? "Orvalis Installer\\Logs" : "orvalis-installer/logs";
    return IncludeTrailingPathDelimiter(Base) + Own;
}

std::string RunLogFileName(std::chrono::system_clock::time_point Started, const std::string& Operation) {
    const std::tm Local = LocalTime(Started);
    const auto Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Started.time_since_epoch()).count() % 1000;
    char Stamp[80];
    std::snprintf(Stamp, sizeof Stamp, "%04d-%02d-%02d_%02d%02d%02d-%03d", Local.tm_year + 1900,
                  Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec,
                  int(Milliseconds));
    return Stamp + ("_" + Operation) + ".log";
}

namespace {

// The operation part of a log file's name ("install", "install-refused"), or empty when Name is none.
std::string RunLogOperation(const std::string& Name) {
    // YYYY-MM-DD_HHMMSS[-N]_operation[-outcome].log; the N of earlier versions counted attempts.
    if (!AllDigits(Name, 0, 4) || Name.size() < 17 || Name[4] != '-' || !AllDigits(Name, 5, 2) ||
        Name[7] != '-' || !AllDigits(Name, 8, 2) || Name[10] != '_' || !AllDigits(Name, 11, 6))
        return {};
    std::size_t Pos = 17;
    if (Pos < Name.size() && Name[Pos] == '-') {
        const std::size_t Digits = Pos + 1;
        for (++Pos; Pos < Name.size() && std::isdigit(static_cast<unsigned char>(Name[Pos])); ++Pos) {
        }
        if (Pos == Digits)
            return {};
    }
    if (Pos >= Name.size() || Name[Pos] != '_')
        return {};
    const std::size_t Operation = ++Pos;
    auto Word = [&] {
        const std::size_t From = Pos;
        while (Pos < Name.size() && std::islower(static_cast<unsigned char>(Name[Pos])))
            ++Pos;
        return Pos > From;
    };
    if (!Word())
        return {};
    if (Pos < Name.size() && Name[Pos] == '-' && (++Pos, !Word()))
        return {};
    if (Name.compare(Pos, std::string::npos, ".log") != 0)
        return {};
    return Name.substr(Operation, Pos - Operation);
}

} // namespace

bool IsRunLogFileName(const std::string& Name) {
    return !RunLogOperation(Name).empty();
}

bool IsIdleRunLogFileName(const std::string& Name) {
    const std::string Operation = RunLogOperation(Name);
    return Operation == "wizard" || Operation.find('-') != std::string::npos;
}

void PruneRunLogs(const std::string& Folder, std::size_t Keep) {
    struct TEntry {
        fs::file_time_type Changed;
        std::string Name;
        fs::path Path;
    };
    // The runs that did something and those that did not, each group kept apart.
    std::vector<TEntry> Logs[2];
    std::error_code Error;
    for (fs::directory_iterator It(PathOf(Folder), Error), End; !Error && It != End; It.increment(Error)) {
        const std::string Name = Utf8Of(It->path().filename());
        std::error_code Ignored;
        if (!IsRunLogFileName(Name) || !It->is_regular_file(Ignored))
            continue;
        Logs[IsIdleRunLogFileName(Name) ? 1 : 0].push_back({It->last_write_time(Ignored), Name, It->path()});
    }
    for (std::vector<TEntry>& Group : Logs) {
        if (Group.size() <= Keep)
            continue;
        std::sort(Group.begin(), Group.end(), [](const TEntry& A, const TEntry& B) {
            return A.Changed != B.Changed ? A.Changed > B.Changed : A.Name > B.Name;
        });
        for (std::size_t I = Keep; I < Group.size(); ++I) {
            std::error_code Ignored;
            fs::remove(Group[I].Path, Ignored);
        }
    }
}

std::string RunLogTimeText(std::chrono::system_clock::time_point Time) {
    const std::tm Local = LocalTime(Time);
    const auto Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Time.time_since_epoch()).count() % 1000;
    char Text[80];
    std::snprintf(Text, sizeof Text, "%04d-%02d-%02d %02d:%02d:%02d.%03d", Local.tm_year + 1900,
                  Local.tm_mon + 1, Local.tm_mday, Local.tm_hour, Local.tm_min, Local.tm_sec,
                  int(Milliseconds));
    return Text;
}
