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

// A time limit in French words: "600 secondes", "1 seconde", "1500 ms".
std::string LimitWords(int Ms) {
    if (Ms % 1000 != 0)
        return std::to_string(Ms) + " ms";
    return std::to_string(Ms / 1000) + (Ms == 1000 ? " seconde" : " secondes");
}

// The failure in the window's words; empty for a failure whose own line tells it.
std::string CauseText(const TFailureCause& Cause) {
    switch (Cause.Kind) {
    case TFailureKind::fkToolNotStarted:
        return "Le programme " + Cause.Tool + " n'a pas pu être lancé" +
               (Cause.Path.empty() ? "." : " (" + Cause.Path + ").");
    case TFailureKind::fkToolFailed:
        return Cause.Tool + " s'est terminé sur un échec.";
    case TFailureKind::fkToolTimedOut:
        return Cause.Tool + " a dépassé le temps imparti de " + LimitWords(Cause.Count) + " et a été arrêté.";
    case TFailureKind::fkToolLingered:
        return Cause.Tool + " ne s'est pas terminé après la fin de ses messages et a été arrêté.";
    case TFailureKind::fkToolStopped:
        return Cause.Tool + " a été arrêté à la demande de l'utilisateur.";
    case TFailureKind::fkPackageLoad:
        return "Le paquet " + Cause.Path + " n'a pas pu être chargé.";
    case TFailureKind::fkFilesLeft:
        return Cause.Count == 1
                   ? "1 fichier n'a pas pu être supprimé : la désinstallation est incomplète."
                   : std::to_string(Cause.Count) +
                         " fichiers n'ont pas pu être supprimés : la désinstallation est incomplète.";
    case TFailureKind::fkText:
        break;
    }
    return {};
}

// The error that ended the run, as the end page shows it under the failure text.
std::string ShownError(const TRunResult& Result) {
    if (Result.ErrorText.empty())
        return {};
    if (Result.Failure)
        if (std::string Text = CauseText(Result.Failure->Cause); !Text.empty())
            return "\n" + Text;
    return "\n" + Result.ErrorText;
}

} // namespace

std::string EndMessage(const TRunResult& Result) {
    switch (Result.Operation) {
    case TRunOperation::opUninstall:
        return Result.Succeeded() ? UninstallDoneMessage : UninstallFailedMessage;
    case TRunOperation::opRepair:
        if (Result.Succeeded())
            return RepairDoneMessage;
        return RepairFailedMessage + ShownError(Result);
    case TRunOperation::opInstall:
        break;
    }
    if (Result.Succeeded())
        return InstallDoneMessage;
    return InstallFailedMessage + ShownError(Result);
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
    const std::string Cause = CauseText(Failure.Cause);
    const std::string Line = Shortened(Cause.empty() ? Failure.Line : Cause);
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
