#pragma once

#include "install/IdeLoadCheck.h"
#include <chrono>

#include <string>
#include <vector>

class TDelphiCompiler;
class TRunResult;

// The JSON documents of the command line, all written here: the result file of a run (-result) and
// the listing of the detected IDEs (-list -json). Both are UTF-8 objects that begin with
// "schemaVersion", "installerVersion" and "distributionFolder"; the README gives every field. The
// version goes up when a field changes its meaning or goes; fields are added without it (a
// package's "platforms" was one).
//
// The result file, in this order:
//   schemaVersion, installerVersion, distributionFolder (absolute, with its trailing delimiter),
//   operation ("install", "repair", "uninstall"), startTime (UTC, "2026-12-15T09:30:17.123Z"),
//   ide ({name, code} or null), success, exitStatus (null while the run is unfinished),
//   packages ([{name, state, hints, warnings, errors, platforms}], errors counted once each; platforms
//   an object keyed by each platform the run builds for, "Win32", "Win64", each {state, hints,
//   warnings, errors}),
//   failure ({packageFile, firstErrorLine, platform} or null),
//   registry ([{action: "set" | "delete" | "createKey", key, value, type, before, after}], before and
//   after each {type, data} as the log writes them, or null for a value that is not there),
//   deletedFiles ([path]), log (absolute path or null), logError (why the log is missing or
//   incomplete, or null), durationSeconds, outcome ("succeeded", "failed", "refused", "cancelled",
//   or "unfinished" in the file written when the run starts), recoveryPending (text or null).
//
// The listing: the three fields above, then ides ([{name, code, versionFolder, rootFolder,
// bplOutputFolder, dcpOutputFolder, registered, registeredPackages, registeredPlatforms}]), in
// detection order.

inline constexpr int ResultSchemaVersion = 2;

// What the command line adds to a run's result.
struct TResultFacts {
    std::string DistributionFolder;
    std::chrono::system_clock::time_point Started;
    // Why the log is missing or lacks lines; empty when it is whole.
    std::string LogError;
    // The document written when the run starts, replaced at its end: a run killed outright leaves it.
    bool Unfinished = false;
};

// The result file's text (ending with a line break). Text that is not UTF-8 (from a tool) is replaced
// character by character rather than refused.
std::string ResultJson(const TRunResult& Result, int ExitStatus, const TResultFacts& Facts = {});

// One detected IDE as the listing gives it.
struct TListedIde {
    const TDelphiCompiler* Ide = nullptr;
    bool Registered = false;
    // The catalogue packages the library has registered there, the core package first; empty when the
    // library is not registered.
    std::vector<std::string> Packages;
    // The platforms the library is registered for ("Win32", "Win64"); empty when it is registered for
    // none.
    std::vector<std::string> Platforms;
    // Other copies of the library the IDE sees, and whether the package output folders are on the PATH
    // the IDE starts with (IdeLoadCheck.h).
    std::vector<TOtherCopy> OtherCopies;
    bool OutputOnPath = true;
};

std::string ListingJson(const std::vector<TListedIde>& Ides, const std::string& DistributionFolder);

// A time as the documents write it: UTC to the millisecond, "2026-12-15T09:30:17.123Z".
std::string JsonTimeText(std::chrono::system_clock::time_point Time);
