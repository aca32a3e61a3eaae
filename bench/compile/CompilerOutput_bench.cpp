// HandleCompilerOutput over 100,000 lines of a realistic build with the compile dialog and a main
// window (process log, information label) shown, on the headless and the SDL2 backends. The figure
// that matters is items_per_second: lines handled a second, pumps and presenting included.
#include "compile/CompileUnit.h"
#include "compile/CompilerOutput.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Form.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int LineCount = 100000;

// Per unit: the progress lines the compiler prints while it reads the unit, now and then a hint or a
// warning; per package: banners, a blank line, a summary. About a third of the lines are logged.
std::vector<std::string> BuildOutput() {
    std::vector<std::string> Lines;
    Lines.reserve(LineCount);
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
    Lines.resize(LineCount);
    return Lines;
}

void RunOutput(benchmark::State& State) {
    const std::vector<std::string> Output = BuildOutput();
    for (auto _ : State) {
        State.PauseTiming();
        auto* Main = new TForm(nullptr);
        Main->SetName("MainForm");
        Main->SetClientSize(643, 411);
        auto* Log = new TRichEdit(Main);
        Log->SetParent(Main);
        Log->SetBounds(8, 104, 457, 249);
        Log->OnChange = [Log](TObject*) { Log->ScrollLines(Log->Lines().Count()); };
        auto* Info = new TLabel(Main);
        Info->SetParent(Main);
        Info->SetBounds(8, 62, 200, 13);
        Info->SetCaption("Compiling");
        Main->Show();
        auto* Dialog = new TCompileForm(Main);
        Dialog->StartProject("Orvalis Installer", false);
        std::string Reason;
        std::string Last;
        TCompilerOutputTarget Target{*Dialog, *Log, *Info, Reason, Last};
        Application->ProcessMessages();
        State.ResumeTiming();
        for (const std::string& Line : Output)
            HandleCompilerOutput(Line, Target);
        Application->ProcessMessages();
        State.PauseTiming();
        Main->Free();
        Application->ProcessMessages();
        State.ResumeTiming();
    }
    State.SetItemsProcessed(State.iterations() * LineCount);
}

void BM_HandleCompilerOutputHeadless(benchmark::State& State) {
    Application->SetBackend(CreateHeadlessBackend());
    RunOutput(State);
}
BENCHMARK(BM_HandleCompilerOutputHeadless)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

void BM_HandleCompilerOutputSdl(benchmark::State& State) {
    const char* Display = std::getenv("DISPLAY");
    if (!Display || !*Display) {
        State.SkipWithError("no X display");
        return;
    }
    Application->SetBackend(CreateSdlBackend());
    RunOutput(State);
    Application->SetBackend(CreateHeadlessBackend());
}
BENCHMARK(BM_HandleCompilerOutputSdl)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

} // namespace
