#include "platform/os/ConsoleFrontEnd.h"

#include "platform/os/Process.h"
#include "platform/os/StopRequests.h"
#include "platform/os/win32/Win32Text.h"

#include <cstdint>
#include <windows.h>

namespace {

// Set by the console control handler (on the system's thread) to ask the program to stop.
HANDLE StopEvent = nullptr;

BOOL WINAPI OnConsoleEvent(DWORD Event) {
    // Only the program can end its run cleanly: it is asked to, and this process relays until it ends.
    // The console's closing ends this process anyway once the handler returns.
    if (StopEvent)
        SetEvent(StopEvent);
    return Event == CTRL_C_EVENT || Event == CTRL_BREAK_EVENT;
}

// The length of the leading part of Bytes that holds whole UTF-8 sequences; what follows waits for
// the next read.
std::size_t WholeSequences(const std::string& Bytes) {
    const std::size_t Size = Bytes.size();
    for (std::size_t Back = 1; Back <= 3 && Back <= Size; ++Back) {
        const auto Byte = static_cast<unsigned char>(Bytes[Size - Back]);
        if ((Byte & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for its lead
        const std::size_t Length = Byte >= 0xF0 ? 4 : Byte >= 0xE0 ? 3 : Byte >= 0xC0 ? 2 : 1;
        return Length > Back ? Size - Back : Size;
    }
    return Size;
}

// One of the program's output streams, from its pipe to this process's stream of the same kind.
class TRelay {
public:
    TRelay(HANDLE Pipe, DWORD Which) : FPipe(Pipe), FTarget(GetStdHandle(Which)) {
        DWORD Mode = 0;
        FConsole = FTarget && FTarget != INVALID_HANDLE_VALUE && GetConsoleMode(FTarget, &Mode);
    }
    ~TRelay() {
        Flush(true);
        CloseHandle(FPipe);
    }
    TRelay(const TRelay&) = delete;
    TRelay& operator=(const TRelay&) = delete;

    // Moves what waits in the pipe on; false when nothing waited.
    bool Move() {
        if (FEnded)
            return false;
        DWORD Available = 0;
        if (!PeekNamedPipe(FPipe, nullptr, 0, nullptr, &Available, nullptr)) {
            FEnded = true; // every writer has closed it
            return false;
        }
        if (Available == 0)
            return false;
        char Buffer[4096];
        DWORD Got = 0;
        if (!ReadFile(FPipe, Buffer, Available < sizeof Buffer ? Available : DWORD(sizeof Buffer), &Got,
                      nullptr) ||
            Got == 0) {
            FEnded = true;
            return false;
        }
        FPending.append(Buffer, Got);
        Flush(false);
        return true;
    }
    bool Ended() const { return FEnded; }

private:
    // Writes what is pending: to a console as UTF-16 and only whole sequences unless Last; elsewhere as
    // it is. A target that fails (its reader gone) takes nothing more.
    void Flush(bool Last) {
        if (FPending.empty() || FBroken)
            return FPending.clear();
        if (!FConsole) {
            DWORD Written = 0;
            FBroken = !WriteFile(FTarget, FPending.data(), DWORD(FPending.size()), &Written, nullptr);
            FPending.clear();
            return;
        }
        const std::size_t Whole = Last ? FPending.size() : WholeSequences(FPending);
        const std::wstring Text = Widen(std::string_view(FPending).substr(0, Whole));
        DWORD Written = 0;
        FBroken =
            !Text.empty() && !WriteConsoleW(FTarget, Text.data(), DWORD(Text.size()), &Written, nullptr);
        FPending.erase(0, Whole);
    }

    HANDLE FPipe;
    HANDLE FTarget;
    bool FConsole = false;
    bool FEnded = false;
    bool FBroken = false;
    std::string FPending;
};

// A pipe whose write end the program inherits; false when none can be made.
bool MakeOutputPipe(HANDLE& Read, HANDLE& Write) {
    SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
    if (!CreatePipe(&Read, &Write, &Inheritable, 0))
        return false;
    SetHandleInformation(Read, HANDLE_FLAG_INHERIT, 0);
    return true;
}

} // namespace

bool RunBehindConsole(const std::string& Program, const std::vector<std::string>& Arguments, int& Status,
                      std::string& Error) {
    std::string CommandLine = QuoteArgument(Program);
    try {
        for (const std::string& Argument : Arguments)
            CommandLine += " " + QuoteArgument(Argument);
    } catch (const std::exception& E) {
        Error = E.what();
        return false;
    }
    HANDLE OutRead = nullptr, OutWrite = nullptr, ErrRead = nullptr, ErrWrite = nullptr;
    if (!MakeOutputPipe(OutRead, OutWrite) || !MakeOutputPipe(ErrRead, ErrWrite)) {
        Error = "Cannot create a pipe: " + SystemErrorText(GetLastError());
        return false;
    }
    SECURITY_ATTRIBUTES Inheritable{sizeof Inheritable, nullptr, TRUE};
    HANDLE Input = CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &Inheritable,
                               OPEN_EXISTING, 0, nullptr);

    // Only these handles go to the program, whatever else this process holds inheritable.
    HANDLE Inherited[3] = {OutWrite, ErrWrite, Input};
    const DWORD InheritedCount = Input == INVALID_HANDLE_VALUE ? 2 : 3;
    SIZE_T ListSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &ListSize);
    std::vector<std::uintptr_t> ListBuffer(ListSize / sizeof(std::uintptr_t) + 1); // pointer-aligned
    auto List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(ListBuffer.data());
    const bool ListMade = InitializeProcThreadAttributeList(List, 1, 0, &ListSize);
    const bool HaveList =
        ListMade && UpdateProcThreadAttribute(List, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, Inherited,
                                              InheritedCount * sizeof(HANDLE), nullptr, nullptr);
    STARTUPINFOEXW Startup{};
    Startup.StartupInfo.cb = HaveList ? sizeof Startup : sizeof Startup.StartupInfo;
    Startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    Startup.StartupInfo.hStdInput = Input == INVALID_HANDLE_VALUE ? nullptr : Input;
    Startup.StartupInfo.hStdOutput = OutWrite;
    Startup.StartupInfo.hStdError = ErrWrite;
    Startup.lpAttributeList = HaveList ? List : nullptr;

    // Started suspended: its stop event is made, under its process id, before it can look for it.
    const std::wstring Application = Widen(Program);
    std::wstring Line = Widen(CommandLine);
    PROCESS_INFORMATION Info{};
    const bool Started = CreateProcessW(Application.c_str(), Line.data(), nullptr, nullptr, TRUE,
                                        CREATE_SUSPENDED | (HaveList ? EXTENDED_STARTUPINFO_PRESENT : 0),
                                        nullptr, nullptr, &Startup.StartupInfo, &Info);
    const DWORD Failure = Started ? 0 : GetLastError();
    if (ListMade)
        DeleteProcThreadAttributeList(List);
    CloseHandle(OutWrite);
    CloseHandle(ErrWrite);
    if (Input != INVALID_HANDLE_VALUE)
        CloseHandle(Input);
    TRelay Output(OutRead, STD_OUTPUT_HANDLE), Errors(ErrRead, STD_ERROR_HANDLE);
    if (!Started) {
        Error = "The program \"" + Program + "\" could not be started: " + SystemErrorText(Failure);
        return false;
    }
    StopEvent = CreateEventW(nullptr, TRUE, FALSE, Widen(StopEventName(Info.dwProcessId)).c_str());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
    ResumeThread(Info.hThread);
    CloseHandle(Info.hThread);

    // Until the program has ended, and then until its pipes are empty: a process it started may hold
    // them open for good, but writes nothing of the program's.
    bool Ended = false;
    for (;;) {
        const bool Moved = Output.Move() | Errors.Move();
        if (Output.Ended() && Errors.Ended() && Ended)
            break;
        if (Moved)
            continue;
        if (Ended)
            break;
        Ended = WaitForSingleObject(Info.hProcess, 10) == WAIT_OBJECT_0;
    }
    DWORD Code = 1;
    GetExitCodeProcess(Info.hProcess, &Code);
    CloseHandle(Info.hProcess);
    // A status such as an exception code keeps its bits on its way back through main.
    Status = static_cast<int>(Code);
    return true;
}
