#pragma once

#include "tools/ide-sim/ToolProfile.h"

#include <iosfwd>
#include <stdexcept>
#include <string>
#include <vector>

// Lays out a demo of the installer's world under one sandbox folder:
//
//   ORVL/                       the library's distribution
//     Packages/<folder>/        the ".dpk" sources of every catalogue package, runtime and
//                               design-time, for every IDE folder of the naming table
//     Libs/<folder>/            empty unit output folders
//     Source/                   the unit sources: one unit per component, a registration unit per
//                               package, the core package's units
//     Resources/                "<package>.dcr" palette bitmaps, linked into the design-time packages
//     ORVLInstaller.exe         a copy of the installer, when one is given
//   IDE/...                     one root folder per installed IDE: Bin/ holds the tool stand-ins
//                               (copies named DCC32.EXE and brcc32.exe, dcc32.cfg, ide-sim.ini),
//                               Lib/ (Lib/Win32/Release from XE2 on) the symbol files of the IDE's
//                               own packages; with the 64-bit platform also Bin/dcc64.exe, dcc64.cfg
//                               and Lib/Win64/Release, with the 64-bit IDE bin64/bds.exe
//   Documents/...               the projects folders of Delphi 2005 to 2007, with their Bpl/ folders
//   Public Documents/RAD Studio/<n>.0/, Public Documents/Embarcadero/Studio/<n>.0/
//                               $(BDSCOMMONDIR) of Delphi 2009 to XE5 and of XE6 to 13, with its Bpl/
//                               and Dcp/ folders; the IDE's "Environment Variables" key points there,
//                               and its PATH there starts with the package output folder
//   HKCU.reg                    the registry: product key with RootDir, Globals or Environment
//                               Variables, Library (Library\Win32 from XE2 on: Search Path, Browsing
//                               Path, Package DPL Output, Package DCP Output), Known Packages and
//                               Palette of every IDE; with the 64-bit platform Library\Win64 (its
//                               packages in $(BDSCOMMONDIR)\Bpl\Win64 and \Dcp\Win64), with the
//                               64-bit IDE "App x64" and Known Packages x64
//   OtherCopy/                  another copy of the library, for the IDEs named in OtherCopy
//   .orvl-demo                  marks the folder as made by this generator
//
// Making the demo again in the same folder first removes everything listed above (and only that, with
// the registry layer's copies of the old registry file),
// so the result is a fresh demo. A folder that is not empty and lacks the mark is refused.
//
// Markers are comments in a unit source that steer the stand-in compiler, so that end-to-end runs can
// be made to fail or to warn on purpose (CommandLineCompiler.h has the details):
//   {ide-sim: hint [text]}   {ide-sim: warning [[ID]] [text]}   {ide-sim: error [text]}
//   {ide-sim: fatal [text]}  and, in a ".dpk", {ide-sim: language en|de|fr}
// The generated sources carry a few, so that the demo's builds report hints and warnings the way a
// real build of the library would: hints in OrvLed and OrvDigitalClock, a deprecation warning in
// OrvThreadTimer, an unsafe-code warning in OrvHidDeviceController that the later releases'
// configuration silences. ErrorPackage puts "{ide-sim: error}" into the first unit of that package,
// so that its build fails with an error line and writes no package.
//
// The 64-bit platform (dcc64, from XE2 on) and the 64-bit IDE (from 12 Athens on) are laid out only
// for the IDEs named in Win64Versions and Ide64Versions: a demo made without them is the same, file
// for file and byte for byte, as before they were known. The 64-bit IDE brings the 64-bit designide
// package; without it the 64-bit compiler cannot build a design-time package, as the real one cannot.

class EDemoError : public std::runtime_error {
public:
    explicit EDemoError(const std::string& Message) : std::runtime_error(Message) {}
};

struct TDemoOptions {
    std::string Sandbox;
    std::string Installer;              // copied as ORVL/ORVLInstaller.exe when not empty
    std::string ToolProgram;            // the ide-sim program copied into every Bin folder
    std::vector<int> Versions{70, 110}; // the installed IDEs, by version code (any of PlayableVersions)
    // Those of Versions with the 64-bit compiler (160 and later), and with the 64-bit IDE as well
    // (290 and later; they get the 64-bit compiler too).
    std::vector<int> Win64Versions;
    std::vector<int> Ide64Versions;
    TToolLanguage Language = TToolLanguage::tlEnglish;
    std::string ErrorPackage; // a catalogue package whose build is to fail, or empty
    // Those of Versions played as editions without a command-line compiler: their compilers refuse every
    // run (NoCommandLine), or the IDE has no Bin\DCC32.EXE at all (NoCompiler).
    std::vector<int> NoCommandLine;
    std::vector<int> NoCompiler;
    // Those of Versions with another copy of the library, in OtherCopy/ beside ORVL/: its own
    // distribution layout (the core package's source, its units folder) and its compiled design-time
    // package of the first catalogue package after the core, registered among the IDE's Known Packages
    // and its units folder in the IDE's Search Path.
    std::vector<int> OtherCopy;
    // Those of Versions whose package output folder is left off the IDE's PATH. The others have it (and
    // the Win64 one, with the 64-bit IDE) in their "Environment Variables" PATH, as the IDE's set-up puts
    // it on the PATH.
    std::vector<int> BplOffPath;
};

inline constexpr const char* DemoMarkFileName = ".orvl-demo";

// Raises EDemoError naming the path and the reason when something cannot be made.
void MakeDemo(const TDemoOptions& Options, std::ostream& Log);

// The IDE root folder the demo gives a version, below the sandbox ("IDE/CodeGear/RAD Studio/5.0");
// an IDE the demo cannot lay out raises EDemoError.
std::string DemoIdeFolder(int Version);
// The IDE's display name ("Delphi 2007").
std::string DemoIdeName(int Version);
