// The wizard's pages and buttons, step by step through each start mode, as a person meets them: the
// program runs on a fresh demo sandbox, a script clicks, and the state dumped after every step is held
// against the navigation rules. A frame is saved after every step (build/e2e/CASE/steps/) to look at.

#include "platform/graphics/Bitmap.h"
#include "tests/e2e/WizardRun.h"

#include <string>
#include <vector>

namespace {

struct TCheck {
    std::string Control;
    std::string Key;
    std::string Value;
};

// One step: the script lines that make it, then the state expected after them. Prev is the Back
// button's caption, or empty when the button is hidden.
struct TStep {
    std::vector<std::string> Actions;
    std::string Page;
    std::string Next;
    std::string Prev;
    std::vector<TCheck> Checks = {};
};

const std::string Next = "click NextButton";
const std::string Back = "click PrevButton";

// Pixels every frame of the window shows, whatever the page: the dark left panel, the footer's silver
// top border with the white line under it, and the footer's silver.
void ExpectWindowFrame(const fs::path& png) {
    TBitmap frame;
    frame.LoadFromFile(png.string());
    ASSERT_EQ(frame.Width(), 643) << png;
    ASSERT_EQ(frame.Height(), 411) << png;
    EXPECT_EQ(frame.Pixel(100, 250), RGB(21, 21, 21)) << png;
    EXPECT_EQ(frame.Pixel(300, 364), clSilver) << png;
    EXPECT_EQ(frame.Pixel(300, 365), clWhite) << png;
    EXPECT_EQ(frame.Pixel(200, 390), clSilver) << png;
}

// Runs the steps in one program run and checks every dump. The run must end through its script.
void RunSteps(const std::string& name, const std::vector<std::string>& arguments,
              const std::vector<TStep>& steps, const std::vector<std::string>& demoOptions = {}) {
    TSandbox sandbox(name, demoOptions);
    ASSERT_TRUE(sandbox.Made) << ReadText(sandbox.Root() / "make-demo.log");
    std::vector<std::string> script;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        for (const std::string& action : steps[i].Actions)
            script.push_back(action);
        script.push_back("dump " + sandbox.Step(std::to_string(i) + ".txt").string());
        script.push_back("shot " + sandbox.Step(std::to_string(i) + ".png").string());
    }
    const TProgramRun run = sandbox.Run(arguments, script);
    ASSERT_EQ(run.ExitCode, 0) << run.Errors;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        const TStep& step = steps[i];
        SCOPED_TRACE(name + ", step " + std::to_string(i));
        const fs::path file = sandbox.Step(std::to_string(i) + ".txt");
        ASSERT_TRUE(fs::exists(file));
        const TDump dump(ReadText(file));
        EXPECT_EQ(dump.Get("MainForm", "caption"), "Orvalis Installer");
        EXPECT_EQ(dump.Get("MainForm.MainPageList", "page"), step.Page);
        EXPECT_EQ(dump.Get("MainForm.NextButton", "caption"), step.Next);
        EXPECT_EQ(dump.Get("MainForm.NextButton", "visible"), "true");
        EXPECT_EQ(dump.Get("MainForm.PrevButton", "visible"), step.Prev.empty() ? "false" : "true");
        if (!step.Prev.empty()) {
            EXPECT_EQ(dump.Get("MainForm.PrevButton", "caption"), step.Prev);
        }
        for (const TCheck& check : step.Checks)
            EXPECT_EQ(dump.Get("MainForm." + check.Control, check.Key), check.Value)
                << check.Control << " " << check.Key;
        ExpectWindowFrame(sandbox.Step(std::to_string(i) + ".png"));
    }
}

TEST(NavigationE2E, TaskModeWithoutArgumentForwardAndBack) {
    RunSteps("task-mode", {},
             {
                 {{}, "WelcomePage", "Suivant", ""},
                 {{Next}, "TaskPage", "Suivant", "Retour", {{"InstallTaskBox", "checked", "true"}}},
                 {{Next}, "TargetPage", "Suivant", "Retour", {{"TargetButton2", "checked", "true"}}},
                 {{Next}, "ChoosePackagePage", "Suivant", "Retour"},
                 // A press on the first package's box unticks it; one on its text changes nothing.
                 {{"click PackageView 31 13", "click PackageView 80 13"},
                  "ChoosePackagePage",
                  "Suivant",
                  "Retour",
                  {{"PackageView[0]", "line", "level=0 state=1 \"Orv Application\""}}},
                 {{Next}, "ProcessPage", "Installer", "Retour", {{"LblInfo", "caption", "Installer"}}},
                 {{Back}, "ChoosePackagePage", "Suivant", "Retour"},
                 {{Back}, "TargetPage", "Suivant", "Retour"},
                 {{Back}, "TaskPage", "Suivant", "Retour"},
                 {{Back}, "WelcomePage", "Suivant", ""},
                 // Back does nothing on the welcome page.
                 {{Back}, "WelcomePage", "Suivant", ""},
             });
}

TEST(NavigationE2E, FirstInstallNeverShowsTheTaskPage) {
    RunSteps("first-install", {"-firstinst"},
             {
                 {{}, "WelcomePage", "Suivant", ""},
                 {{Next}, "TargetPage", "Suivant", "Retour"},
                 {{Back}, "WelcomePage", "Suivant", ""},
                 {{Next}, "TargetPage", "Suivant", "Retour"},
                 {{Next}, "ChoosePackagePage", "Suivant", "Retour"},
                 {{Next}, "ProcessPage", "Installer", "Retour"},
                 {{Back}, "ChoosePackagePage", "Suivant", "Retour"},
                 {{Back}, "TargetPage", "Suivant", "Retour"},
                 {{Back}, "WelcomePage", "Suivant", ""},
             });
}

TEST(NavigationE2E, UninstallModeStartsOnTheTargetPage) {
    RunSteps("uninstall-mode", {"-uninst"},
             {
                 {{}, "TargetPage", "Suivant", ""},
                 {{Next}, "ProcessPage", "Désinstaller", "Retour", {{"LblInfo", "caption", "Désinstaller"}}},
                 {{Back}, "TargetPage", "Suivant", "Retour"},
                 // Back from the target page in uninstall mode leads to the task page, where no task is
                 // ticked: Next keeps the uninstall.
                 {{Back},
                  "TaskPage",
                  "Suivant",
                  "Retour",
                  {{"InstallTaskBox", "checked", "false"}, {"DeleteTaskBox", "checked", "false"}}},
                 {{Next}, "TargetPage", "Suivant", "Retour"},
                 {{Next}, "ProcessPage", "Désinstaller", "Retour"},
             });
}

// Only an exact first argument selects a mode.
TEST(NavigationE2E, ArgumentsThatSelectNoModeOrTheFirstOnly) {
    const struct {
        const char* Name;
        std::vector<std::string> Arguments;
        const char* PageAfterNext;
    } cases[] = {
        {"upper-case-uninst", {"-Uninst"}, "TaskPage"},
        {"uninst-with-blank", {"-uninst "}, "TaskPage"},
        {"upper-case-firstinst", {"-FIRSTINST"}, "TaskPage"},
        {"firstinst-with-blank", {" -firstinst"}, "TaskPage"},
        {"uninst-second", {"-x", "-uninst"}, "TaskPage"},
        {"firstinst-then-uninst", {"-firstinst", "-uninst"}, "TargetPage"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        RunSteps(c.Name, c.Arguments,
                 {
                     {{}, "WelcomePage", "Suivant", ""},
                     {{Next}, c.PageAfterNext, "Suivant", "Retour"},
                 });
    }
}

TEST(NavigationE2E, UninstallChosenOnTheTaskPage) {
    // By its radio button, and by the text beside it; the install's text ticks the install again.
    const struct {
        const char* Name;
        std::string Chooser;
    } choosers[] = {{"choose-uninstall-box", "click DeleteTaskBox"},
                    {"choose-uninstall-label", "click DeleteIconLabel"}};
    for (const auto& [name, chooser] : choosers) {
        SCOPED_TRACE(chooser);
        RunSteps(
            name, {},
            {
                {{Next}, "TaskPage", "Suivant", "Retour", {{"InstallTaskBox", "checked", "true"}}},
                {{chooser},
                 "TaskPage",
                 "Suivant",
                 "Retour",
                 {{"DeleteTaskBox", "checked", "true"}, {"InstallTaskBox", "checked", "false"}}},
                {{"click InstallIconLabel"},
                 "TaskPage",
                 "Suivant",
                 "Retour",
                 {{"DeleteTaskBox", "checked", "false"}, {"InstallTaskBox", "checked", "true"}}},
                {{chooser}, "TaskPage", "Suivant", "Retour", {{"DeleteTaskBox", "checked", "true"}}},
                {{Next}, "TargetPage", "Suivant", "Retour"},
                {{Next}, "ProcessPage", "Désinstaller", "Retour", {{"LblInfo", "caption", "Désinstaller"}}},
            });
    }
}

// Without the reset, the welcome page's Next would find the uninstall mode and go nowhere.
TEST(NavigationE2E, BackFromTheTaskPageResetsTheMode) {
    RunSteps("back-resets-mode", {},
             {
                 {{Next, "click DeleteIconLabel", Next}, "TargetPage", "Suivant", "Retour"},
                 {{Back}, "TaskPage", "Suivant", "Retour", {{"DeleteTaskBox", "checked", "true"}}},
                 {{Back}, "WelcomePage", "Suivant", ""},
                 {{Next}, "TaskPage", "Suivant", "Retour", {{"InstallTaskBox", "checked", "true"}}},
                 {{Next}, "TargetPage", "Suivant", "Retour"},
                 {{Next}, "ChoosePackagePage", "Suivant", "Retour"},
             });
}

// The process page keeps the uninstall's texts; only the button reads "Installer" again.
TEST(NavigationE2E, InstallChosenAfterVisitingTheUninstallProcessPage) {
    RunSteps("install-after-uninstall-page", {},
             {
                 {{Next, "click DeleteIconLabel", Next, Next},
                  "ProcessPage",
                  "Désinstaller",
                  "Retour",
                  {{"LblInfo", "caption", "Désinstaller"},
                   {"ProcessHeader", "caption", "Démarrer la désinstallation"},
                   {"ProcessHeader", "subcaption", "Cliquer sur désinstaller pour lancer le process."}}},
                 {{Back, Back}, "TaskPage", "Suivant", "Retour"},
                 {{"click InstallIconLabel", Next, Next}, "ChoosePackagePage", "Suivant", "Retour"},
                 // Entering the page again writes the texts of the task its button starts.
                 {{Next},
                  "ProcessPage",
                  "Installer",
                  "Retour",
                  {{"LblInfo", "caption", "Installer"},
                   {"ProcessHeader", "caption", "Démarrer l'installation"},
                   {"ProcessHeader", "subcaption", "Cliquez sur installer pour lancer le process."}}},
             });
}

// The repair: no package page, its own process page texts; Back from every page, and Back to the
// welcome page gives the install its path again. The sandbox's IDEs have no library registered, so
// the repair offers none of them, and the install all of them again.
TEST(NavigationE2E, RepairForwardAndBackFromEveryPage) {
    // The header's captions are checked in the window's own tests.
    const std::vector<TCheck> RepairProcess = {{"LblInfo", "caption", "Réparer"}};
    const std::vector<TCheck> NoTarget = {{"TargetButton2", "enabled", "false"},
                                          {"TargetButton2", "checked", "false"},
                                          {"TargetButton5", "enabled", "false"},
                                          {"TargetButton5", "checked", "false"}};
    std::vector<TCheck> NoTargetToRepair = NoTarget;
    NoTargetToRepair.push_back({"NextButton", "enabled", "false"});
    NoTargetToRepair.push_back({"NoIdeLabel", "visible", "true"});
    const std::vector<TCheck> BothTargets = {{"TargetButton2", "enabled", "true"},
                                             {"TargetButton2", "checked", "true"},
                                             {"TargetButton5", "enabled", "true"}};
    RunSteps(
        "repair-mode", {},
        {
            {{Next},
             "TaskPage",
             "Suivant",
             "Retour",
             {{"RebuildTaskBox", "enabled", "true"}, {"RebuildIconLabel", "enabled", "true"}}},
            {{"click RebuildIconLabel"},
             "TaskPage",
             "Suivant",
             "Retour",
             {{"RebuildTaskBox", "checked", "true"}, {"InstallTaskBox", "checked", "false"}}},
            // The library is registered in no IDE: nothing to repair, so Next waits and a press does
            // nothing.
            {{Next}, "TargetPage", "Suivant", "Retour", NoTargetToRepair},
            {{Next}, "TargetPage", "Suivant", "Retour", NoTargetToRepair},
            {{Back}, "TaskPage", "Suivant", "Retour", {{"RebuildTaskBox", "checked", "true"}}},
            {{"click DeleteIconLabel", Next}, "TargetPage", "Suivant", "Retour", BothTargets},
            {{Back, "click RebuildTaskBox", Next, Next}, "TargetPage", "Suivant", "Retour", NoTargetToRepair},
            {{Back, Back}, "WelcomePage", "Suivant", ""},
            {{Next}, "TaskPage", "Suivant", "Retour", {{"InstallTaskBox", "checked", "true"}}},
            {{Next}, "TargetPage", "Suivant", "Retour", BothTargets},
            {{Next}, "ChoosePackagePage", "Suivant", "Retour"},
            {{Next}, "ProcessPage", "Installer", "Retour"},
            {{Back, Back, Back, "click RebuildTaskBox", Next, Next},
             "TargetPage",
             "Suivant",
             "Retour",
             NoTargetToRepair},
        });
}

// From the uninstall's start, Back leads to the task page, where the repair can be chosen.
TEST(NavigationE2E, RepairChosenAfterStartingInUninstallMode) {
    RunSteps("repair-after-uninst", {"-uninst"},
             {
                 {{Next, Back, Back}, "TaskPage", "Suivant", "Retour"},
                 // The library is registered in no IDE: Next waits on the target page.
                 {{"click RebuildIconLabel", Next, Next}, "TargetPage", "Suivant", "Retour"},
                 {{Back}, "TaskPage", "Suivant", "Retour"},
             });
}

} // namespace
