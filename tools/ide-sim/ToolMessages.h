#pragma once

#include "tools/ide-sim/ToolProfile.h"

#include <string>

// The compiler's message texts in the three languages the installer recognises. Each message line
// reads "[position ]Kind: [code ]text", where Kind is the language's word for hint, warning, error or
// fatal error; the releases from 2005 on put a message code before the text, as their compilers do.

enum class TMessageKind { mkHint, mkWarning, mkError, mkFatal };

enum class TMessageId {
    miFileNotFound,         // file
    miRequiredPackage,      // package
    miUsedUnit,             // unit path
    miCreateOutput,         // file
    miUnusedVariable,       // unit
    miUndefinedResult,      // unit
    miUndeclaredIdentifier, // unit
    miInternalError,        // unit
    miDuplicateResource,    // resource
    miNameMismatch,         // package name
    miSyntax,               // parser text, passed through
    miSetup,                // a fault of the command line or set-up, passed through without a code
    miInvalidResourceFile,  // reason
    miRequiredPackageError, // package; the 64-bit compiler's form of miRequiredPackage
    miCount
};

// Banner lines of the release: product line (of its 64-bit compiler for Win64, from XE2 on) and
// copyright line.
std::string CompilerBanner(int Version, TTargetPlatform Platform = TTargetPlatform::tpWin32);
std::string CompilerCopyright(int Version);
std::string ResourceCompilerBanner(int Version);

// One message line without position: "Kind: [code ]text" with Argument put into the text.
std::string MessageText(TToolLanguage Language, int Version, TMessageKind Kind, TMessageId Id,
                        const std::string& Argument);
// A message whose text the source gives (a marker's own words).
std::string CustomMessageText(TToolLanguage Language, TMessageKind Kind, const std::string& Text);

// "N lines, S seconds, C bytes code, D bytes data." in the language.
std::string SummaryText(TToolLanguage Language, long Lines, double Seconds, long CodeBytes, long DataBytes);
