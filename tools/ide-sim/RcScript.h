#pragma once

#include "tools/ide-sim/Resource.h"

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

// A resource script as the resource compiler stand-in understands it.
//
// Preprocessor: "//" and "/* */" comments, #define NAME [value], #undef, #ifdef, #ifndef, #else,
// #endif, #pragma (ignored) and #include "file" or <file> (looked for beside the including script,
// then in the include folders; a <file> that is found nowhere is taken as a system header whose
// constants are built in). The version-information constants of the system headers (VS_*, VOS_*,
// VFT_*, VFT2_*, LANG_*, SUBLANG_*) are predefined.
//
// Statements: LANGUAGE primary, sub; NAME VERSIONINFO with its fixed fields and its BLOCK / VALUE
// tree; NAME RCDATA "file" or NAME RCDATA BEGIN strings and numbers END; NAME BITMAP "file".
// Numbers are decimal or 0x hexadecimal with an optional L (a double word in RCDATA), combined with
// "|", "+" and "-". Names are numbers or texts stored in capitals.

class ERcError : public std::runtime_error {
public:
    ERcError(std::string FileName, int Line, const std::string& Message)
        : std::runtime_error(Message), FFileName(std::move(FileName)), FLine(Line) {}
    const std::string& FileName() const { return FFileName; }
    int Line() const { return FLine; }

private:
    std::string FFileName;
    int FLine;
};

struct TRcOptions {
    std::vector<std::string> IncludeFolders;
    std::map<std::string, std::string> Defines;
    std::uint16_t Language = 0x0409;
};

// Compiles the script at ScriptPath; raises ERcError naming the file and line of the first fault
// (a file it cannot read included).
std::vector<TResource> CompileResourceScript(const std::string& ScriptPath, const TRcOptions& Options);

// The VS_VERSIONINFO block of a version resource, from its parts (exposed for tests).
struct TVersionValue {
    std::string Key;
    bool IsText = true;
    std::string Text;                   // when IsText
    std::vector<std::uint16_t> Numbers; // otherwise
};
struct TVersionBlock {
    std::string Key;
    std::vector<TVersionValue> Values;
    std::vector<TVersionBlock> Blocks;
};
struct TFixedVersionInfo {
    std::uint16_t FileVersion[4] = {0, 0, 0, 0};
    std::uint16_t ProductVersion[4] = {0, 0, 0, 0};
    std::uint32_t FileFlagsMask = 0x3F;
    std::uint32_t FileFlags = 0;
    std::uint32_t FileOS = 4;
    std::uint32_t FileType = 1;
    std::uint32_t FileSubtype = 0;
};
std::string BuildVersionResource(const TFixedVersionInfo& Fixed, const std::vector<TVersionBlock>& Blocks);
