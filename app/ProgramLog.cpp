#include "app/ProgramLog.h"

#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/RunEngine.h"
#include "platform/os/ExeDir.h"
#include "platform/os/Registry.h"
#include "platform/os/SystemViewer.h"
#include "platform/ui/MessageBox.h"

#ifndef ORVL_VERSION_TEXT
#define ORVL_VERSION_TEXT "0.8.0.0"
#endif

namespace {

// An argument as it would be typed: in double quotes when it holds a blank or is empty.
std::string Typed(const std::string& Argument) {
    if (!Argument.empty() && Argument.find_first_of(" \t") == std::string::npos)
        return Argument;
    return "\"" + Argument + "\"";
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
        RunLogWrite("ide", "detected: " + IdeLogText(*Compilers.Items(I)));
}

std::string LogFileLine() {
    const TRunLog* Log = CurrentRunLog();
    if (!Log)
        return {};
    if (Log->IsOpen())
        return "Log file: " + Log->FileName();
    return "Log file could not be written: " + (Log->OpenError().empty() ? "not opened" : Log->OpenError());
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
