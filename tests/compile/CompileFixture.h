#pragma once

#include "compile/CompileUnit.h"
#include "compile/CompilerOutput.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/ScriptRunner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

// A main-window stand-in with a process log and an information label, and a shown compile dialog
// whose pumps are counted; all on the headless backend.
class CompileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("ORVL_BACKEND", "headless", 1);
        Main = new TForm(nullptr);
        Main->SetName("MainForm");
        Main->SetCaption("Orvalis Installer (test)");
        Main->SetClientSize(480, 400);
        Log = new TRichEdit(Main);
        Log->SetName("ProcessLog");
        Log->SetParent(Main);
        Log->SetBounds(8, 104, 457, 249);
        Info = new TLabel(Main);
        Info->SetName("LblInfo");
        Info->SetParent(Main);
        Info->SetBounds(8, 62, 200, 13);
        Main->Show();
        Dialog = new TCompileForm(Main);
        Dialog->ProcessMessagesHook = [this] {
            ++Pumps;
            Application->ProcessMessages();
        };
        Target = std::make_unique<TCompilerOutputTarget>(
            TCompilerOutputTarget{*Dialog, *Log, *Info, ErrorReason, LastLoggedLine});
    }
    void TearDown() override {
        Application->SetScript(nullptr);
        Main->Free();
    }

    void Start() { Dialog->StartProject("Orvalis Installer", true); }
    void Feed(const std::vector<std::string>& Lines) {
        for (const std::string& Line : Lines)
            HandleCompilerOutput(Line, *Target);
    }
    std::vector<std::string> LogLines() const {
        std::vector<std::string> Lines;
        for (int I = 0; I < Log->Lines().Count(); ++I)
            Lines.push_back(Log->Lines()[I]);
        return Lines;
    }
    // Script lines run by the next modal loop's idle turns.
    void Script(std::vector<std::string> Lines) {
        Application->SetScript(std::make_unique<TScriptRunner>(std::move(Lines)));
    }

    TForm* Main = nullptr;
    TRichEdit* Log = nullptr;
    TLabel* Info = nullptr;
    TCompileForm* Dialog = nullptr;
    std::unique_ptr<TCompilerOutputTarget> Target;
    std::string ErrorReason;
    std::string LastLoggedLine;
    int Pumps = 0;
};
