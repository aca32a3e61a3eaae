#pragma once

#include <string>
#include <vector>

// How the library's packages are named and where their files lie for one IDE. Every IDE version code
// has a folder in the distribution ("D2007") and a suffix inside package file names ("D11").

// The name of the core package, which has a runtime package only.
inline constexpr const char* CorePackageName = "OrvCore";

// True when the naming table knows the code.
bool IsKnownVersion(int Version);
// Every code of the naming table, oldest release first.
std::vector<int> KnownVersions();
// Raises std::invalid_argument naming the code when the naming table does not know it; the file
// names and folders of such an IDE would be malformed.
void CheckKnownVersion(int Version);
// The distribution sub-folder of an IDE; empty for a code the table does not know.
std::string VersionFolder(int Version);
// The suffix in package file names; empty for a code the table does not know.
std::string PackageSuffix(int Version);
// The IDE's per-user settings key below HKEY_CURRENT_USER, with a trailing backslash; empty for a
// code the table does not know.
std::string IdeBaseKey(int Version);
// The key of the IDE's library settings ("Search Path"): the base key + "Library", from XE2 on
// + "Library\Win32"; empty for a code the table does not know.
std::string IdeLibraryKey(int Version);

enum class TPackageKind { pkRuntime, pkDesign };

// Package + suffix + "R" or "Dsgn".
std::string PackageBaseName(const std::string& Package, const std::string& Suffix, TPackageKind Kind);
// True only for the exact name "OrvCore".
bool IsCorePackage(const std::string& Package);

// ExeDir + "Packages\" + folder + "\": the package sources and the generated project files.
std::string PackageFolder(const std::string& ExeDir, const std::string& Folder);
// ExeDir + "Libs\" + folder, without trailing backslash: the compiled units.
std::string UnitOutputFolder(const std::string& ExeDir, const std::string& Folder);
