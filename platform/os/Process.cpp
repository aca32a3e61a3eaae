#include "platform/os/Process.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/ProcessLayer.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

// Children whose end was not collected when their TProcess went away; collected later, so that
// they do not stay behind as zombies.
std::vector<pid_t> Unreaped;

void ReapFinished() {
    std::erase_if(Unreaped, [](pid_t Pid) {
        int Status;
        pid_t Done = waitpid(Pid, &Status, WNOHANG);
        return Done == Pid || (Done < 0 && errno == ECHILD);
    });
}

bool IsExecutableFile(const std::string& Path) {
    struct stat Info;
    return stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode) && access(Path.c_str(), X_OK) == 0;
}

bool EndsWithExe(const std::string& Name) {
    return Name.size() > 4 && SameTextFolded(std::string_view(Name).substr(Name.size() - 4), ".exe");
}

// The file that a path names, under the file layer's rules, with the ".exe" fallback.
bool FindProgramAt(const std::string& Path, std::string& Found) {
    std::string Native = ResolvePath(Path);
    if (IsExecutableFile(Native) || (FileExists(Native) && !EndsWithExe(Path))) {
        Found = Native;
        return true;
    }
    if (EndsWithExe(Path)) {
        std::string Bare = ResolvePath(Path.substr(0, Path.size() - 4));
        if (IsExecutableFile(Bare)) {
            Found = Bare;
            return true;
        }
        if (FileExists(Native)) {
            Found = Native; // not executable: let the start report that
            return true;
        }
    }
    return false;
}

} // namespace

std::vector<std::string> SearchPathFolders() {
    std::vector<std::string> Folders;
    const char* Search = std::getenv("PATH");
    const std::string List = Search ? Search : "";
    std::size_t Pos = 0;
    while (Pos < List.size()) {
        std::size_t End = List.find(':', Pos);
        if (End == std::string::npos)
            End = List.size();
        if (End > Pos)
            Folders.push_back(List.substr(Pos, End - Pos));
        Pos = End + 1;
    }
    return Folders;
}

bool FindProgram(const std::string& Name, std::string& Found) {
    if (Name.find_first_of("/\\") != std::string::npos)
        return FindProgramAt(Name, Found);
    const char* Search = std::getenv("PATH");
    std::string_view List = Search && *Search ? Search : "/usr/local/bin:/usr/bin:/bin";
    std::size_t Pos = 0;
    while (Pos <= List.size()) {
        std::size_t End = List.find(':', Pos);
        if (End == std::string_view::npos)
            End = List.size();
        // An empty entry stands for the current folder, as the shell takes it.
        std::string_view Entry = List.substr(Pos, End - Pos);
        std::string Folder(Entry.empty() ? std::string_view(".") : Entry);
        Pos = End + 1;
        std::string Candidate;
        if (FindProgramAt(Folder + "/" + Name, Candidate) && IsExecutableFile(Candidate)) {
            Found = Candidate;
            return true;
        }
    }
    return false;
}

namespace {

// What the child of a start does between vfork and exec, prepared before the vfork.
struct TChildPlan {
    pid_t Parent;
    const char* Program;
    char* const* Arguments;
    const char* Folder; // null: the current one
    int Input, Output, Report;
    sigset_t Mask; // the signal mask the program starts with
};

// The child of a start. It runs on the borrowed memory of a vfork, so it makes system calls only:
// no allocation, no lock, no return.
[[noreturn]] __attribute__((noinline)) void RunChild(const TChildPlan& Plan) {
    // A signal handler of ours must not run here: every signal is blocked until the handlers are back
    // to their defaults, and the program gets the mask this process had.
    for (int Signal = 1; Signal < NSIG; ++Signal) {
        struct sigaction Action;
        if (sigaction(Signal, nullptr, &Action) == 0 && Action.sa_handler != SIG_IGN &&
            Action.sa_handler != SIG_DFL) {
            Action.sa_handler = SIG_DFL;
            Action.sa_flags = 0;
            sigaction(Signal, &Action, nullptr);
        }
    }
    signal(SIGPIPE, SIG_DFL);
    int Failure = 0;
    // The tool dies with the installer, whatever kills it; an installer already gone by the time the
    // request is made would not deliver the signal, hence the look at the parent after it.
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0)
        Failure = errno;
    else if (getppid() != Plan.Parent)
        _exit(127);
    // It leads a process group of its own, so that a stop ends it together with every process it
    // started.
    if (!Failure && setpgid(0, 0) != 0)
        Failure = errno;
    if (!Failure && (dup2(Plan.Input, 0) < 0 || dup2(Plan.Output, 1) < 0 || dup2(Plan.Output, 2) < 0))
        Failure = errno;
    if (!Failure)
        syscall(SYS_close_range, 3u, ~0u, CLOSE_RANGE_CLOEXEC);
    if (!Failure && Plan.Folder && chdir(Plan.Folder) != 0)
        Failure = errno;
    if (!Failure) {
        sigprocmask(SIG_SETMASK, &Plan.Mask, nullptr);
        execv(Plan.Program, Plan.Arguments);
        Failure = errno;
    }
    ssize_t Ignored = write(Plan.Report, &Failure, sizeof Failure);
    (void)Ignored;
    _exit(127);
}

// vfork rather than fork: the child borrows this process's memory until it has started the program,
// so no page of the window's bitmaps is copied or faulted for a tool start. In a function of its own,
// so that nothing of the caller's lives in a register across the two returns.
__attribute__((noinline)) pid_t SpawnChild(const TChildPlan* Plan) {
    const pid_t Pid = vfork();
    if (Pid == 0)
        RunChild(*Plan);
    return Pid;
}

void CloseFd(int& Fd) {
    if (Fd >= 0)
        close(Fd);
    Fd = -1;
}

} // namespace

TProcess::~TProcess() {
    CloseAll();
    if (FPid > 0 && !FReaped) {
        int Status;
        if (waitpid(FPid, &Status, WNOHANG) != FPid)
            Unreaped.push_back(FPid);
    }
    ReapFinished();
}

void TProcess::CloseAll() {
    CloseFd(FOutputRead);
    CloseFd(FInputWrite);
    FReadyBytes = 0;
}

bool TProcess::Start(const std::string& CommandLine, const std::string& WorkingFolder) {
    ReapFinished();
    CloseAll();
    if (FPid > 0 && !FReaped)
        Unreaped.push_back(FPid); // a child of an earlier start, not waited for
    std::vector<std::string> Arguments;
    std::string Folder;
    if (!PrepareStart(CommandLine, WorkingFolder, Arguments, Folder))
        return false;

    std::vector<char*> Argv;
    Argv.push_back(FProgramPath.data());
    for (std::size_t I = 1; I < Arguments.size(); ++I)
        Argv.push_back(Arguments[I].data());
    Argv.push_back(nullptr);

    // Every end is close-on-exec here; the child moves its own three onto 0, 1 and 2, which clears
    // that flag for them alone. So no other process started meanwhile keeps a write end alive.
    int Output[2], Input[2], Report[2];
    if (pipe2(Output, O_CLOEXEC) != 0) {
        FErrorText = std::string("Cannot create a pipe: ") + std::strerror(errno);
        return false;
    }
    if (pipe2(Input, O_CLOEXEC) != 0) {
        FErrorText = std::string("Cannot create a pipe: ") + std::strerror(errno);
        close(Output[0]), close(Output[1]);
        return false;
    }
    if (pipe2(Report, O_CLOEXEC) != 0) {
        FErrorText = std::string("Cannot create a pipe: ") + std::strerror(errno);
        close(Output[0]), close(Output[1]), close(Input[0]), close(Input[1]);
        return false;
    }

    sigset_t All, Old;
    sigfillset(&All);
    pthread_sigmask(SIG_SETMASK, &All, &Old);
    const TChildPlan Plan{getpid(),    FProgramPath.c_str(),
                          Argv.data(), Folder.empty() ? nullptr : Folder.c_str(),
                          Input[0],    Output[1],
                          Report[1],   Old};
    const pid_t Pid = SpawnChild(&Plan);
    int ForkError = errno;
    pthread_sigmask(SIG_SETMASK, &Old, nullptr);
    // Also made here for a vfork that runs as a fork (under a tool such as valgrind), so that the
    // group exists before Start returns whichever side runs first; the call fails harmlessly once
    // the child has made it or has started the program.
    if (Pid > 0)
        setpgid(Pid, Pid);
    close(Output[1]);
    close(Input[0]);
    close(Report[1]);
    if (Pid < 0) {
        close(Output[0]), close(Input[1]), close(Report[0]);
        FErrorText = std::string("Cannot start a process: ") + std::strerror(ForkError);
        return false;
    }

    // The report pipe closes without data when exec succeeded.
    int Failure = 0;
    ssize_t Count;
    do
        Count = read(Report[0], &Failure, sizeof Failure);
    while (Count < 0 && errno == EINTR);
    close(Report[0]);
    if (Count == static_cast<ssize_t>(sizeof Failure)) {
        int Status;
        while (waitpid(Pid, &Status, 0) < 0 && errno == EINTR)
            ;
        close(Output[0]), close(Input[1]);
        FErrorText = "The program \"" + FProgramPath + "\" could not be started: " + std::strerror(Failure);
        return false;
    }
    FPid = Pid;
    FOutputRead = Output[0];
    FInputWrite = Input[1];
    return true;
}

std::ptrdiff_t TProcess::Read(void* Buffer, std::size_t Size) {
    if (FOutputRead < 0)
        return 0;
    for (;;) {
        ssize_t Count = read(FOutputRead, Buffer, Size);
        if (Count >= 0) {
            FReadyBytes -= std::min(FReadyBytes, std::size_t(Count));
            return Count;
        }
        if (errno != EINTR) {
            FLastError = errno;
            return -1;
        }
    }
}

bool TProcess::WaitForOutput(int TimeoutMs) {
    if (FOutputRead < 0 || FReadyBytes > 0)
        return true;
    pollfd Wanted{FOutputRead, POLLIN, 0};
    int Result = poll(&Wanted, 1, TimeoutMs < 0 ? 0 : TimeoutMs);
    if (Result < 0)
        return errno != EINTR; // a signal cut the slice short; anything else shows in the read
    // POLLHUP and POLLERR count as ready too: the read then reports the end or the error.
    if (Result > 0 && (Wanted.revents & POLLIN)) {
        int Available = 0;
        if (ioctl(FOutputRead, FIONREAD, &Available) == 0 && Available > 0)
            FReadyBytes = std::size_t(Available);
    }
    return Result > 0;
}

bool TProcess::WriteInput(const void* Data, std::size_t Size) {
    if (FInputWrite < 0) {
        FLastError = EBADF;
        return false;
    }
    const char* Bytes = static_cast<const char*>(Data);
    // A child that has closed its input must not kill this process with SIGPIPE.
    struct sigaction Ignore {
    }, Old{};
    Ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &Ignore, &Old);
    bool Ok = true;
    while (Size > 0) {
        ssize_t Count = write(FInputWrite, Bytes, Size);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            FLastError = errno;
            Ok = false;
            break;
        }
        Bytes += Count;
        Size -= static_cast<std::size_t>(Count);
    }
    sigaction(SIGPIPE, &Old, nullptr);
    return Ok;
}

void TProcess::CloseInput() {
    CloseFd(FInputWrite);
}

int TProcess::Wait() {
    if (FPid <= 0)
        return -1;
    if (FReaped)
        return FExitStatus;
    int Status = 0;
    while (waitpid(FPid, &Status, 0) < 0) {
        if (errno != EINTR) {
            FLastError = errno;
            return -1;
        }
    }
    KeepStatus(Status);
    return FExitStatus;
}

void TProcess::KeepStatus(int Status) {
    FReaped = true;
    FSignal = WIFSIGNALED(Status) ? WTERMSIG(Status) : 0;
    FExitStatus = WIFEXITED(Status) ? WEXITSTATUS(Status) : 128 + FSignal;
}

bool TProcess::WaitForExit(int TimeoutMs) {
    if (FPid <= 0 || FReaped)
        return true;
    const auto Deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(TimeoutMs > 0 ? TimeoutMs : 0);
    for (;;) {
        int Status = 0;
        const pid_t Done = waitpid(FPid, &Status, WNOHANG);
        if (Done == FPid) {
            KeepStatus(Status);
            return true;
        }
        if (Done < 0 && errno != EINTR) {
            FLastError = errno;
            return false;
        }
        const auto Now = std::chrono::steady_clock::now();
        if (Now >= Deadline)
            return false;
        const auto Left = Deadline - Now;
        // The child's end wakes a poll of its process descriptor at once; a tool's output usually
        // ends just before the tool, and a sleeping slice would add its length to every run.
        if (const int PidFd = static_cast<int>(syscall(SYS_pidfd_open, FPid, 0)); PidFd >= 0) {
            pollfd Ended{PidFd, POLLIN, 0};
            const auto Ms = std::chrono::ceil<std::chrono::milliseconds>(Left).count();
            poll(&Ended, 1, static_cast<int>(std::min<long long>(Ms, 1 << 30)));
            close(PidFd);
            continue;
        }
        // Without process descriptors (kernels before 5.3), short slices keep the caller's pace.
        const auto Slice = std::min<std::chrono::steady_clock::duration>(Left, std::chrono::milliseconds(2));
        std::this_thread::sleep_for(Slice);
    }
}

void TProcess::Terminate() {
    if (FPid <= 0)
        return;
    // The group outlives its leader while a process it started is still in it; the group's number
    // stays reserved meanwhile, so it names no stranger.
    kill(-FPid, SIGKILL);
    if (!FReaped)
        kill(FPid, SIGKILL);
}

std::string TProcess::ExitText() const {
    if (!FReaped)
        return {};
    if (FSignal != 0) {
        const char* Name = strsignal(FSignal);
        return "signal " + std::to_string(FSignal) + (Name ? std::string(" (") + Name + ")" : std::string());
    }
    return "status " + std::to_string(FExitStatus);
}
