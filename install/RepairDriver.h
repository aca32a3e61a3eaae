#pragma once

#include <string>
#include <vector>

class IRunReporter;
class TDelphiCompiler;
class TRunResult;
struct TRunRequest;

// The repair: rebuilds what the library has registered with one IDE and leaves its registration clean.
// It works on what is installed, whatever the package tree shows.

// The packages the repair rebuilds for the IDE: "OrvCore", then every package of Packages (catalogue
// order) whose design-time package is among the IDE's Known Packages, in whatever folder. Reads the
// registry; an IDE version without known settings gives "OrvCore" alone.
std::vector<std::string> RepairSelection(const TDelphiCompiler& Ide,
                                         const std::vector<std::string>& Packages);

// Registers the rebuilt packages clean, every value worked out before the first write: each of the
// library's two folders exactly once in "Search Path" (at its first occurrence, other entries and their
// order kept), the Known Packages value of every rebuilt design-time package written as the install
// writes it, every Known Packages value of a library package that names a file outside BplOutputDir
// removed, and the library's packages (CataloguePackages) removed from "Disabled Packages".
//
// Sets the information label to "Update registry...", logs one line per change and advances the bar
// N + 1 times for N rebuilt packages. All or nothing, through the registry journal (RegistryJournal.h):
// a design-time package that cannot be read (EPackageError), a "Search Path" that is not a string or a
// refused write (ERegistryException) is logged and raised with the registry as it was. When Platforms
// holds "Win64" the packages were rebuilt for the 64-bit platform too, and its registration is cleaned the
// same way in the same plan (Win64Registration.h); its lines come after the 32-bit ones.
void RegisterRepairedPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                              const std::vector<std::string>& Rebuilt,
                              const std::vector<std::string>& CataloguePackages, IRunReporter& Report,
                              const std::vector<std::string>& Platforms = {"Win32"});

// The repair of the request's IDE: the packages of RepairSelection built exactly as the install builds
// them (same files, platforms, dialog, stop at the first failure, log), and on success
// RegisterRepairedPackages.
// An IDE for which the library is not registered is refused: the user is told and nothing is touched.
// Result tells what happened; platform errors leave at once for RunOperation (RunEngine.h).
void RunRepair(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result);
