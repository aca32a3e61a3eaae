#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class TDelphiCompiler;
struct TPreFlightResult;
struct TRegEditPlan;

// Whether the IDE will load what an install leaves: no other copy of the library registered beside it
// (two copies of one unit in two packages, or an older package loaded in place of the new one), and the
// package output folder on the PATH the IDE starts with (otherwise "Can't load package ... The specified
// module could not be found" at its next start). The checks read only; the changes that mend what they
// find are planned into the registration's journaled plan, so that they are made all or nothing with it.

// What the compiler of an edition without command-line compiling answers to every run, after its banner.
inline constexpr const char* EditionRefusalText =
    "This version of the product does not support command line compiling";

// How long the compiler may take to show its banner before the check gives up and lets the build judge
// it (a shorter time limit of the run's tools wins).
inline constexpr int CompilerProbeSeconds = 10;

// Whether the IDE has a usable command-line compiler: Bin\dcc32.exe and Bin\brcc32.exe (and dcc64.exe for
// a 64-bit run) exist, and each compiler, run without arguments, does not answer with the edition's
// refusal. Such an IDE is refused with a text that says what the user can do (IdeLoad set); a compiler
// that cannot be started or does not end in time is left to the build, which reports it as ever. Pump
// lets the window's messages through while a compiler runs; Stop, when it says so, ends the compiler's
// run as the build's are ended, and the check passes (the caller then sees its stop request).
// TimeLimit (zero: none) bounds each run below CompilerProbeSeconds.
TPreFlightResult CheckCommandLineCompiler(const TDelphiCompiler& Ide,
                                          const std::vector<std::string>& Platforms,
                                          const std::function<void()>& Pump,
                                          const std::function<bool()>& Stop = {},
                                          std::chrono::milliseconds TimeLimit = std::chrono::milliseconds(0));

// Where another copy of the library was found.
enum class TCopyPlace : std::uint8_t {
    cpKnownPackages,   // a "Known Packages" value naming a package of ours in another folder
    cpKnownPackages64, // the same in "Known Packages x64"
    cpSearchPath,      // a "Search Path" entry holding another distribution's units or resources
    cpSearchPath64,    // the same in Library\Win64's "Search Path"
    cpPath,            // a package file of ours in a folder of the IDE's PATH
};

struct TOtherCopy {
    TCopyPlace Place = TCopyPlace::cpKnownPackages;
    // The registry key (below HKEY_CURRENT_USER) that holds it; empty for cpPath.
    std::string Key;
    // The value name (a package file's path), the "Search Path" entry as written, or the package file
    // found on the PATH.
    std::string Item;
};

// "Known Packages", "Known Packages x64", "Search Path", "Library\Win64 Search Path", "PATH".
const char* CopyPlaceName(TCopyPlace Place);

// Every other copy of the library the IDE would see: its package file names are those of the catalogue
// packages for this IDE (runtime and design-time), and a distribution is recognised by its layout
// ("Libs\<folder>" beside "Packages\<folder>" holding the core package's source). The install's own
// folders are never counted. The Win64 keys are looked at when Platforms holds "Win64".
std::vector<TOtherCopy> FindOtherCopies(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                        const std::vector<std::string>& CataloguePackages,
                                        const std::vector<std::string>& Platforms);

// The window's text (French) listing the copies and what each answer does, and the English reason a
// command-line run stops with.
std::string OtherCopiesMessage(const TDelphiCompiler& Ide, const std::vector<TOtherCopy>& Copies);
std::string OtherCopiesReason(const std::vector<TOtherCopy>& Copies);

// The IDE's own environment settings: the product key's "Environment Variables", whose "PATH" value,
// when present, replaces the PATH the IDE starts with; "$(PATH)" in it stands for the PATH of the
// user's session, and "$(BDS)" and "$(BDSCOMMONDIR)" for the IDE's folders.
std::string EnvironmentKey(const TDelphiCompiler& Ide);
inline constexpr const char* PathOverrideName = "PATH";

// The folders of the PATH the IDE starts with, in order, macros expanded.
std::vector<std::string> IdeStartPath(const TDelphiCompiler& Ide);

// The package output folders (without their trailing delimiter) the IDE must find on its PATH and does
// not: the Win32 one, and the Win64 one when Platforms holds "Win64" and the 64-bit IDE, which loads
// them, is installed. With InFront, a folder that is on the PATH but not at its head counts too: another
// copy's folder on the PATH would otherwise be found first.
std::vector<std::string> FoldersForIdePath(const TDelphiCompiler& Ide,
                                           const std::vector<std::string>& Platforms, bool InFront);

// What a registration mends beside its own entries.
struct TLoadFixes {
    std::vector<TOtherCopy> RemoveCopies; // their registrations go; their files stay
    std::vector<std::string> PathFolders; // put in front of the IDE's "Environment Variables" PATH
    bool Empty() const { return RemoveCopies.empty() && PathFolders.empty(); }
};

// Plans the fixes into Plan after the registration's own edits (a "Search Path" is edited from the value
// the plan leaves it with) and returns the process log's lines for them. A missing PATH override is
// created as the folders followed by ";$(PATH)"; one that exists keeps its type and gets them in front.
std::vector<std::string> PlanLoadFixes(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                       const TLoadFixes& Fixes);

// The folders an install put on an IDE's PATH are recorded under this key, in a value named after the
// IDE's environment key, so that the uninstall takes out those alone: the same folder may have been on
// the user's own override before, for other packages.
inline constexpr const char* PathRecordKey = "Software\\Orvalis\\ORVL Installer\\IDE PATH";

// The uninstall's side: the folders the install recorded taken out of the PATH override, and the record
// deleted; an override left as "$(PATH)" alone, which changes nothing, is deleted. Returns the log's
// lines.
std::vector<std::string> PlanPathOverrideRemoval(TRegEditPlan& Plan, const TDelphiCompiler& Ide);
