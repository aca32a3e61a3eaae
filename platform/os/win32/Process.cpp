#include "platform/os/Process.h"

#include "platform/os/Files.h"
#include "platform/os/ProcessLayer.h"
#include "platform/os/win32/StartRetry.h"
#include "platform/os/win32/Win32Text.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fcntl.h>
#include <io.h>
#include <map>
#include <vector>
#include <windows.h>

// The pipe ends this side keeps are C runtime descriptors over the system's handles (the class's
// fields are descriptors on every system). The process handle is kept here by process id: Windows
// keeps an id reserved only while a handle to the process is open, as Linux keeps a zombie's. So is
// the job object the child runs in, which ends every process in it when it is terminated or closed.

namespace {

std::map<pid_t, HANDLE> ProcessHandles;
std::map<pid_t, HANDLE> Jobs;
// Jobs whose processes were still running when their TProcess went away: left open, so that
// closing them does not end what nobody asked to stop.
std::vector<HANDLE> LingeringJobs;

// A job that ends its processes when its last handle closes; null when the system gives none.
HANDLE NewKillOnCloseJob() {
    HANDLE Job = CreateJobObjectW(nullptr, nullptr);
    if (!Job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION Limits{};
    Limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (!SetInformationJobObject(Job, JobObjectExtendedLimitInformation, &Limits, sizeof Limits)) {
        CloseHandle(Job);
        return nullptr;
    }
    return Job;
}

bool JobHasProcesses(HANDLE Job) {
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION Info{};
    if (!QueryInformationJobObject(Job, JobObjectBasicAccountingInformation, &Info, sizeof Info, nullptr))
        return true; // unknown: keep it rather than end what may still run
    return Info.ActiveProcesses > 0;
}

void ForgetJob(pid_t Pid) {
    auto Found = Jobs.find(Pid);
    if (Found == Jobs.end())
        return;
    if (JobHasProcesses(Found->second))
        LingeringJobs.push_back(Found->second);
    else
        CloseHandle(Found->second);
    Jobs.erase(Found);
}

HANDLE HandleOf(int Fd) {
    return Fd >= 0 ? reinterpret_cast<HANDLE>(_get_osfhandle(Fd)) : INVALID_HANDLE_VALUE;
}

void CloseFd(int& Fd) {
    if (Fd >= 0)
        _close(Fd);
    Fd = -1;
}

void ForgetProcess(pid_t Pid) {
    auto Found = ProcessHandles.find(Pid);
    if (Found != ProcessHandles.end()) {
        CloseHandle(Found->second);
        ProcessHandles.erase(Found);
    }
}

bool HasExtension(const std::string& Path) {
    std::string Name = ExtractFileName(Path);
    return Name.find('.') != std::string::npos;
}

// The file that a path names; as CreateProcess does, a name without an extension also stands for
// the same name with ".exe".
bool FindProgramAt(const std::string& Path, std::string& Found) {
    if (FileExists(Path)) {
        Found = ResolvePath(Path);
        return true;
    }
    if (!HasExtension(Path) && FileExists(Path + ".exe")) {
        Found = ResolvePath(Path + ".exe");
        return true;
    }
    return false;
}

} // namespace

std::vector<std::string> SearchPathFolders() {
    std::wstring Search(32767, L'\0');
    const DWORD Length = GetEnvironmentVariableW(L"PATH", Search.data(), static_cast<DWORD>(Search.size()));
    const std::string List = Narrow(std::wstring_view(Search.data(), Length < Search.size() ? Length : 0));
    std::vector<std::string> Folders;
    std::size_t Pos = 0;
    while (Pos < List.size()) {
        std::size_t End = List.find(';', Pos);
        if (End == std::string::npos)
            End = List.size();
        std::string Folder = List.substr(Pos, End - Pos);
        Pos = End + 1;
        if (Folder.size() >= 2 && Folder.front() == '"' && Folder.back() == '"')
            Folder = Folder.substr(1, Folder.size() - 2);
        if (!Folder.empty())
            Folders.push_back(Folder);
    }
    return Folders;
}

// A bare name is looked up in PATH only: never in the current folder, where a stray file of the
// same name would be started instead.
bool FindProgram(const std::string& Name, std::string& Found) {
    if (Name.find_first_of("/\\:") != std::string::npos)
        return FindProgramAt(Name, Found);
    for (const std::string& Folder : SearchPathFolders())
        if (FindProgramAt(IncludeTrailingPathDelimiter(Folder) + Name, Found))
            return true;
    return false;
}

namespace {

// A pipe whose ends no process started later inherits; the caller makes the child's end inheritable
// for the one start that hands it over.
bool MakePipe(HANDLE& Read, HANDLE& Write) {
    SECURITY_ATTRIBUTES Attributes{sizeof(SECURITY_ATTRIBUTES), nullptr, FALSE};
    return CreatePipe(&Read, &Write, &Attributes, 0) != 0;
}

} // namespace

TProcess::~TProcess() {
    CloseAll();
    if (FPid > 0 && !FReaped)
        ForgetProcess(FPid);
    if (FPid > 0)
        ForgetJob(FPid);
}

void TProcess::CloseAll() {
    CloseFd(FOutputRead);
    CloseFd(FInputWrite);
    FReadyBytes = 0;
}

bool TProcess::Start(const std::string& CommandLine, const std::string& WorkingFolder) {
    CloseAll();
    if (FPid > 0 && !FReaped)
        ForgetProcess(FPid);
    if (FPid > 0)
        ForgetJob(FPid);
    std::vector<std::string> Arguments;
    std::string Folder;
    if (!PrepareStart(CommandLine, WorkingFolder, Arguments, Folder))
        return false;

    HANDLE OutputRead, OutputWrite, InputRead, InputWrite;
    if (!MakePipe(OutputRead, OutputWrite)) {
        FErrorText = "Cannot create a pipe: " + SystemErrorText(GetLastError());
        return false;
    }
    if (!MakePipe(InputRead, InputWrite)) {
        FErrorText = "Cannot create a pipe: " + SystemErrorText(GetLastError());
        CloseHandle(OutputRead), CloseHandle(OutputWrite);
        return false;
    }
    SetHandleInformation(OutputWrite, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    SetHandleInformation(InputRead, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);

    // Only the two ends in the list go to the child, whatever else this process holds inheritable.
    HANDLE Inherited[2] = {InputRead, OutputWrite};
    SIZE_T ListSize = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &ListSize);
    std::vector<std::uintptr_t> ListBuffer(ListSize / sizeof(std::uintptr_t) + 1); // pointer-aligned
    auto List = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(ListBuffer.data());
    bool ListMade = InitializeProcThreadAttributeList(List, 1, 0, &ListSize);
    bool HaveList = ListMade && UpdateProcThreadAttribute(List, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST,
                                                          Inherited, sizeof Inherited, nullptr, nullptr);

    STARTUPINFOEXW Startup{};
    Startup.StartupInfo.cb = HaveList ? sizeof Startup : sizeof Startup.StartupInfo;
    Startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    Startup.StartupInfo.hStdInput = InputRead;
    Startup.StartupInfo.hStdOutput = OutputWrite;
    Startup.StartupInfo.hStdError = OutputWrite;
    Startup.lpAttributeList = HaveList ? List : nullptr;

    // The command line goes to the child as it was given; the program is named separately, so that
    // the system does not guess it from a line with blanks in the path.
    const std::wstring Application = Widen(FProgramPath);
    const std::wstring WideFolder = Widen(Folder);
    PROCESS_INFORMATION Info{};
    // Started suspended, so that it is in its job before it can start anything of its own.
    DWORD Flags = CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT | CREATE_SUSPENDED |
                  (HaveList ? EXTENDED_STARTUPINFO_PRESENT : 0);
    DWORD FirstFailure = 0;
    const DWORD Failure = StartRetryingOnce(
        [&]() -> DWORD {
            // CreateProcessW may write into the line it is given, so each attempt gets it afresh.
            std::wstring Line = Widen(CommandLine);
            return CreateProcessW(Application.c_str(), Line.data(), nullptr, nullptr, TRUE, Flags, nullptr,
                                  Folder.empty() ? nullptr : WideFolder.c_str(), &Startup.StartupInfo, &Info)
                       ? 0
                       : GetLastError();
        },
        FirstFailure);
    const bool Started = Failure == 0;
    if (FirstFailure != 0)
        FFirstStartFailure = SystemErrorText(FirstFailure);
    if (ListMade)
        DeleteProcThreadAttributeList(List);
    CloseHandle(OutputWrite);
    CloseHandle(InputRead);
    if (!Started) {
        CloseHandle(OutputRead), CloseHandle(InputWrite);
        FErrorText = "The program \"" + FProgramPath + "\" could not be started: " + SystemErrorText(Failure);
        return false;
    }
    HANDLE Job = NewKillOnCloseJob();
    // Without a job (a system that refuses nesting one) a stop ends the child alone.
    if (Job && !AssignProcessToJobObject(Job, Info.hProcess)) {
        CloseHandle(Job);
        Job = nullptr;
    }
    ResumeThread(Info.hThread);
    CloseHandle(Info.hThread);
    FOutputRead = _open_osfhandle(reinterpret_cast<std::intptr_t>(OutputRead), _O_RDONLY | _O_BINARY);
    FInputWrite = _open_osfhandle(reinterpret_cast<std::intptr_t>(InputWrite), _O_WRONLY | _O_BINARY);
    if (FOutputRead < 0)
        CloseHandle(OutputRead);
    if (FInputWrite < 0)
        CloseHandle(InputWrite);
    FPid = static_cast<pid_t>(Info.dwProcessId);
    ProcessHandles[FPid] = Info.hProcess;
    if (Job)
        Jobs[FPid] = Job;
    return true;
}

std::ptrdiff_t TProcess::Read(void* Buffer, std::size_t Size) {
    HANDLE Pipe = HandleOf(FOutputRead);
    if (Pipe == INVALID_HANDLE_VALUE)
        return 0;
    DWORD Wanted = static_cast<DWORD>(Size > 0x10000000 ? 0x10000000 : Size);
    for (;;) {
        DWORD Count = 0;
        if (!ReadFile(Pipe, Buffer, Wanted, &Count, nullptr)) {
            DWORD Code = GetLastError();
            if (Code == ERROR_BROKEN_PIPE)
                return 0; // every holder of the write end has closed it
            FLastError = static_cast<int>(Code);
            return -1;
        }
        // A writer's empty write arrives as an empty read; only the pipe's end means the end.
        if (Count > 0 || Wanted == 0) {
            FReadyBytes -= std::min<std::size_t>(FReadyBytes, Count);
            return static_cast<std::ptrdiff_t>(Count);
        }
    }
}

bool TProcess::WaitForOutput(int TimeoutMs) {
    HANDLE Pipe = HandleOf(FOutputRead);
    if (Pipe == INVALID_HANDLE_VALUE || FReadyBytes > 0)
        return true;
    const ULONGLONG Deadline = GetTickCount64() + static_cast<ULONGLONG>(TimeoutMs > 0 ? TimeoutMs : 0);
    for (;;) {
        DWORD Available = 0;
        // A pipe that has ended or fails is ready too: the read then reports the end or the error.
        if (!PeekNamedPipe(Pipe, nullptr, 0, nullptr, &Available, nullptr))
            return true;
        if (Available > 0) {
            FReadyBytes = Available;
            return true;
        }
        ULONGLONG Now = GetTickCount64();
        if (Now >= Deadline)
            return false;
        // An anonymous pipe cannot be waited on: look again after a short slice, or as soon as a
        // window message arrives for this thread, which the caller pumps before asking again.
        DWORD Slice = static_cast<DWORD>(Deadline - Now < 5 ? Deadline - Now : 5);
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, Slice, QS_ALLINPUT) == WAIT_OBJECT_0)
            return false;
    }
}

bool TProcess::WriteInput(const void* Data, std::size_t Size) {
    HANDLE Pipe = HandleOf(FInputWrite);
    if (Pipe == INVALID_HANDLE_VALUE) {
        FLastError = ERROR_INVALID_HANDLE;
        return false;
    }
    const char* Bytes = static_cast<const char*>(Data);
    while (Size > 0) {
        DWORD Count = 0;
        DWORD Chunk = static_cast<DWORD>(Size > 0x100000 ? 0x100000 : Size);
        if (!WriteFile(Pipe, Bytes, Chunk, &Count, nullptr)) {
            FLastError = static_cast<int>(GetLastError());
            return false;
        }
        Bytes += Count;
        Size -= Count;
    }
    return true;
}

void TProcess::CloseInput() {
    CloseFd(FInputWrite);
}

int TProcess::Wait() {
    if (FPid <= 0)
        return -1;
    if (FReaped)
        return FExitStatus;
    auto Found = ProcessHandles.find(FPid);
    if (Found == ProcessHandles.end())
        return -1;
    DWORD Code = 0;
    if (WaitForSingleObject(Found->second, INFINITE) != WAIT_OBJECT_0 ||
        !GetExitCodeProcess(Found->second, &Code)) {
        FLastError = static_cast<int>(GetLastError());
        return -1;
    }
    KeepStatus(static_cast<int>(Code));
    return FExitStatus;
}

void TProcess::KeepStatus(int Status) {
    FReaped = true;
    FExitStatus = Status;
    ForgetProcess(FPid);
}

bool TProcess::WaitForExit(int TimeoutMs) {
    if (FPid <= 0 || FReaped)
        return true;
    auto Found = ProcessHandles.find(FPid);
    if (Found == ProcessHandles.end())
        return true;
    const DWORD Waited =
        WaitForSingleObject(Found->second, static_cast<DWORD>(TimeoutMs > 0 ? TimeoutMs : 0));
    if (Waited == WAIT_TIMEOUT)
        return false;
    DWORD Code = 0;
    if (Waited != WAIT_OBJECT_0 || !GetExitCodeProcess(Found->second, &Code)) {
        FLastError = static_cast<int>(GetLastError());
        return false;
    }
    KeepStatus(static_cast<int>(Code));
    return true;
}

void TProcess::Terminate() {
    if (FPid <= 0)
        return;
    if (auto Job = Jobs.find(FPid); Job != Jobs.end()) {
        TerminateJobObject(Job->second, 1);
        return;
    }
    if (auto Process = ProcessHandles.find(FPid); !FReaped && Process != ProcessHandles.end())
        TerminateProcess(Process->second, 1);
}

std::string TProcess::ExitText() const {
    if (!FReaped)
        return {};
    // Exception codes (0xC0000005 and the like) read as the system writes them.
    const auto Code = static_cast<std::uint32_t>(FExitStatus);
    if (Code >= 0x80000000u) {
        char Text[16];
        std::snprintf(Text, sizeof Text, "0x%08X", static_cast<unsigned>(Code));
        return std::string("status ") + Text;
    }
    return "status " + std::to_string(Code);
}
