#pragma once

#include "install/RegistryJournal.h"
#include "platform/os/Registry.h"

#include <cstdint>
#include <string>
#include <vector>

class TDelphiCompiler;

// The library's registration with an IDE's 64-bit platform (BuildPlatforms.h), beside the 32-bit one:
//
//   Library\Win64 "Search Path"   the Win64 unit folder (ExeDir\Libs\<folder>\Win64) and the resources
//                                 folder, each listed once, as the 32-bit "Search Path" lists its own
//   Known Packages x64            the design-time packages built for the 64-bit IDE, named by their
//                                 path in the Win64 package folder, with their compiled description
//   Disabled Packages x64         the library's packages taken out, so that the 64-bit IDE loads them
//
// The functions add their edits to the plan of the 32-bit step they go with, so that both platforms'
// changes are made all or nothing through the registry journal, and return the process log's lines for
// them, to be written once the plan is applied. A key that is missing is created only to hold a value
// the registration writes; a removal never creates one.

// What the registration reads of one IDE's 64-bit settings; missing keys and values read as empty.
struct TWin64RegistrationState {
    bool LibraryKeyExists = false;
    std::string SearchPath;
    DWORD SearchPathType = REG_SZ;
    std::vector<std::string> KnownPackages;    // value names of Known Packages x64
    std::vector<std::string> DisabledPackages; // value names of Disabled Packages x64
};

// Raises ERegistryException for a Library\Win64 "Search Path" that is not a string.
TWin64RegistrationState ReadWin64Registration(const TDelphiCompiler& Ide);

enum class TWin64Mode : std::uint8_t {
    wmInstall, // folders appended when missing; LibraryPackages' disabled values taken out
    wmRepair,  // each folder listed exactly once; also Known Packages x64 values of LibraryPackages that
               // name a file outside the Win64 package folder taken out
};

// Plans the 64-bit registration of the packages Built (the rebuilt ones, "OrvCore" first); their
// Known Packages x64 values only where the 64-bit IDE is installed. LibraryPackages are those whose
// Disabled Packages x64 (and, repairing, stale Known Packages x64) values go. Raises as the 32-bit
// registration does for a package it cannot read or a "Search Path" that is not a string.
std::vector<std::string> PlanWin64Registration(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                               const std::string& ExeDir,
                                               const std::vector<std::string>& Built,
                                               const std::vector<std::string>& LibraryPackages,
                                               TWin64Mode Mode);

// Whether the uninstall has anything of the 64-bit platform to look at: the IDE is from XE2 on and its
// 64-bit compiler, its Library\Win64 key or the Win64 unit folder is there.
bool HasWin64Remains(const TDelphiCompiler& Ide, const std::string& ExeDir);

// Plans the removal of the library's 64-bit registration for every catalogue package: the two folders
// out of Library\Win64's "Search Path" (every copy; its other entries and their order kept), the
// Known Packages x64 values of the design-time packages in the Win64 package folder, and the Disabled
// Packages x64 values naming a library package. Keys that are missing stay missing; a "Search Path"
// that is not a string is left alone. Returns the log's lines.
std::vector<std::string> PlanWin64Removal(TRegEditPlan& Plan, const TDelphiCompiler& Ide,
                                          const std::string& ExeDir,
                                          const std::vector<std::string>& Packages);

// Whether the library is registered with the IDE's 64-bit platform: the Win64 unit folder in its
// "Search Path", or a library design-time package among the Known Packages x64. False before XE2.
bool IsLibraryRegisteredForWin64(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                 const std::vector<std::string>& Packages);
