#include "app/ResultTexts.h"

#include "install/RunResult.h"

namespace {

constexpr const char* InstallDoneMessage = "L'installation a réussie ! Bonne utilisation...";
constexpr const char* RepairDoneMessage = "La réparation a réussi ! Bonne utilisation...";
constexpr const char* UninstallDoneMessage = "La désinstallation a réussie ! Merci...";
constexpr const char* InstallFailedMessage =
    "Erreur lors de l'installation. Veuillez renouveler l'opération.";
constexpr const char* RepairFailedMessage = "Erreur lors de la réparation. Veuillez renouveler l'opération.";
constexpr const char* UninstallFailedMessage =
    "Erreur lors de la désinstallation. Veuillez renouveler l'opération.";
constexpr const char* RecoveryPendingLine =
    "Le registre n'a pas pu être remis en état : il le sera au prochain démarrage de l'installation.";

constexpr const char* StoppedByUserLine = "L'opération a été arrêtée par l'utilisateur.";

// Longest error line the end page shows in full; a longer one ends in an ellipsis there (the log keeps
// it whole).
constexpr std::size_t ShownErrorLength = 200;

std::string Shortened(const std::string& Text) {
    if (Text.size() <= ShownErrorLength)
        return Text;
    std::size_t Cut = ShownErrorLength;
    // Never in the middle of a UTF-8 sequence.
    while (Cut > 0 && (static_cast<unsigned char>(Text[Cut]) & 0xC0) == 0x80)
        --Cut;
    return Text.substr(0, Cut) + "…";
}

} // namespace

std::string EndMessage(const TRunResult& Result) {
    switch (Result.Operation) {
    case TRunOperation::opUninstall:
        return Result.Succeeded() ? UninstallDoneMessage : UninstallFailedMessage;
    case TRunOperation::opRepair:
        if (Result.Succeeded())
            return RepairDoneMessage;
        return RepairFailedMessage + (Result.ErrorText.empty() ? "" : "\n" + Result.ErrorText);
    case TRunOperation::opInstall:
        break;
    }
    if (Result.Succeeded())
        return InstallDoneMessage;
    return InstallFailedMessage + (Result.ErrorText.empty() ? "" : "\n" + Result.ErrorText);
}

std::string FailureLineText(const TRunResult& Result) {
    if (Result.Succeeded())
        return {};
    if (!Result.RecoveryPending.empty())
        return RecoveryPendingLine;
    // An error that ended the run joins the message itself.
    if (!Result.ErrorText.empty() || !Result.Failure)
        return {};
    const TRunFailure& Failure = *Result.Failure;
    // A stop the user asked for is no fault of the package: the tool's "Aborted by user." would say it
    // failed to compile.
    if (Result.Outcome == TRunOutcome::roCancelled)
        return Failure.PackageFile.empty()
                   ? StoppedByUserLine
                   : "La compilation du paquet " + Failure.PackageFile + " a été arrêtée par l'utilisateur.";
    const std::string Line = Shortened(Failure.Line);
    if (Failure.PackageFile.empty())
        return "Cause : " + Line;
    // The 32-bit build is the one every release has; only the 64-bit one is named.
    if (Failure.Platform == "Win64")
        return "Le paquet " + Failure.PackageFile + " n'a pas pu être compilé pour Win64 : " + Line;
    return "Le paquet " + Failure.PackageFile + " n'a pas pu être compilé : " + Line;
}

std::string RunEndStepText(const TRunResult& Result) {
    if (Result.Succeeded())
        return {};
    return Result.Outcome == TRunOutcome::roCancelled ? "Arrêté par l'utilisateur."
                                                      : "Échec : voir le journal ci-dessous.";
}

int RunExitStatus(const TRunResult& Result) {
    if (Result.Succeeded())
        return 0;
    return Result.IdeLoadStop ? 7 : 1;
}
