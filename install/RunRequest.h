#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class TDelphiCompiler;

// What a run of the installer does: the wizard builds a request from its pages, the command line from
// its arguments, and both hand it to RunOperation (RunEngine.h), which returns what happened.

enum class TRunOperation : std::uint8_t { opInstall, opRepair, opUninstall };

// "install", "repair", "uninstall": the operation's name in the run log and the result file.
const char* OperationName(TRunOperation Operation);

// A way to stop a run from outside it: the compile dialog's "Annuler", and on the command line a
// signal or a time limit. Copies share one state, so the front end keeps a copy and the run reads the
// request's. Request only stores to a lock-free flag, so a signal handler may call it.
class TCancelToken {
public:
    TCancelToken();

    void Request() const;
    // The run is to stop once Deadline has passed.
    void SetDeadline(std::chrono::steady_clock::time_point Deadline);
    bool Requested() const;

private:
    struct TState {
        std::atomic<bool> Stop{false};
        std::chrono::steady_clock::time_point Deadline = std::chrono::steady_clock::time_point::max();
    };
    std::shared_ptr<TState> FState;
};

// Why a run stopped by its token outside a build ended; a build stopped so ends as the compile dialog's
// "Aborted by user.".
inline constexpr const char* StoppedText = "Stopped on request before the run was finished";

struct TRunRequest {
    TRunOperation Operation = TRunOperation::opInstall;
    // The chosen IDE, owned by the front end's detection; null when none is chosen (the run is then
    // refused before it starts).
    const TDelphiCompiler* Ide = nullptr;
    // The install's packages in catalogue order, the core package first. The repair takes the packages
    // registered with the IDE and the uninstall every catalogue package, whatever this holds.
    std::vector<std::string> Packages;
    // The distribution folder, with its trailing delimiter.
    std::string ExeDir;
    // The catalogue as INI text, and its section names (the core package first).
    std::vector<std::string> Catalogue;
    std::vector<std::string> CataloguePackages;
    // What an install or a repair builds each package for: "Win32", and "Win64" where the IDE's 64-bit
    // compiler is installed (BuildPlatforms.h; InstalledPlatforms gives every one the IDE has). The
    // uninstall removes what every platform left, whatever this holds.
    std::vector<std::string> Platforms{"Win32"};
    TCancelToken Cancel;
    // The longest one run of a tool may take; a tool still running then is ended and the run fails.
    // Zero: no limit.
    std::chrono::milliseconds ToolTimeLimit{0};
    // Other copies of the library that the install finds registered with the IDE lose their registration
    // without a question (the command line's -replace-other-copies); otherwise the user is asked, and a
    // front end that cannot ask stops the install.
    bool ReplaceOtherCopies = false;
};
