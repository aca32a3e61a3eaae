#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The installer's command line beyond the wizard's own start modes:
//
//   ORVLInstaller -silent [-uninst | -repair] [-ide NAME] [-packages LIST] [-platforms LIST]
//                 [-replace-other-copies] [-log FILE] [-result FILE] [-timeout SECONDS]
//   ORVLInstaller -list [-json]
//   ORVLInstaller -help        (also -?, -h)
//
// An option is spelled with "-", "--" or "/" before its name, in any letter case ("-silent",
// "--silent", "/SILENT"); one that takes a value takes the next argument or, after "=", the rest of its
// own ("/LOG=run.log"). The options come in any order, each once. As soon as one of them appears
// anywhere, the program runs from the command line and never opens a window; otherwise the wizard
// starts as it always did ("-uninst" or "-firstinst" as the first argument, spelled exactly so, choose
// its mode, anything else is ignored). "-uninst" alone is the wizard's; "/VERYSILENT" is "-silent".
//
// Each option is one row of the table in CommandParser.cpp: its names, whether it takes a value, the
// commands it goes with, and how it is stored in TCommand.

enum TExitStatus : int {
    esSuccess = 0,
    esFailed = 1,     // the operation failed: a build error, a tool that failed, a registry or file error
    esUsage = 2,      // bad command line (the usage is printed)
    esIdeRunning = 3, // the IDE is open
    esNoIde = 4, // the IDE named is not detected, or its name fits several (none is detected); -repair: the
                 // library is not registered there
    esOtherInstaller = 5,  // another installer is running
    esStopped = 6,         // stopped from outside (SIGINT, SIGTERM, Ctrl+C, Ctrl+Break) before its end
    esIdeWouldNotLoad = 7, // stopped before writing anything: the IDE would not load what the install leaves
                           // (no usable command-line compiler, other copies of the library without
                           // -replace-other-copies, a package output folder it cannot use)
};

enum class TCommandKind : std::uint8_t { ckWizard, ckSilent, ckList, ckHelp, ckUsageError };
enum class TSilentTask : std::uint8_t { stInstall, stUninstall, stRepair };

struct TCommand {
    TCommandKind Kind = TCommandKind::ckWizard;
    TSilentTask Task = TSilentTask::stInstall;
    std::string Ide;                   // -ide NAME; empty: the one detected IDE
    bool PackagesGiven = false;        // -packages was given
    std::vector<std::string> Packages; // its names, blanks around them removed
    // -platforms LIST (win32, win64; any case): the platforms as the IDE spells them ("Win32",
    // "Win64"), once each. Without it, every platform the IDE has.
    bool PlatformsGiven = false;
    std::vector<std::string> Platforms;
    std::string LogFile; // -log FILE as given; empty: a new file in the user's log folder
    // -result FILE as given; empty: none. After a usage error it is kept when it was read without
    // fault, so that the refusal can be written there.
    std::string ResultFile;
    bool ReplaceOtherCopies = false; // -replace-other-copies
    unsigned TimeoutSeconds = 0;     // -timeout: the longest one tool run may take; 0: no limit
    bool Json = false;               // -list -json
    std::string Error;               // why the command line is refused (ckUsageError)
};

// Reads the arguments that follow the program's own name. The catalogue's package names are not
// checked here; the run checks them before it does anything.
TCommand ParseCommand(const std::vector<std::string>& Arguments);

// The usage text -help prints.
std::string UsageText();
