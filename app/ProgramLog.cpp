#include "app/RunReport.h"

#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/ExeDir.h"
#include "platform/os/Registry.h"
#include "platform/os/SystemViewer.h"
#include "platform/ui/MessageBox.h"

#ifndef ORVL_VERSION_TEXT
#define ORVL_VERSION_TEXT "0.8.0.0"
#endif

namespace {

// Longest error line the end page shows in full; a longer one ends in an ellipsis there (the log keeps
// it whole).
constexpr std::size_t ShownErrorLength = 200;

// An argument as it would be typed: in double quotes when it holds a blank or is empty.
std::string Typed(const std::string& Argument) {
    if (!Argument.empty() && Argument.find_first_of(" \t") == std::string::npos)
        return Argument;
    return "\"" + Argument + "\"";
}

std::string IdeText(const TDelphiCompiler& Ide) {
    return Ide.Name + " (code " + std::to_string(Ide.Version) + ", folder " + VersionFolder(Ide.Version) +
           ") in " + Ide.RootDir;
}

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

const char* ProgramVersion() {
    return ORVL_VERSION_TEXT;
}

void LogProgramStart(TRunLog& Log, const std::vector<std::string>& Arguments) {
    Log.Write("start", std::string("Orvalis Installer ") + ProgramVersion());
    std::string Line;
    for (const std::string& Argument : Arguments)
        Line += (Line.empty() ? "" : " ") + Typed(Argument);
    Log.Write("start", "command line: " + Line);
    try {
        Log.Write("start", "distribution folder: " + ExeDir());
    } catch (const std::exception& E) {
        Log.Write("start", std::string("distribution folder unknown: ") + E.what());
    }
    const std::string Registry = RegistryFileName();
    if (!Registry.empty())
        Log.Write("start", "registry file: " + Registry);
}

void LogDetectedIdes(const TDelphiCompilers& Compilers) {
    if (Compilers.Count() == 0)
        RunLogWrite("ide", "no IDE detected");
    for (int I = 0; I < Compilers.Count(); ++I)
        RunLogWrite("ide", "detected: " + IdeText(*Compilers.Items(I)));
}

void LogOperationStart(const std::string& Operation, const TDelphiCompiler& Ide) {
    TRunLog* Log = CurrentRunLog();
    if (!Log)
        return;
    Log->Open(Operation);
    Log->Write("ide", "chosen: " + IdeText(Ide));
    Log->Write("start", Operation + " started");
}

void LogOperationEnd(const std::string& Operation, bool Failed, const std::string& ErrorText) {
    TRunLog* Log = CurrentRunLog();
    if (!Log)
        return;
    if (!ErrorText.empty()) {
        Log->Write("error", ErrorText);
        Log->SetFailure("", ErrorText);
    }
    if (!Failed) {
        Log->Write("outcome", Operation + " succeeded");
        return;
    }
    std::string Why;
    if (Log->Failure())
        Why = Log->Failure()->PackageFile.empty() ? Log->Failure()->Line
                                                  : Log->Failure()->PackageFile + ": " + Log->Failure()->Line;
    Log->Write("outcome", Operation + " failed" + (Why.empty() ? "" : ": " + Why));
}

std::string LogFileLine() {
    const TRunLog* Log = CurrentRunLog();
    if (!Log)
        return {};
    if (Log->IsOpen())
        return "Log file: " + Log->FileName();
    return "Log file could not be written: " + (Log->OpenError().empty() ? "not opened" : Log->OpenError());
}

std::string FailureLineText(const TRunFailure& Failure) {
    const std::string Line = Shortened(Failure.Line);
    if (Failure.PackageFile.empty())
        return "Cause : " + Line;
    return "Le paquet " + Failure.PackageFile + " n'a pas pu être compilé : " + Line;
}

void OpenRunLogFile() {
    const TRunLog* Log = CurrentRunLog();
    if (!Log || !Log->IsOpen()) {
        MessageBox("Aucun journal n'a été écrit pour cette exécution.");
        return;
    }
    std::string Error;
    if (OpenWithSystemViewer(Log->FileName(), Error))
        return;
    RunLogWrite("error", "the log could not be opened: " + Error);
    MessageBox("Le journal ne peut pas être ouvert avec le programme du système. Il se trouve ici :\n" +
               Log->FileName());
}
