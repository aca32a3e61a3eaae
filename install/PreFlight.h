#pragma once

#include <cstddef>
#include <string>
#include <vector>

class TDelphiCompiler;

// What the checks before a run found. Message is the French text of the window's message box, naming
// the value and showing it; Reason says the same in English for a log.
struct TPreFlightResult {
    bool Passed = true;
    std::string Message;
    std::string Reason;
    // The refusal is one of the checks that the IDE will load what the install leaves (a package output
    // folder the compiler cannot write to or that lies at a drive's root, no usable command-line
    // compiler, other copies of the library): the command line ends with a status of its own then.
    bool IdeLoad = false;
};

// The longest command line the system starts a program with (Windows' limit, which the IDE's tools
// live under), in characters.
inline constexpr std::size_t MaxToolCommandLine = 32767;

// The compiler's command line for the package source Source (a file name without folder): the IDE's
// compiler in double quotes, its library search path as the unit path and its browsing path as the
// include path, each in double quotes, then the source. The check below measures this very line.
std::string CompilerCommandLine(const TDelphiCompiler& Ide, const std::string& Source);

// The longest package source name a run builds, for the check of the compiler's line.
inline constexpr std::size_t LongestPackageSource = 64;

// Checks, before anything is written or run, every value of the chosen IDE and of the distribution
// folder that reaches a command line, a generated file or the IDE's search path: the IDE's folders and
// tools (RootDir, CompilerPath), its library paths (SearchPath, BrowsingPath), its package output
// folders (BplOutputDir, DcpOutputDir), the distribution folder ExeDir and the folders the install
// derives from it. None may hold a double quote or a control character; each must be representable in
// the system's ANSI code page, in which the tools read them; a folder that is entered into a ";"
// separated list (RootDir, through the root macro of the library paths, and ExeDir) may not hold a
// ";"; the compiler's command line must fit the system's limit; and the library key's "Search Path",
// when present, must be a string. The first failure found is returned.
//
// When Platforms holds "Win64", the 64-bit build's values (BuildPlatforms.h) are checked the same way
// after the 32-bit ones: the 64-bit compiler, the Library\Win64 paths and package folders, the Win64 unit
// folder (a list entry), the 64-bit compiler's command line and the type of Library\Win64's "Search Path".
//
// Then the package output folders (the Win64 ones too for a 64-bit run): one holding a ";" (which the
// compiler takes as a separator, failing with "Could not create output file") is refused naming the
// setting it came from (DefaultProjectsDirectory, BDSCOMMONDIR, "Package DPL Output", ...), and so is
// one at the root of a drive or of no drive at all ("\Bpl\", what a missing projects folder leads to).
//
// It reads the registry but writes nothing. A damaged registry file raises ERegistryFileError.
TPreFlightResult PreFlightCheck(const TDelphiCompiler& Ide, const std::string& ExeDir,
                                const std::vector<std::string>& Platforms = {"Win32"});
