#pragma once

// What the compiler output figures run on, for the Linux benchmark and the Windows figure program alike:
// a realistic build's output lines, and the main window (process log, information label) with the
// compile dialog shown over it.
#include "compile/CompileUnit.h"
#include "compile/CompilerOutput.h"
#include "platform/ui/Application.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"

#include <string>
#include <vector>

// Per unit: the progress lines the compiler prints while it reads the unit, now and then a hint or a
// warning; per package: banners, a blank line, a summary. About a third of the lines are logged.
inline std::vector<std::string> BuildCompilerOutput(int LineCount) {
    std::vector<std::string> Lines;
    Lines.reserve(std::size_t(LineCount));
    int Unit = 0;
    while (int(Lines.size()) < LineCount) {
        if (Unit % 40 == 0) {
            Lines.push_back("Borland Delphi for Win32 compiler version 18.5");
            Lines.push_back("Copyright (c) 1983,2007 CodeGear");
            Lines.push_back("");
        }
        const std::string Path = "C:\\Orvalis\\Source\\OrvUnit" + std::to_string(Unit) + ".pas";
        for (int Count = 100; Count <= 500; Count += 100)
            Lines.push_back(Path + "(" + std::to_string(Count) + ")");
        if (Unit % 3 == 0)
            Lines.push_back(Path + "(42) Hint: H2164 Variable 'I' is declared but never used in 'Paint'");
        if (Unit % 5 == 0)
            Lines.push_back(Path + "(77) Warning: W1000 Symbol 'FileAge' is deprecated");
        Lines.push_back("Compiled " + Path);
        if (Unit % 40 == 39)
            Lines.push_back("12034 lines, 0.52 seconds, 402312 bytes code, 12288 bytes data.");
        ++Unit;
    }
    Lines.resize(std::size_t(LineCount));
    return Lines;
}

// The windows, shown and presented once; freed with the scene.
class TCompilerOutputScene {
public:
    TCompilerOutputScene() {
        Main = new TForm(nullptr);
        Main->SetName("MainForm");
        Main->SetClientSize(643, 411);
        Log = new TRichEdit(Main);
        Log->SetParent(Main);
        Log->SetBounds(8, 104, 457, 249);
        Log->OnChange = [this](TObject*) { Log->ScrollLines(Log->Lines().Count()); };
        Info = new TLabel(Main);
        Info->SetParent(Main);
        Info->SetBounds(8, 62, 200, 13);
        Info->SetCaption("Compiling");
        Main->Show();
        Dialog = new TCompileForm(Main);
        Dialog->StartProject("Orvalis Installer", false);
        Application->ProcessMessages();
    }
    ~TCompilerOutputScene() {
        Main->Free();
        Application->ProcessMessages();
    }
    TCompilerOutputScene(const TCompilerOutputScene&) = delete;
    TCompilerOutputScene& operator=(const TCompilerOutputScene&) = delete;

    TForm* Main;
    TRichEdit* Log;
    TLabel* Info;
    TCompileForm* Dialog;
    std::string Reason;
    std::string Last;
    TCompilerOutputTarget Target() { return {*Dialog, *Log, *Info, Reason, Last}; }
};
