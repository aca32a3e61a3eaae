#include "app/ResultJson.h"

#include "app/ProgramLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "install/ProcessLogReporter.h"
#include "install/RunResult.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdio>
#include <ctime>

namespace {

using nlohmann::ordered_json;

const char* StateName(TPackageState State) {
    switch (State) {
    case TPackageState::psBuilt:
        return "built";
    case TPackageState::psFailed:
        return "failed";
    case TPackageState::psSkipped:
        break;
    }
    return "skipped";
}

const char* ActionName(TRegEditKind Kind) {
    switch (Kind) {
    case TRegEditKind::ekDeleteValue:
        return "delete";
    case TRegEditKind::ekCreateKey:
        return "createKey";
    case TRegEditKind::ekSetValue:
        break;
    }
    return "set";
}

ordered_json OrNull(const std::string& Text) {
    return Text.empty() ? ordered_json(nullptr) : ordered_json(Text);
}

ordered_json StateJson(const TRegValueState& State) {
    if (!State.Exists)
        return nullptr;
    return {{"type", RegTypeName(State.Type)}, {"data", RegDataText(State.Type, State.Data)}};
}

ordered_json RegistryJson(const TRegistryChange& Change) {
    const TRegEdit& Edit = Change.Edit;
    const bool Key = Edit.Kind == TRegEditKind::ekCreateKey;
    const TRegValueState After = RegEditAfter(Edit);
    ordered_json Json{{"action", ActionName(Edit.Kind)}, {"key", "HKCU\\" + Edit.Key}};
    Json["value"] = Key ? ordered_json(nullptr) : ordered_json(Edit.Name);
    Json["type"] = Key                    ? ordered_json(nullptr)
                   : After.Exists         ? ordered_json(RegTypeName(After.Type))
                   : Change.Before.Exists ? ordered_json(RegTypeName(Change.Before.Type))
                                          : ordered_json(nullptr);
    Json["before"] = Key ? ordered_json(nullptr) : StateJson(Change.Before);
    Json["after"] = Key ? ordered_json(nullptr) : StateJson(After);
    return Json;
}

// The fields every document begins with.
ordered_json Document(const std::string& DistributionFolder) {
    return {{"schemaVersion", ResultSchemaVersion},
            {"installerVersion", ProgramVersion()},
            {"distributionFolder", OrNull(DistributionFolder)}};
}

std::string Dumped(const ordered_json& Json) {
    return Json.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

} // namespace

std::string ResultJson(const TRunResult& Result, int ExitStatus, const TResultFacts& Facts) {
    ordered_json Json = Document(Facts.DistributionFolder);
    Json["operation"] = OperationName(Result.Operation);
    Json["startTime"] = Facts.Started == std::chrono::system_clock::time_point()
                            ? ordered_json(nullptr)
                            : ordered_json(JsonTimeText(Facts.Started));
    Json["ide"] = Result.IdeName.empty()
                      ? ordered_json(nullptr)
                      : ordered_json{{"name", Result.IdeName}, {"code", Result.IdeVersion}};
    Json["success"] = !Facts.Unfinished && ExitStatus == 0;
    Json["exitStatus"] = Facts.Unfinished ? ordered_json(nullptr) : ordered_json(ExitStatus);
    ordered_json Packages = ordered_json::array();
    for (const TPackageResult& Package : Result.Packages) {
        // Per platform, keyed by its name ("Win32", "Win64"), in the run's order.
        ordered_json Platforms = ordered_json::object();
        for (const TPlatformBuild& Build : Package.Platforms)
            Platforms[Build.Platform] = {{"state", StateName(Build.State)},
                                         {"hints", Build.Hints},
                                         {"warnings", Build.Warnings},
                                         {"errors", Build.Errors}};
        Packages.push_back({{"name", Package.Name},
                            {"state", StateName(Package.State)},
                            {"hints", Package.Hints},
                            {"warnings", Package.Warnings},
                            {"errors", Package.Errors},
                            {"platforms", Platforms}});
    }
    Json["packages"] = Packages;
    if (Result.Failure)
        Json["failure"] = {{"packageFile", OrNull(Result.Failure->PackageFile)},
                           {"firstErrorLine", Result.Failure->Line},
                           {"platform", OrNull(Result.Failure->Platform)}};
    else
        Json["failure"] = nullptr;
    ordered_json Registry = ordered_json::array();
    for (const TRegistryChange& Change : Result.RegistryChanges)
        Registry.push_back(RegistryJson(Change));
    Json["registry"] = Registry;
    Json["deletedFiles"] = Result.DeletedFiles;
    Json["log"] = OrNull(Result.LogFile);
    Json["logError"] = OrNull(Facts.LogError);
    Json["durationSeconds"] = std::round(Result.Seconds * 1000.0) / 1000.0;
    Json["outcome"] = Facts.Unfinished ? "unfinished" : OutcomeName(Result.Outcome);
    Json["recoveryPending"] = OrNull(Result.RecoveryPending);
    return Dumped(Json);
}

std::string ListingJson(const std::vector<TListedIde>& Ides, const std::string& DistributionFolder) {
    ordered_json Json = Document(DistributionFolder);
    ordered_json List = ordered_json::array();
    for (const TListedIde& Listed : Ides) {
        const TDelphiCompiler& Ide = *Listed.Ide;
        List.push_back({{"name", Ide.Name},
                        {"code", Ide.Version},
                        {"versionFolder", VersionFolder(Ide.Version)},
                        {"rootFolder", Ide.RootDir},
                        {"bplOutputFolder", OrNull(Ide.BplOutputDir)},
                        {"dcpOutputFolder", OrNull(Ide.DcpOutputDir)},
                        {"registered", Listed.Registered},
                        {"registeredPackages", Listed.Packages},
                        {"registeredPlatforms", Listed.Platforms}});
        ordered_json Copies = ordered_json::array();
        for (const TOtherCopy& Copy : Listed.OtherCopies)
            Copies.push_back({{"place", CopyPlaceName(Copy.Place)}, {"item", Copy.Item}});
        List.back()["otherCopies"] = Copies;
        List.back()["outputFoldersOnPath"] = Listed.OutputOnPath;
    }
    Json["ides"] = List;
    return Dumped(Json);
}

std::string JsonTimeText(std::chrono::system_clock::time_point Time) {
    const std::time_t Seconds = std::chrono::system_clock::to_time_t(Time);
    std::tm Utc{};
    // One thread: the C library's shared result of gmtime is safe here.
    if (const std::tm* Shared = std::gmtime(&Seconds))
        Utc = *Shared;
    const auto Milliseconds =
        std::chrono::duration_cast<std::chrono::milliseconds>(Time.time_since_epoch()).count() % 1000;
    char Text[96];
    std::snprintf(Text, sizeof Text, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", Utc.tm_year + 1900,
                  Utc.tm_mon + 1, Utc.tm_mday, Utc.tm_hour, Utc.tm_min, Utc.tm_sec, int(Milliseconds));
    return Text;
}
