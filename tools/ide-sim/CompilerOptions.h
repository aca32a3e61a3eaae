#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <vector>

// The switches of the command-line compiler that the stand-in acts on. They come, in this order, from
// "dcc32.cfg" beside the compiler, from the ".cfg" beside the project (same base name) and from the
// command line; a later folder switch replaces an earlier one, search paths add up.
//
//   -U<paths> -I<paths> -R<paths> -O<paths>   unit, include, resource, object search paths (";"-separated)
//   -N<folder> (also -N0, -NU<folder>)        unit output folder; from XE3 on only -NU and -N0
//   -NS<scopes>                               unit scope names (";"-separated), from XE2 on needed to
//                                             find the run-time library's units by their short names
//   -LE<folder> / -LN<folder>                 package output folder / package symbol-file folder
//   -K<address>                               image base, "$00400000" or decimal
//   -$M<min>,<max>                            stack sizes
//   -H+ / -H-, -W+ / -W-                      hints, warnings on or off
//   -w-<ID> / -w+<ID>                         one warning off or on
//   -Q                                        quiet: no progress lines
// Other switches (-$A8, -cg, -M, -B, -Z, -NH, -NO, ...) are accepted and do not change what is written.
struct TCompilerOptions {
    std::vector<std::string> UnitPaths;
    std::vector<std::string> IncludePaths;
    std::vector<std::string> ResourcePaths;
    std::string UnitOutputDir;
    std::string UnitOutputSwitch; // the form that named UnitOutputDir last: "N", "N0" or "NU"
    std::vector<std::string> UnitScopes;
    std::string PackageOutputDir;
    std::string DcpOutputDir;
    bool Hints = true;
    bool Warnings = true;
    bool Quiet = false;
    std::set<std::string> DisabledWarnings;
    std::uint32_t ImageBase = 0x00400000;
    std::uint32_t MinStack = 16384;
    std::uint32_t MaxStack = 1048576;
};

// Applies one switch (an argument that begins with '-'); false when its value is malformed
// (an image base or stack size that is not a number), with the reason in Error.
bool ApplyCompilerSwitch(TCompilerOptions& Options, const std::string& Switch, std::string& Error);

// Applies every switch of a configuration file, one or more per line, quoted as on a command line.
// Returns false with Error naming the file and line for a malformed one.
bool ApplyConfigFile(TCompilerOptions& Options, const std::string& Path, std::string& Error);

// ";"-separated paths without the empty ones.
std::vector<std::string> SplitSearchPath(const std::string& Paths);
