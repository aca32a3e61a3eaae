#pragma once

#include <string>
#include <vector>

class TDelphiCompiler;
struct TRegEditPlan;
class IRunReporter;
struct TLoadFixes;

// Registers a built library with the IDE in its per-user settings: appends the unit folder and the
// resources folder to the library's "Search Path" unless it lists them already (in any letter case,
// with or without a trailing backslash), takes the selected packages out of "Disabled Packages", and
// enters every design-time package among the "Known Packages", named by the compiled package's path,
// with the description compiled into it ("(untitled)" when it has none). Installing twice lists each
// folder once.
//
// Sets the information label to "Update registry...", logs one line per entry and advances the bar
// once after the search path and once per package. Folder and Suffix are the IDE's VersionFolder and
// PackageSuffix. "Search Path" keeps its type (an expandable string stays one).
//
// All or nothing: every description is read and "Search Path" checked before the first write, and the
// writes go through the registry journal (RegistryJournal.h), also when the process dies meanwhile.
// A package file that cannot be loaded (EPackageError), a "Search Path" that is not a string or a
// refused write (ERegistryException) is logged and raised with the registry as it was, unless even the
// undoing failed (ERegistryRecoveryPending, which is raised without a word). An IDE version
// without a known settings key raises std::invalid_argument before anything is written.
//
// When Platforms holds "Win64", the packages were built for the 64-bit platform too, and its registration
// (Win64Registration.h) joins the same plan, so that the two are made all or nothing together; its
// lines are logged after the 32-bit ones, with no advance of their own.
//
// Fixes, when given, joins the plan last (IdeLoadCheck.h): other copies' registrations removed and the
// package folders put on the IDE's PATH; their lines are logged last.
void RegisterPackages(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Folder,
                      const std::string& Suffix, const std::vector<std::string>& SelectedPackageList,
                      IRunReporter& Report, const std::vector<std::string>& Platforms = {"Win32"},
                      const TLoadFixes* Fixes = nullptr);

// Plans the "Known Packages" value of one design-time package: the compiled package's path named with
// the description compiled into it ("(untitled)" when it has none), a value already there keeping its
// string type. Returns the description. Raises as the registration does for a package it cannot load.
std::string PlanKnownPackage(TRegEditPlan& Plan, const std::string& KnownKey, const TDelphiCompiler& Ide,
                             const std::string& Package, const std::string& Suffix);
// The same for the compiled design-time package PackageFile, wherever it lies.
std::string PlanKnownPackageFile(TRegEditPlan& Plan, const std::string& KnownKey,
                                 const std::string& PackageFile);
