// Composing a made-up form of the wizard's size and kind (not the real main window: main_form_bench
// drives that) and an idle ProcessMessages, on the headless and the SDL2 backends; nothing is presented
// here.
#include "platform/graphics/Bitmap.h"
#include "platform/ui/Application.h"
#include "platform/ui/Backend.h"
#include "platform/ui/Bevel.h"
#include "platform/ui/Button.h"
#include "platform/ui/Form.h"
#include "platform/ui/Image.h"
#include "platform/ui/Label.h"
#include "platform/ui/Panel.h"
#include "platform/ui/RichEdit.h"
#include "platform/ui/TreeView.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>

namespace {

// 643 x 411 like the installer's window, with 40 controls: a branding panel of labels and an image, a
// content panel with a header, labels, bevels, a tree, a log and a footer of buttons.
TForm* BuildWizardForm() {
    auto* form = new TForm(nullptr);
    form->SetClientSize(643, 411);
    form->SetPosition(poDesigned);
    auto* left = new TPanel(form);
    left->SetParent(form);
    left->SetAlign(alLeft);
    left->SetWidth(169);
    left->SetColor(RGB(21, 21, 21));
    for (int i = 0; i < 6; ++i) {
        auto* label = new TLabel(form);
        label->SetParent(left);
        label->SetBounds(8, 10 + 40 * i, 150, 30);
        label->SetTransparent(true);
        label->Font().SetColor(clWhite);
        label->Font().SetHeight(-21);
        label->SetCaption("Branding " + std::to_string(i));
    }
    auto* image = new TImage(form);
    image->SetParent(left);
    image->SetBounds(120, 0, 48, 48);
    image->Picture().Bitmap().SetSize(48, 48);
    auto* content = new TPanel(form);
    content->SetParent(form);
    content->SetAlign(alClient);
    auto* footer = new TPanel(form);
    footer->SetParent(content);
    footer->SetAlign(alBottom);
    footer->SetHeight(46);
    for (int i = 0; i < 2; ++i) {
        auto* button = new TButton(form);
        button->SetParent(footer);
        button->SetBounds(247 + 113 * i, 8, 105, 33);
        button->SetCaption(i ? "Suivant" : "Retour");
    }
    auto* header = new TPanel(form);
    header->SetParent(content);
    header->SetAlign(alTop);
    header->SetHeight(57);
    header->SetColor(clWhite);
    for (int i = 0; i < 2; ++i) {
        auto* label = new TLabel(form);
        label->SetParent(header);
        label->SetBounds(10 + 20 * i, 8 + 22 * i, 400, 20);
        label->SetTransparent(true);
        label->SetCaption(i ? "Choisissez les paquets à installer" : "Paquets et Composants");
    }
    for (int i = 0; i < 16; ++i) {
        auto* label = new TLabel(form);
        label->SetParent(content);
        label->SetBounds(8 + 230 * (i % 2), 62 + 12 * (i / 2), 220, 12);
        label->SetCaption("Option " + std::to_string(i));
    }
    for (int i = 0; i < 6; ++i) {
        auto* bevel = new TBevel(form);
        bevel->SetParent(content);
        bevel->SetBounds(8 + 75 * i, 160, 70, 20);
    }
    auto* tree = new TTreeView(form);
    tree->SetParent(content);
    tree->SetBounds(8, 185, 220, 170);
    TTreeNode* last = nullptr;
    for (int i = 0; i < 19; ++i)
        last = tree->Items().Add(last, "Orv Package " + std::to_string(i));
    auto* log = new TRichEdit(form);
    log->SetParent(content);
    log->SetBounds(236, 185, 230, 170);
    for (int i = 0; i < 40; ++i)
        log->Lines().Add("Compiling unit " + std::to_string(i));
    return form;
}

void BM_ComposeUnchangedSyntheticForm(benchmark::State& state) {
    Application->SetBackend(CreateHeadlessBackend());
    TForm* form = BuildWizardForm();
    form->Show();
    form->Frame();
    state.counters["controls"] = form->ComponentCount();
    for (auto _ : state)
        benchmark::DoNotOptimize(&form->Frame());
    form->Free();
}
BENCHMARK(BM_ComposeUnchangedSyntheticForm);

// For comparison: composing every pixel again.
void BM_ComposeWholeSyntheticForm(benchmark::State& state) {
    Application->SetBackend(CreateHeadlessBackend());
    TForm* form = BuildWizardForm();
    form->Show();
    for (auto _ : state)
        benchmark::DoNotOptimize(&form->ComposeAll());
    form->Free();
}
BENCHMARK(BM_ComposeWholeSyntheticForm)->Unit(benchmark::kMillisecond);

void BM_ProcessMessagesIdleSyntheticFormHeadless(benchmark::State& state) {
    Application->SetBackend(CreateHeadlessBackend());
    TForm* form = BuildWizardForm();
    form->Show();
    Application->ProcessMessages();
    for (auto _ : state)
        Application->ProcessMessages();
    form->Free();
}
BENCHMARK(BM_ProcessMessagesIdleSyntheticFormHeadless);

void BM_ProcessMessagesIdleSyntheticFormSdl(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no X display");
        for (auto _ : state) {
        }
        return;
    }
    Application->SetBackend(CreateSdlBackend());
    TForm* form = BuildWizardForm();
    form->Show();
    for (int i = 0; i < 50; ++i)
        Application->ProcessMessages();
    for (auto _ : state)
        Application->ProcessMessages();
    form->Free();
    Application->SetBackend(CreateHeadlessBackend());
}
BENCHMARK(BM_ProcessMessagesIdleSyntheticFormSdl);

} // namespace
