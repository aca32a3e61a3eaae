#pragma once

#include <string>
#include <vector>

class TDelphiCompiler;

// The platforms a run builds the library for. Win32 is the build the IDE has always had: its files,
// command lines and keys are those of the install as it stands. Win64 (ide/Win64Platform.h) is a second
// build of each package with the 64-bit compiler, from XE2 on where that compiler is installed, into
// folders of its own, so that neither compiler ever picks up the other's units or symbol files:
//
//   units             ExeDir + "Libs\" + VersionFolder + "\Win64"
//   packages          the library key Library\Win64's "Package DPL Output" (Win64.BplOutputDir)
//   symbol files      its "Package DCP Output" (Win64.DcpOutputDir)
//
// Every runtime package is built for Win64; a design-time package only where the 64-bit IDE is
// installed, since only that IDE loads it (elsewhere the 64-bit compiler has no designide to build it
// with). Each package's Win64 build follows its Win32 build.

// The platforms Ide can build for, in build order: "Win32", then "Win64" where its compiler is there.
std::vector<std::string> InstalledPlatforms(const TDelphiCompiler& Ide);

// Why Platforms cannot be built for Ide, in English, or empty when they can: each must be "Win32" or
// "Win64" (as spelt here), Win32 must be among them (the IDE's designer and every 32-bit application
// need its packages), and Win64 needs the IDE's 64-bit compiler.
std::string PlatformsProblem(const TDelphiCompiler& Ide, const std::vector<std::string>& Platforms);

bool HasPlatform(const std::vector<std::string>& Platforms, const std::string& Platform);

// ExeDir + "Libs\" + Folder + "\Win64": the 64-bit units, below the 32-bit ones' folder.
std::string Win64UnitFolder(const std::string& ExeDir, const std::string& Folder);

// Whether the 64-bit build of a package of this kind is made for Ide: every runtime package, and a
// design-time package where the 64-bit IDE is installed.
bool BuildsWin64Design(const TDelphiCompiler& Ide);

// The 64-bit compiler's command line for the package source Source (a file name without folder). It
// runs in the package folder, where it reads the same ".cfg" as the 32-bit compiler (both take
// "<project>.cfg" there); everything in that file that names a folder of the 32-bit build is given
// again here, after it, so that the 64-bit build's folders win: the 64-bit library paths as unit and
// include paths, the Win64 unit folder ("-N" on XE2, "-NU" from XE3 on, as in the ".cfg"), and the
// Win64 package and symbol-file folders ("-LE", "-LN", without their trailing backslash).
std::string Win64CompilerCommandLine(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                     const std::string& Source);

// The keys the 64-bit IDE reads its design-time packages from, beside the 32-bit ones under the
// IDE's base key: "Known Packages x64" and "Disabled Packages x64"; empty for an unknown version.
std::string KnownPackages64Key(int Version);
std::string DisabledPackages64Key(int Version);
