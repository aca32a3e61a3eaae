// What the front ends make of a result: the end page's texts, the exit status and the result file,
// each from the result value alone.
#include "app/ResultJson.h"
#include "app/ResultTexts.h"
#include "install/RunResult.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

// Builds the run result that the tests start from. An empty Error leaves ErrorText empty and an
// empty Pending leaves RecoveryPending empty, which the checks read as "nothing to tell". The
// defaults thus describe a run without a package, an error or a pending recovery.
TRunResult Made(TRunOperation Operation, TRunOutcome Outcome, const std::string& PackageFile = "",
                const std::string& Line = "", const std::string& Error = "",
                const std::string& Pending = "") {
    TRunResult Result;
    Result.Operation = Operation;
    Result.Started = true;
    Result.IdeName = "Delphi 7";
    // Comes back as the number 70 under ide.code in the result file, which the first test checks
    // for each row.
    Result.IdeVersion = 70;
    // A success keeps the outcome a new TRunResult starts with and gets no Failure, so the success
    // rows also fail if that starting outcome changes.
    if (Outcome != TRunOutcome::roSucceeded) {
        Result.Outcome = Outcome;
        // The platform is filled in only together with a package file, since a refusal or a stop
        // outside a build belongs to no platform. The last member stays empty here; Caused sets
        // the cause afterwards.
        Result.Failure = TRunFailure{PackageFile, PackageFile.empty() ? "" : "Win32", Line, {}};
    }
    Result.ErrorText = Error;
    Result.RecoveryPending = Pending;
    return Result;
}

// One table drives all the readers of a result: each row goes through EndMessage, FailureLineText,
// RunExitStatus and ResultJson, so a change to one of them that no longer agrees with the others
// shows up on the same row.
TEST(ResultTexts, TheEndPageAndTheResultFileTellTheSameRun) {
    const char* InstallFailed = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
    // The row that uses this text expects a fixed French sentence on the failure line and none of
    // this English wording.
    const char* Pending = "The registry changes could not be undone (x): recovery pending: the next start "
                          "restores the registry of Delphi 7 from the journal \"j\"";
    const struct {
        const char* Why;
        TRunResult Result;
        std::string Message;
        // The expected line depends on what the result holds. With a package file it names the
        // package, without one it is "Cause : " and the log line, and for a cancelled run it is a
        // fixed sentence that drops the log line. It is empty when an error text is set, unless a
        // recovery is pending, which then takes the line.
        std::string FailureLine;
        // Only success gives 0. Failed, refused and cancelled runs all give 1, so Outcome is what
        // tells them apart.
        int Status;
        const char* Outcome;
    } Cases[] = {
        {"an install", Made(TRunOperation::opInstall, TRunOutcome::roSucceeded),
         "L'installation a réussie ! Bonne utilisation...", "", 0, "succeeded"},
        {"a repair", Made(TRunOperation::opRepair, TRunOutcome::roSucceeded),
         "La réparation a réussi ! Bonne utilisation...", "", 0, "succeeded"},
        {"an uninstall", Made(TRunOperation::opUninstall, TRunOutcome::roSucceeded),
         "La désinstallation a réussie ! Merci...", "", 0, "succeeded"},
        {"a build that failed",
         Made(TRunOperation::opInstall, TRunOutcome::roFailed, "OrvCoreD7R.dpk", "a.pas(1) Error: x"),
         InstallFailed, "Le paquet OrvCoreD7R.dpk n'a pas pu être compilé : a.pas(1) Error: x", 1, "failed"},
        {"a refusal", Made(TRunOperation::opInstall, TRunOutcome::roRefused, "", "Pre-flight check: x"),
         InstallFailed, "Cause : Pre-flight check: x", 1, "refused"},
        {"a build stopped by the user",
         Made(TRunOperation::opInstall, TRunOutcome::roCancelled, "OrvCoreD7R.dpk", "Aborted by user."),
         InstallFailed, "La compilation du paquet OrvCoreD7R.dpk a été arrêtée par l'utilisateur.", 1,
         "cancelled"},
        {"a stop outside a build", Made(TRunOperation::opRepair, TRunOutcome::roCancelled, "", "Stopped."),
         "Erreur lors de la réparation. Veuillez renouveler l'opération.",
         "L'opération a été arrêtée par l'utilisateur.", 1, "cancelled"},
        // The error joins the message; the uninstall's message stays short.
        {"an error that ended an install",
         Made(TRunOperation::opInstall, TRunOutcome::roFailed, "", "E", "E"),
         std::string(InstallFailed) + "\nE", "", 1, "failed"},
        {"an error that ended an uninstall",
         Made(TRunOperation::opUninstall, TRunOutcome::roFailed, "", "E", "E"),
         "Erreur lors de la désinstallation. Veuillez renouveler l'opération.", "", 1, "failed"},
        {"a registry left for the next start",
         Made(TRunOperation::opRepair, TRunOutcome::roFailed, "", "E", "E", Pending),
         "Erreur lors de la réparation. Veuillez renouveler l'opération.\nE",
         "Le registre n'a pas pu être remis en état : il le sera au prochain démarrage de l'installation.", 1,
         "failed"},
    };
    for (const auto& Case : Cases) {
        // The expectations below do not stop the loop, so the trace is what tells which row a
        // failed one belongs to.
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(EndMessage(Case.Result), Case.Message);
        EXPECT_EQ(FailureLineText(Case.Result), Case.FailureLine);
        EXPECT_EQ(RunExitStatus(Case.Result), Case.Status);
        // The status is handed to ResultJson by the caller, so exitStatus repeats this argument.
        // Text that is not valid JSON makes parse throw, which fails the test.
        const nlohmann::json Json = nlohmann::json::parse(ResultJson(Case.Result, Case.Status));
        EXPECT_EQ(Json["success"], Case.Status == 0);
        EXPECT_EQ(Json["exitStatus"], Case.Status);
        EXPECT_EQ(Json["outcome"], Case.Outcome);
        EXPECT_EQ(Json["ide"]["code"], 70);
        if (Case.Result.Failure) {
            // The raw line is kept here even where the end page leaves it out: the cancelled build
            // shows only a French sentence, yet the file still holds "Aborted by user."
            EXPECT_EQ(Json["failure"]["firstErrorLine"], Case.Result.Failure->Line);
            // A missing package file is written as null, not as an empty string.
            EXPECT_EQ(Json["failure"]["packageFile"].is_null(), Case.Result.Failure->PackageFile.empty());
        } else {
            // The key must be present with a null value. Json is const, so operator[] cannot add a
            // missing key and requires that it exists.
            EXPECT_TRUE(Json["failure"].is_null());
        }
        EXPECT_EQ(Json["recoveryPending"].is_null(), Case.Result.RecoveryPending.empty());
    }
}

// Count has no unit of its own: the rows below use it as milliseconds for a timeout and as a
// number of files for fkFilesLeft.
TFailureCause Cause(TFailureKind Kind, const std::string& Tool, const std::string& Path = "",
                    const std::string& Detail = "", int Count = 0) {
    return TFailureCause{Kind, Tool, Path, Detail, Count};
}

TRunResult Caused(TRunOperation Operation, const std::string& PackageFile, const TFailureCause& Why,
                  const std::string& Error = "") {
    // The outcome is fixed to roFailed because Made creates a Failure only for an outcome other
    // than success, and the next line dereferences it. The fixed English line makes any leak into
    // the French texts visible.
    TRunResult Result = Made(Operation, TRunOutcome::roFailed, PackageFile, "the log's English line", Error);
    Result.Failure->Cause = Why;
    return Result;
}

// A failure of a kind the window can name is told in French from the kind and its details, never from
// the log's English line, which the result file keeps.
TEST(ResultTexts, TellsAFailuresKindInFrench) {
    const std::string InstallFailed = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
    using K = TFailureKind;
    const struct {
        const char* Why;
        TRunResult Result;
        // When an error text is set, the French sentence for the cause takes its place after the
        // line break. The package load row passes "Cannot load package ..." and expects none of
        // it.
        std::string Message;
        // A limit of 600000 ms divides evenly and is told as 600 seconds, while 1500 ms is not a
        // whole number of seconds and stays in ms. A count of 1 takes the singular sentence and 3
        // the plural. The ENOENT detail of the tool that could not be started is not shown.
        std::string FailureLine;
    } Cases[] = {
        {"a resource compiler that could not be started",
         Caused(TRunOperation::opInstall, "",
                Cause(K::fkToolNotStarted, "BRCC32", "/ide/Bin\\brcc32.exe", "ENOENT")),
         InstallFailed, "Cause : Le programme BRCC32 n'a pas pu être lancé (/ide/Bin\\brcc32.exe)."},
        {"a resource compiler that failed",
         Caused(TRunOperation::opInstall, "", Cause(K::fkToolFailed, "BRCC32")), InstallFailed,
         "Cause : BRCC32 s'est terminé sur un échec."},
        {"a time limit of whole seconds",
         Caused(TRunOperation::opInstall, "", Cause(K::fkToolTimedOut, "BRCC32", "", "", 600000)),
         InstallFailed, "Cause : BRCC32 a dépassé le temps imparti de 600 secondes et a été arrêté."},
        {"a time limit in ms",
         Caused(TRunOperation::opRepair, "", Cause(K::fkToolTimedOut, "BRCC32", "", "", 1500)),
         "Erreur lors de la réparation. Veuillez renouveler l'opération.",
         "Cause : BRCC32 a dépassé le temps imparti de 1500 ms et a été arrêté."},
        {"a tool that closed its output and lingered",
         Caused(TRunOperation::opInstall, "", Cause(K::fkToolLingered, "BRCC32")), InstallFailed,
         "Cause : BRCC32 ne s'est pas terminé après la fin de ses messages et a été arrêté."},
        {"a compiler that failed without an error line",
         Caused(TRunOperation::opInstall, "OrvCoreD7R.dpk", Cause(K::fkToolFailed, "DCC32")), InstallFailed,
         "Le paquet OrvCoreD7R.dpk n'a pas pu être compilé : DCC32 s'est terminé sur un échec."},
        {"a package that cannot be loaded joins the fixed text",
         Caused(TRunOperation::opInstall, "", Cause(K::fkPackageLoad, "", "/p/OrvCoreD7R.bpl", "truncated"),
                "Cannot load package \"/p/OrvCoreD7R.bpl\": truncated"),
         InstallFailed + "\nLe paquet /p/OrvCoreD7R.bpl n'a pas pu être chargé.", ""},
        {"one file left", Caused(TRunOperation::opUninstall, "", Cause(K::fkFilesLeft, "", "", "", 1)),
         "Erreur lors de la désinstallation. Veuillez renouveler l'opération.",
         "Cause : 1 fichier n'a pas pu être supprimé : la désinstallation est incomplète."},
        {"files left", Caused(TRunOperation::opUninstall, "", Cause(K::fkFilesLeft, "", "", "", 3)),
         "Erreur lors de la désinstallation. Veuillez renouveler l'opération.",
         "Cause : 3 fichiers n'ont pas pu être supprimés : la désinstallation est incomplète."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(EndMessage(Case.Result), Case.Message);
        EXPECT_EQ(FailureLineText(Case.Result), Case.FailureLine);
        const nlohmann::json Json = nlohmann::json::parse(ResultJson(Case.Result, 1));
        EXPECT_EQ(Json["failure"]["firstErrorLine"], "the log's English line");
    }
}

// The result file's own fields: what it tells of the registry, value by value with its state before
// and after; the facts of the command line; and the document of a run that has not ended.
TEST(ResultJson, TellsTheRegistryEditsAndTheRunsFacts) {
    TRunResult Result = Made(TRunOperation::opUninstall, TRunOutcome::roSucceeded);
    const std::string Library = "Software\\Borland\\Delphi\\7.0\\Library";
    // Each entry pairs an edit with the value's state before it. The explicit lengths matter:
    // std::string("a", 2) keeps the terminating null, which must not reach the file, and the four
    // DWORD bytes would be cut at the first zero without a length.
    Result.RegistryChanges = {
        {{TRegEditKind::ekSetValue, Library, "Search Path", REG_SZ, "a;b"},
         {true, REG_SZ, std::string("a", 2)}},
        {{TRegEditKind::ekDeleteValue, Library, "Old", REG_NONE, ""},
         {true, REG_DWORD, std::string("\x05\0\0\0", 4)}},
        {{TRegEditKind::ekCreateKey, Library + "\\Palette", "", REG_NONE, ""}, {}},
    };
    Result.DeletedFiles = {"/d/OrvCoreD7R.bpl"};
    TResultFacts Facts;
    Facts.DistributionFolder = "/d/";
    // The seconds fall 34217 s into a UTC day, which is 09:30:17, and the added 123 ms must
    // survive as the fraction. The expected text ends in Z, so the local time zone must not shift
    // it.
    Facts.Started = std::chrono::system_clock::from_time_t(1765791017) + std::chrono::milliseconds(123);
    const nlohmann::json Json = nlohmann::json::parse(ResultJson(Result, 0, Facts));
    EXPECT_EQ(Json["schemaVersion"], ResultSchemaVersion);
    EXPECT_FALSE(Json["installerVersion"].get<std::string>().empty());
    EXPECT_EQ(Json["distributionFolder"], "/d/");
    EXPECT_EQ(Json["startTime"], "2025-12-15T09:30:17.123Z");
    EXPECT_EQ(Json["deletedFiles"], nlohmann::json::array({"/d/OrvCoreD7R.bpl"}));
    EXPECT_TRUE(Json["logError"].is_null());
    const nlohmann::json& Registry = Json["registry"];
    // Stops the test here on a wrong size, because the indexes below would otherwise read past the
    // end of the array.
    ASSERT_EQ(Registry.size(), 3u);
    // Compares the whole object, so an extra or missing field fails too, while the order of the
    // fields does not matter. The key gains the HKCU prefix that the edit itself does not carry.
    EXPECT_EQ(Registry[0], nlohmann::json::parse(
                               R"({"action": "set", "key": "HKCU\\Software\\Borland\\Delphi\\7.0\\Library",
        "value": "Search Path", "type": "REG_SZ", "before": {"type": "REG_SZ", "data": "a"},
        "after": {"type": "REG_SZ", "data": "a;b"}})"));
    EXPECT_EQ(Registry[1]["action"], "delete");
    // The delete edit carries REG_NONE, so the type told here has to come from the state before
    // it.
    EXPECT_EQ(Registry[1]["type"], "REG_DWORD");
    // The bytes 05 00 00 00 are read as a little-endian number and written as the decimal text
    // "5".
    EXPECT_EQ(Registry[1]["before"]["data"], "5");
    EXPECT_TRUE(Registry[1]["after"].is_null());
    EXPECT_EQ(Registry[2]["action"], "createKey");
    EXPECT_EQ(Registry[2]["key"], "HKCU\\" + Library + "\\Palette");
    EXPECT_TRUE(Registry[2]["value"].is_null());

    // Written when the run starts: no status yet, and no success claimed.
    Facts.Unfinished = true;
    Facts.LogError = "the log /x could not be written to its end";
    // The same successful result and status 0 go in again, so the unfinished flag alone has to
    // override the outcome, the status and the success.
    const nlohmann::json Begun = nlohmann::json::parse(ResultJson(Result, 0, Facts));
    EXPECT_EQ(Begun["outcome"], "unfinished");
    EXPECT_TRUE(Begun["exitStatus"].is_null());
    EXPECT_EQ(Begun["success"], false);
    EXPECT_EQ(Begun["logError"], Facts.LogError);
}

// A failed 64-bit build is named with its platform on the end page; the result file gives every
// package's state per platform it was built for.
TEST(ResultTexts, The64BitBuildIsToldApart) {
    TRunResult Result = Made(TRunOperation::opInstall, TRunOutcome::roFailed);
    Result.SetPackages({"OrvCore", "OrvApp"}, {"Win32", "Win64"});
    Result.PackageFileStarted("OrvCore", "OrvCoreD16R.dpk", "Win32", 0, 0, 0);
    // The call names no package, so it closes the file started just before it; each start needs
    // its end before the next one. The second and third numbers come out as warnings and errors,
    // and the flag decides between built and failed.
    Result.PackageFileEnded(0, 1, 0, false, "", "Error.");
    Result.PackageFileStarted("OrvCore", "OrvCoreD16R.dpk", "Win64", 0, 1, 0);
    Result.PackageFileEnded(0, 1, 1, true, "x.dpk(3) Error: E2202 Required package 'rtl' not found",
                            "Error.");
    // Drops the failure with empty fields that Made stored, so that the one checked below comes
    // from SetFailure.
    Result.Failure.reset();
    Result.SetFailure("OrvCoreD16R.dpk", "Win64", "x.dpk(3) Error: E2202 Required package 'rtl' not found");
    EXPECT_EQ(FailureLineText(Result), "Le paquet OrvCoreD16R.dpk n'a pas pu être compilé pour Win64 : "
                                       "x.dpk(3) Error: E2202 Required package 'rtl' not found");

    const nlohmann::json Json = nlohmann::json::parse(ResultJson(Result, 1));
    EXPECT_EQ(Json["failure"]["platform"], "Win64");
    const nlohmann::json& Core = Json["packages"][0];
    // One failed platform is enough to make the whole package failed, even though its Win32 build
    // succeeded.
    EXPECT_EQ(Core["state"], "failed");
    EXPECT_EQ(Core["platforms"]["Win32"]["state"], "built");
    EXPECT_EQ(Core["platforms"]["Win32"]["warnings"], 1);
    EXPECT_EQ(Core["platforms"]["Win64"]["state"], "failed");
    EXPECT_EQ(Core["platforms"]["Win64"]["errors"], 1);
    // OrvApp was announced by SetPackages but never started, so it is told as skipped and still
    // has an entry for both platforms.
    EXPECT_EQ(Json["packages"][1]["platforms"]["Win64"]["state"], "skipped");
    EXPECT_EQ(Json["packages"][1]["platforms"].size(), 2u);
}

} // namespace
