#include "install/ProcessLogReporter.h"

#include "compile/CompilerOutput.h"
#include "compile/RunLog.h"
#include "platform/os/RegistryLayer.h"
#include "platform/ui/Control.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/MessageBox.h"
#include "platform/ui/RichEdit.h"

#include <cstdint>
#include <cstdio>
#include <utility>

std::string RegDataText(DWORD Type, const std::string& Data) {
    if (Type == REG_SZ || Type == REG_EXPAND_SZ || Type == REG_MULTI_SZ) {
        std::string Text = Data;
        while (!Text.empty() && Text.back() == '\0')
            Text.pop_back();
        std::string Joined;
        for (char C : Text)
            Joined += C == '\0' ? std::string(" | ") : std::string(1, C);
        return Joined;
    }
    if (Type == REG_DWORD && Data.size() == 4) {
        std::uint32_t Value = 0;
        for (int I = 3; I >= 0; --I)
            Value = (Value << 8) | static_cast<unsigned char>(Data[static_cast<std::size_t>(I)]);
        return std::to_string(Value);
    }
    std::string Hex;
    for (unsigned char C : Data) {
        char Byte[4];
        std::snprintf(Byte, sizeof Byte, Hex.empty() ? "%02x" : ",%02x", C);
        Hex += Byte;
    }
    return Hex;
}

std::string RegTypeName(DWORD Type) {
    switch (Type) {
    case REG_SZ:
        return "REG_SZ";
    case REG_EXPAND_SZ:
        return "REG_EXPAND_SZ";
    case REG_BINARY:
        return "REG_BINARY";
    case REG_DWORD:
        return "REG_DWORD";
    case REG_MULTI_SZ:
        return "REG_MULTI_SZ";
    case REG_QWORD:
        return "REG_QWORD";
    default:
        return "type " + std::to_string(Type);
    }
}

TRegValueState RegEditAfter(const TRegEdit& Edit) {
    if (Edit.Kind != TRegEditKind::ekSetValue)
        return {};
    return {true, Edit.Type, RegWithTerminators(Edit.Type, Edit.Data)};
}

namespace {

std::string StateText(const TRegValueState& State) {
    return State.Exists ? RegTypeName(State.Type) + " \"" + RegDataText(State.Type, State.Data) + "\""
                        : "(none)";
}

void LogRegistryEdit(const TRegEdit& Edit, const TRegValueState& Before) {
    RunLogWrite("registry", RegistryEditText(Edit, Before));
}

} // namespace

std::string RegistryEditText(const TRegEdit& Edit, const TRegValueState& Before) {
    const std::string Key = "HKCU\\" + Edit.Key;
    switch (Edit.Kind) {
    case TRegEditKind::ekCreateKey:
        return "created key " + Key;
    case TRegEditKind::ekDeleteValue:
        return "deleted " + Key + " \"" + Edit.Name + "\": " + StateText(Before) + " -> (none)";
    case TRegEditKind::ekSetValue:
        break;
    }
    return "set " + Key + " \"" + Edit.Name + "\": " + StateText(Before) + " -> " +
           StateText(RegEditAfter(Edit));
}

TProcessLogReporter::TProcessLogReporter(TRichEdit& Log, IProgressTarget& Progress,
                                         std::function<void()> ProcessMessages, TControl* Info)
    : OnRegistryEdit(LogRegistryEdit), FLog(Log), FProgress(Progress),
      FProcessMessages(std::move(ProcessMessages)), FInfo(Info) {}

void TProcessLogReporter::Log(const std::string& Line) {
    RunLogWrite("log", Line);
    FLog.Lines().Add(Line);
}

void TProcessLogReporter::LogError(const std::string& Line) {
    RunLogWrite("error", Line);
    FLog.Lines().Add(Line);
    FLog.SetSelStart(FLog.TextLength() - int(Line.size()) - 1);
    FLog.SetSelLength(int(Line.size()));
    FLog.SelAttributes().SetColor(clRed);
    FLog.SetSelLength(0);
}

void TProcessLogReporter::SetInfo(const std::string& Text) {
    if (FInfo)
        FInfo->SetCaption(Text);
}

void TProcessLogReporter::ProcessMessages() {
    if (FProcessMessages)
        FProcessMessages();
}

void TProcessLogReporter::Message(const std::string& Text) {
    if (OnMessage)
        OnMessage(Text);
    else
        MessageBox(Text);
}

int TProcessLogReporter::Choose(const std::string& Text, const std::vector<std::string>& Buttons) {
    if (OnMessage) {
        OnMessage(Text);
        return -1;
    }
    // Unanswered, the box's text went to the message sink's log or to standard output already.
    const int Answer = ChoiceBox(Text, Buttons);
    if (Answer >= 0)
        RunLogWrite("message", Text + " (answered: " + Buttons[std::size_t(Answer)] + ")");
    return Answer;
}

void TProcessLogReporter::RegistryEdited(const TRegEdit& Edit, const TRegValueState& Before) {
    if (OnRegistryEdit)
        OnRegistryEdit(Edit, Before);
}

void TProcessLogReporter::CompilerOutput(const std::string& Output, TCompileForm& Dialog,
                                         std::string& ErrorReason, std::string& FirstErrorLine,
                                         unsigned& Errors) {
    // The label names the project being linked; without one, an empty label does.
    TLabel NoInfo(nullptr);
    unsigned ErrorLines = 0, FatalLines = 0;
    TCompilerOutputTarget Target{Dialog,      FLog,           FInfo ? *FInfo : NoInfo,
                                 ErrorReason, LastLoggedLine, &FirstErrorLine,
                                 &ErrorLines, &FatalLines};
    HandleCompilerText(Output, Target);
    Errors = DistinctErrors(ErrorLines, FatalLines);
}

std::string TProcessLogReporter::Caption() {
    if (!FCaption.empty() || !FDialogOwner)
        return FCaption;
    return FDialogOwner->Caption();
}
