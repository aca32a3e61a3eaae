// What the front ends make of a result: the end page's texts, the exit status and the result file,
// each from the result value alone.
#include "app/ResultTexts.h"
#include "install/RunResult.h"

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

namespace {

TRunResult Made(TRunOperation Operation, TRunOutcome Outcome, const std::string& PackageFile = "",
                const std::string& Line = "", const std::string& Error = "",
                const std::string& Pending = "") {
    TRunResult Result;
    Result.Operation = Operation;
    Result.Started = true;
    Result.IdeName = "Delphi 7";
    Result.IdeVersion = 70;
    if (Outcome != TRunOutcome::roSucceeded) {
        Result.Outcome = Outcome;
        Result.Failure = TRunFailure{PackageFile, PackageFile.empty() ? "" : "Win32", Line};
    }
    Result.ErrorText = Error;
    Result.RecoveryPending = Pending;
    return Result;
}

TEST(ResultTexts, TheEndPageAndTheResultFileTellTheSameRun) {
    const char* InstallFailed = "Erreur lors de l'installation. Veuillez renouveler l'opération.";
    const char* Pending = "The registry changes could not be undone (x): recovery pending: the next start "
                          "restores the registry of Delphi 7 from the journal \"j\"";
    const struct {
        const char* Why;
        TRunResult Result;
        std::string Message;
        std::string FailureLine;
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
        SCOPED_TRACE(Case.Why);
        EXPECT_EQ(EndMessage(Case.Result), Case.Message);
        EXPECT_EQ(FailureLineText(Case.Result), Case.FailureLine);
        EXPECT_EQ(RunExitStatus(Case.Result), Case.Status);
        const nlohmann::json Json = nlohmann::json::parse(ResultJson(Case.Result, Case.Status));
        EXPECT_EQ(Json["success"], Case.Status == 0);
        EXPECT_EQ(Json["exitStatus"], Case.Status);
        EXPECT_EQ(Json["outcome"], Case.Outcome);
        EXPECT_EQ(Json["ide"]["code"], 70);
        if (Case.Result.Failure) {
            EXPECT_EQ(Json["failure"]["firstErrorLine"], Case.Result.Failure->Line);
            EXPECT_EQ(Json["failure"]["packageFile"].is_null(), Case.Result.Failure->PackageFile.empty());
        } else {
            EXPECT_TRUE(Json["failure"].is_null());
        }
        EXPECT_EQ(Json["recoveryPending"].is_null(), Case.Result.RecoveryPending.empty());
    }
}

} // namespace
