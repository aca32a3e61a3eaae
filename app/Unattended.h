#pragma once

#include <cstdint>
#include <string>
#include <vector>

class TDelphiCompiler;
class TDelphiCompilers;

// The installer's command line beyond the wizard's own start modes (which stay as they are: "-uninst"
// or "-firstinst" as the first argument, anything else the wizard with its task choice):
//
//   ORVLInstaller -silent [-uninst | -repair] [-ide NAME] [-packages LIST] [-platforms LIST] [-log FILE]
//                 [-result FILE]
//   ORVLInstaller -list
//   ORVLInstaller -help        (also -?)
//
// The first argument decides; the options of -silent may come in any order after it, each at most
// once, spelled exactly so. A silent run hands the engine (install/RunEngine.h) the request the
// wizard's task would make, without any window or message box: every message box's text goes to
// standard error and to the run log, the process log's lines to standard output as they come. It ends
// with one of the statuses below, and its result file is made from the run's result. A listing takes
// the user's lock and undoes an interrupted run before it reads the registry, as a run does.

enum TExitStatus : int {
    esSuccess = 0,
    esFailed = 1,     // the operation failed: a build error, a tool that failed, a registry or file error
    esUsage = 2,      // bad command line (the usage is printed)
    esIdeRunning = 3, // the IDE is open
    esNoIde = 4, // the IDE named is not detected, or its name fits several (none is detected); -repair: the
                 // library is not registered there
    esOtherInstaller = 5, // another installer is running
};

enum class TCommandKind : std::uint8_t { ckWizard, ckSilent, ckList, ckHelp, ckUsageError };
enum class TSilentTask : std::uint8_t { stInstall, stUninstall, stRepair };

struct TCommand {
    TCommandKind Kind = TCommandKind::ckWizard;
    TSilentTask Task = TSilentTask::stInstall;
    std::string Ide;                   // -ide NAME; empty: the one detected IDE
    bool PackagesGiven = false;        // -packages was given
    std::vector<std::string> Packages; // its names, blanks around them removed
    std::string LogFile;               // -log FILE; empty: a new file in the user's log folder
    std::string ResultFile;            // -result FILE; empty: none
    std::string Error;                 // why the command line is refused (ckUsageError)

    // -platforms LIST (win32, win64; any case): the platforms as the IDE spells them ("Win32",
    // "Win64"), once each. Without it, every platform the IDE has.
    bool PlatformsGiven = false;
    std::vector<std::string> Platforms;
};

// Reads the arguments that follow the program's own name. The catalogue's package names are not
// checked here; the run checks them before it does anything.
TCommand ParseCommand(const std::vector<std::string>& Arguments);

// The usage text -help prints.
std::string UsageText();

// Runs a command other than the wizard and returns the program's exit status. Arguments are the
// program's whole command line, its own name first (for the log).
int RunCommand(const TCommand& Command, const std::vector<std::string>& Arguments);

// The detected IDE that Name names (LookUpIde): its target button's caption ("Delphi 2007"), its version
// folder ("D2007"), its version code ("110") or a short form ("XE5", "12"), letter case ignored. Null when
// none does, or when the name fits several.
TDelphiCompiler* FindIde(const TDelphiCompilers& Compilers, const std::string& Name);

// The catalogue package that Name names (letter case ignored), in the catalogue's spelling; empty
// when none does.
std::string CataloguePackage(const std::vector<std::string>& Catalogue, const std::string& Name);
