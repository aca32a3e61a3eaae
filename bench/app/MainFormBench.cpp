// The real main window, on its process page: one change of the information label (LblInfo), then the
// window presented, as the install does for every step it reports; on the headless backend (composing
// only) and in an SDL2 window (composing and the upload to the window system; needs DISPLAY). Goal: under
// 50 us CPU a change under SDL2. BM_MainFormComposeAll composes every pixel again, for comparison.
#include "app/CommandLine.h"
#include "app/MainUnit.h"
#include "controls/layout/OrvPageList.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Label.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;

// A main window over an empty registry of its own, shown on its process page; freed with the scene.
class TMainFormScene {
public:
    explicit TMainFormScene(std::unique_ptr<TBackend> backend) {
        Application->SetBackend(std::move(backend));
        char pattern[] = "/tmp/orvl-main-form-bench-XXXXXX";
        if (mkdtemp(pattern))
            FRoot = pattern;
        setenv("ORVL_REGISTRY", (FRoot / "HKCU.reg").c_str(), 1);
        const char* argv[] = {"ORVLInstaller"};
        SetProgramArguments(1, argv);
        Application->SetTitle("Orvalis Installer");
        Form = new TMainForm(nullptr);
        Form->AfterConstruction();
        Form->Show();
        Form->MainPageList->SetActivePageIndex(TMainForm::piProcess);
        for (int i = 0; i < 20; ++i)
            Application->ProcessMessages();
        Application->PresentForm(Form);
    }
    ~TMainFormScene() {
        Form->Free();
        Application->ProcessMessages();
        Application->SetBackend(CreateHeadlessBackend());
        std::error_code ignored;
        fs::remove_all(FRoot, ignored);
    }
    TMainFormScene(const TMainFormScene&) = delete;
    TMainFormScene& operator=(const TMainFormScene&) = delete;

    TMainForm* Form = nullptr;

private:
    fs::path FRoot;
};

void LabelChangePresented(benchmark::State& state, std::unique_ptr<TBackend> backend) {
    TMainFormScene scene(std::move(backend));
    TLabel& info = *scene.Form->LblInfo;
    const std::string texts[2] = {"Compilation de OrvCoreD11R.dpk", "Compilation de OrvDocksD11R.dpk"};
    int turn = 0;
    for (auto _ : state) {
        info.SetCaption(texts[turn ^= 1]);
        Application->PresentForm(scene.Form);
    }
}

void BM_MainFormLabelChangePresentedHeadless(benchmark::State& state) {
    LabelChangePresented(state, CreateHeadlessBackend());
}
BENCHMARK(BM_MainFormLabelChangePresentedHeadless)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MainFormLabelChangePresentedSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display)
        return state.SkipWithError("no X display (run under xvfb-run)");
    LabelChangePresented(state, CreateSdlBackend());
}
BENCHMARK(BM_MainFormLabelChangePresentedSdl)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BM_MainFormComposeAll(benchmark::State& state) {
    TMainFormScene scene(CreateHeadlessBackend());
    for (auto _ : state)
        benchmark::DoNotOptimize(&scene.Form->ComposeAll());
}
BENCHMARK(BM_MainFormComposeAll)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

} // namespace
