#pragma once

#include "install/RegistryJournal.h"
#include "platform/os/Registry.h"

#include <string>
#include <vector>

class TDelphiCompiler;

// What the library's registration with one IDE should become, worked out from what the registry holds
// now. The functions that compute new values are pure; ReadRegistration reads everything they need in
// one pass, and PlanCleanRegistration turns the result into edits of a registry plan, which the
// registration applies all or nothing (RegistryJournal.h).
//
// Folders in "Search Path" compare without regard to letter case and to one trailing backslash, as the
// IDE itself finds them. Package values compare by their file name without regard to case, as the
// registry compares value names.

// The ";"-separated entries of a "Search Path", empty ones included: "" gives one empty entry, so that
// JoinSearchPath(SplitSearchPath(V)) == V for every V.
std::vector<std::string> SplitSearchPath(const std::string& Value);
std::string JoinSearchPath(const std::vector<std::string>& Entries);
// Whether two "Search Path" entries name the same folder.
bool SameFolder(const std::string& A, const std::string& B);

// What a new "Search Path" did to one of the library's folders.
struct TFolderChange {
    std::string Folder;
    bool Added = false;    // appended: the folder was not listed
    int CopiesRemoved = 0; // further copies taken out
};

// A new "Search Path", and per library folder what became of it, in the order the folders were given.
struct TSearchPathChange {
    std::string Value;
    std::vector<TFolderChange> Folders;
};

// The install's rule: each folder not yet listed is appended after the former data (";" + folder, so a
// missing or empty former value gives data that begin with ";"); a listed folder is not added again.
TSearchPathChange AddSearchFolders(const std::string& Former, const std::vector<std::string>& Folders);

// The repair's rule: each folder is listed exactly once. Its first occurrence keeps its place and is
// written as given in Folders; every further copy goes; a folder not listed is appended as the install
// appends it. All other entries, empty ones included, keep their text and their order.
TSearchPathChange CleanSearchFolders(const std::string& Former, const std::vector<std::string>& Folders);

// The process log's lines for a change, in the registration's style: "Adding <folder> to 'Search
// Path' Registry Entry..." for an added folder, a "Keeping" line for one already listed, and a
// "Removing" line for the copies taken out. Entry names the value in the lines.
std::vector<std::string> SearchPathLogLines(const TSearchPathChange& Change,
                                            const std::string& Entry = "'Search Path' Registry Entry");

// The part of a path after its last backslash or slash.
std::string PathFileName(const std::string& Path);

// The compiled design-time package of Package for an IDE whose suffix is Suffix: "OrvAppD11Dsgn.bpl".
std::string DesignPackageFile(const std::string& Package, const std::string& Suffix);

// The packages of Packages (catalogue order, "OrvCore" excepted) whose design-time package is named by
// one of KnownNames, in whatever folder: those the library has registered with the IDE.
std::vector<std::string> RegisteredPackages(const std::vector<std::string>& KnownNames,
                                            const std::vector<std::string>& Packages,
                                            const std::string& Suffix);

// The Known Packages value names that register one of the library's design-time packages with a file
// other than the one in BplOutputDir: copies left by an earlier output folder.
std::vector<std::string> StaleKnownPackages(const std::vector<std::string>& KnownNames,
                                            const std::vector<std::string>& Packages,
                                            const std::string& Suffix, const std::string& BplOutputDir);

// The Disabled Packages value names that name one of the library's packages (design-time or runtime
// file), in whatever folder.
std::vector<std::string> LibraryDisabledPackages(const std::vector<std::string>& DisabledNames,
                                                 const std::vector<std::string>& Packages,
                                                 const std::string& Suffix);

// What the registration reads of one IDE's settings.
struct TRegistrationState {
    std::string SearchPath;                    // empty when missing
    DWORD SearchPathType = REG_SZ;             // kept when the value is rewritten
    std::vector<std::string> KnownPackages;    // value names
    std::vector<std::string> DisabledPackages; // value names
};

// Reads the IDE's "Search Path" (under its library key, IdeLibraryKey) and the value names of its
// Known Packages and Disabled Packages keys; missing keys and values read as empty. A "Search Path"
// that is not a string raises ERegistryException. An IDE version without known settings raises
// std::invalid_argument. A registration reads this inside the TRegistryBatch that applies its plan.
TRegistrationState ReadRegistration(const TDelphiCompiler& Ide);

// Whether the library is registered with the IDE: one of its design-time packages among the Known
// Packages, or its compiled-unit folder UnitFolder in "Search Path".
bool IsLibraryRegistered(const TRegistrationState& State, const std::vector<std::string>& Packages,
                         const std::string& Suffix, const std::string& UnitFolder);
// The same, read from the registry for an IDE and a distribution folder. False for an IDE version
// without known settings.
bool IsLibraryRegistered(const TDelphiCompiler& Ide, const std::string& ExeDir,
                         const std::vector<std::string>& Packages);

// Adds to Plan the edits that make the library's registration clean, beside the Known Packages values
// of the packages being registered (which the caller adds): "Search Path" := Change.Value under
// LibraryKey when it differs from the former one (its type kept), the StaleKnown values deleted from
// BaseKey + "Known Packages", the Disabled values deleted from BaseKey + "Disabled Packages". Returns
// the process log's lines for these edits, in order, to be written once the plan is applied.
std::vector<std::string> PlanCleanRegistration(TRegEditPlan& Plan, const std::string& BaseKey,
                                               const std::string& LibraryKey, const TRegistrationState& State,
                                               const TSearchPathChange& Change,
                                               const std::vector<std::string>& StaleKnown,
                                               const std::vector<std::string>& Disabled);
