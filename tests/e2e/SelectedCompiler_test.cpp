// The chosen IDE as the install and the uninstall look it up: the first checked radio button placed
// directly in the target box, matched by caption against the detected IDEs of a demo sandbox.
#include "app/TargetChoice.h"
#include "controls/gradient/OrvRBRadioButton.h"
#include "ide/DelphiCompilersUtils.h"
#include "platform/ui/Form.h"
#include "platform/ui/Panel.h"
#include "tests/tools/ToolTestSupport.h"

namespace {

struct TPlacedButton {
    const char* Caption;
    bool Checked;
    bool Nested; // placed in a panel inside the box, not in the box itself
};

struct TChoiceCase {
    const char* Why;
    std::vector<TPlacedButton> Buttons;
    const char* Expected; // the chosen IDE's name, or nullptr
};

TEST(SelectedCompiler, TheFirstCheckedButtonOfTheBoxNamesTheIde) {
    TTempFolder Temp;
    const std::string Sandbox = Temp / "sandbox";
    ASSERT_EQ(RunTool("\"" + std::string(MAKE_DEMO_PROGRAM) + "\" \"" + Sandbox + "\" --ides 70,110", "")
                  .ExitStatus,
              0);
    TScopedEnv Registry("ORVL_REGISTRY", (Sandbox + "/HKCU.reg").c_str());
    TScopedEnv Backend("ORVL_BACKEND", "headless");
    const TDelphiCompilers Compilers;
    ASSERT_EQ(Compilers.Count(), 2);

    const TChoiceCase Cases[] = {
        {"nothing checked", {{"Delphi 7", false, false}, {"Delphi 2007", false, false}}, nullptr},
        {"one checked", {{"Delphi 7", false, false}, {"Delphi 2007", true, false}}, "Delphi 2007"},
        {"a checked button of an IDE not detected", {{"Delphi 2005", true, false}}, nullptr},
        {"a caption compared exactly", {{"delphi 7", true, false}}, nullptr},
        {"a nested button is not the box's",
         {{"Delphi 7", true, true}, {"Delphi 2007", true, false}},
         "Delphi 2007"},
    };
    for (const TChoiceCase& Case : Cases) {
        auto* Form = new TForm(nullptr);
        auto* Box = new TPanel(Form);
        Box->SetParent(Form);
        auto* Inner = new TPanel(Form);
        Inner->SetParent(Box);
        for (const TPlacedButton& Placed : Case.Buttons) {
            auto* Button = new TOrvRBRadioButton(Form);
            Button->SetParent(Placed.Nested ? Inner : Box);
            Button->SetCaption(Placed.Caption);
            Button->SetChecked(Placed.Checked);
        }
        const TDelphiCompiler* Chosen = SelectedCompiler(*Box, Compilers);
        if (Case.Expected) {
            ASSERT_NE(Chosen, nullptr) << Case.Why;
            EXPECT_EQ(Chosen->Name, Case.Expected) << Case.Why;
        } else {
            EXPECT_EQ(Chosen, nullptr) << Case.Why;
        }
        Form->Free();
    }
}

} // namespace
