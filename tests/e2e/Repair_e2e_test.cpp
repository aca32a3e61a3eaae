// The repair task end to end: the installer program installs into a make-demo sandbox, the test then
// damages the registration as an IDE update or repeated installs leave it (copies of the library's
// folders in "Search Path", a package among the "Disabled Packages", a known package left in an old
// output folder), and a second run of the program repairs it.

#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Registry.h"
#include "tests/e2e/WizardRun.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Next = "click NextButton";
const std::string Back = "click PrevButton";
const char* const RepairDone = "La réparation a réussi ! Bonne utilisation...";
const char* const RepairFailed = "Erreur lors de la réparation. Veuillez renouveler l'opération.";

// The demo's second IDE; start-up checks the first, Delphi 7.
const std::string TargetName = "Delphi 2007";
const std::string TargetButton = "TargetButton5";
const std::string OtherButton = "TargetButton2";
const std::string Suffix = "D11";

// Every catalogue package but one is installed; the left-out one must not be rebuilt by the repair.
const std::string LeftOut = "OrvApp";
const std::vector<std::string> Install = {Next,
                                          Next,
                                          "click " + TargetButton,
                                          Next,
                                          "click PackageView 31 13", // unticks OrvApp, the first package
                                          Next,
                                          Next};

class RepairE2E : public ::testing::Test {
protected:
    void MakeAndInstall(const std::string& Name) {
        Sandbox = std::make_unique<TSandbox>(Name);
        ASSERT_TRUE(Sandbox->Made) << ReadText(Sandbox->Root() / "make-demo.log");
        RegistryEnv = std::make_unique<TRegistryFileFor>(Sandbox->Registry());
        Ide = FindIde(TargetName);
        ASSERT_TRUE(Ide);
        SearchBefore = SearchPath();
        std::vector<std::string> Script = Install;
        Script.push_back("dump " + Sandbox->Step("installed.txt").string());
        const TProgramRun Run = Sandbox->Run({}, Script);
        ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
        const TDump Installed(ReadText(Sandbox->Step("installed.txt")));
        ASSERT_EQ(Installed.Get("MainForm.NextButton", "caption"), "Terminer");
        ASSERT_EQ(Installed.Get("MainForm.MessageLabel", "caption"),
                  "L'installation a réussie ! Bonne utilisation...");
        ExeDir = fs::canonical(Sandbox->Distribution()).string() + "/";
        Units = ExeDir + "Libs\\D2007";
        Resources = ExeDir + "Resources";
        ASSERT_EQ(SearchPath(), SearchBefore + ";" + Units + ";" + Resources);
    }

    TDelphiCompiler* FindIde(const std::string& Name) {
        Compilers = std::make_unique<TDelphiCompilers>();
        for (int I = 0; I < Compilers->Count(); ++I)
            if (Compilers->Items(I)->Name == Name)
                return Compilers->Items(I);
        return nullptr;
    }

    std::string BaseKey() const { return IdeBaseKey(Ide->Version); }
    std::string SearchPath() const {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(BaseKey() + "Library") ? Registry.ReadString("Search Path")
                                                               : "<no key>";
    }
    std::vector<std::string> Values(const std::string& Key) const {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(BaseKey() + Key) ? Registry.GetValueNames()
                                                         : std::vector<std::string>{};
    }
    void Set(const std::string& Key, const std::string& Name, const std::string& Data) const {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey(BaseKey() + Key, TRegOpen::roCreate));
        Registry.WriteString(Name, Data);
    }
    std::string Design(const std::string& Package) const { return Package + Suffix + "Dsgn.bpl"; }

    // Copies of both folders, one in another case with a trailing backslash, an entry of someone else's
    // after them; a package the IDE disabled; a known package in a folder the IDE no longer uses.
    void DamageTheRegistration() {
        std::string Lower = Units;
        std::transform(Lower.begin(), Lower.end(), Lower.begin(),
                       [](unsigned char C) { return char(std::tolower(C)); });
        Set("Library", "Search Path",
            SearchPath() + ";" + Resources + ";" + Lower + "\\;C:\\Other\\Lib;" + Units);
        Set("Disabled Packages", Ide->BplOutputDir + Design("OrvDocks"), "Orv Docks");
        Set("Disabled Packages", "C:\\Vendor\\OtherD11Dsgn.bpl", "Someone else's");
        Set("Known Packages", "C:\\OldProjects\\Bpl\\" + Design("OrvDocks"), "Orv Docks");
    }

    std::unique_ptr<TSandbox> Sandbox;
    std::unique_ptr<TRegistryFileFor> RegistryEnv;
    std::unique_ptr<TDelphiCompilers> Compilers;
    TDelphiCompiler* Ide = nullptr;
    std::string SearchBefore, ExeDir, Units, Resources;
};

std::vector<std::string> CataloguePackages() {
    TStringList List;
    ReadPackageList(ComponentListLines(), List);
    return List.Lines();
}

// The texts of a run's log lines, their C escapes undone.
std::vector<std::string> LogTexts(const TDump& Dump) {
    std::vector<std::string> Texts;
    for (const std::string& Line : Dump.Entries("MainForm.ProcessLog")) {
        const std::size_t Open = Line.find('"');
        std::string Text;
        for (std::size_t I = Open + 1; I + 1 < Line.size(); ++I) {
            if (Line[I] == '\\' && I + 2 < Line.size())
                ++I;
            Text += Line[I];
        }
        Texts.push_back(Text);
    }
    return Texts;
}

// The package sources a run's log names, in order.
std::vector<std::string> BuiltSources(const TDump& Dump) {
    std::vector<std::string> Sources;
    for (const std::string& Text : LogTexts(Dump))
        if (Text.size() > 4 && Text.compare(Text.size() - 4, 4, ".dpk") == 0)
            Sources.push_back(Text);
    return Sources;
}

TEST_F(RepairE2E, RebuildsTheRegisteredPackagesAndLeavesTheRegistrationClean) {
    ASSERT_NO_FATAL_FAILURE(MakeAndInstall("repair"));
    DamageTheRegistration();

    const TProgramRun Run = Sandbox->Run(
        {},
        {Next, "click RebuildIconLabel", "dump " + Sandbox->Step("task.txt").string(), Next,
         "dump " + Sandbox->Step("target.txt").string(), "shot " + Sandbox->Step("target.png").string(),
         // Another task gives every IDE back, and the check to the button that had it.
         Back, "click InstallIconLabel", Next, "dump " + Sandbox->Step("install-target.txt").string(), Back,
         "click RebuildTaskBox", Next, Next, "dump " + Sandbox->Step("process.txt").string(),
         "shot " + Sandbox->Step("process.png").string(), Next, "dump " + Sandbox->Step("ran.txt").string(),
         Next, "dump " + Sandbox->Step("end.txt").string(), "shot " + Sandbox->Step("end.png").string()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    EXPECT_EQ(Run.Output.find("message box"), std::string::npos) << Run.Output;

    const TDump Task(ReadText(Sandbox->Step("task.txt")));
    EXPECT_EQ(Task.Get("MainForm.RebuildTaskBox", "checked"), "true");
    EXPECT_EQ(Task.Get("MainForm.RebuildTaskBox", "enabled"), "true");
    EXPECT_EQ(Task.Get("MainForm.RebuildIconLabel", "enabled"), "true");

    // The library is registered with Delphi 2007 only: Delphi 7, checked at start-up, is not offered.
    const TDump Target(ReadText(Sandbox->Step("target.txt")));
    EXPECT_EQ(Target.Get("MainForm." + OtherButton, "enabled"), "false");
    EXPECT_EQ(Target.Get("MainForm." + OtherButton, "checked"), "false");
    EXPECT_EQ(Target.Get("MainForm." + TargetButton, "enabled"), "true");
    EXPECT_EQ(Target.Get("MainForm." + TargetButton, "checked"), "true");
    const TDump InstallTarget(ReadText(Sandbox->Step("install-target.txt")));
    EXPECT_EQ(InstallTarget.Get("MainForm." + OtherButton, "enabled"), "true");
    EXPECT_EQ(InstallTarget.Get("MainForm." + OtherButton, "checked"), "true");
    EXPECT_EQ(InstallTarget.Get("MainForm." + TargetButton, "enabled"), "true");

    const TDump Process(ReadText(Sandbox->Step("process.txt")));
    EXPECT_EQ(Process.Get("MainForm.LblInfo", "caption"), "Réparer");
    EXPECT_EQ(Process.Get("MainForm.NextButton", "caption"), "Réparer");

    const TDump Ran(ReadText(Sandbox->Step("ran.txt")));
    EXPECT_EQ(Ran.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(Ran.Get("MainForm.InstallProgress", "position"), Ran.Get("MainForm.InstallProgress", "max"));
    // Every package the install registered is rebuilt, in catalogue order, and nothing else.
    std::vector<std::string> Expected;
    for (const std::string& Package : CataloguePackages()) {
        if (Package == LeftOut)
            continue;
        Expected.push_back(Package + Suffix + "R.dpk");
        if (Package != "OrvCore")
            Expected.push_back(Package + Suffix + "Dsgn.dpk");
    }
    EXPECT_EQ(BuiltSources(Ran), Expected);
    EXPECT_FALSE(fs::exists(Sandbox->Distribution() / "Packages" / "D2007" / (LeftOut + Suffix + "R.cfg")))
        << "no project file is written for a package that is not installed";

    // Each folder once, at its first place; the other entries in their order.
    EXPECT_EQ(SearchPath(), SearchBefore + ";" + Units + ";" + Resources + ";C:\\Other\\Lib");
    EXPECT_EQ(Values("Disabled Packages"), std::vector<std::string>{"C:\\Vendor\\OtherD11Dsgn.bpl"});
    const std::vector<std::string> Known = Values("Known Packages");
    EXPECT_EQ(std::count(Known.begin(), Known.end(), "C:\\OldProjects\\Bpl\\" + Design("OrvDocks")), 0);
    EXPECT_EQ(std::count(Known.begin(), Known.end(), Ide->BplOutputDir + Design("OrvDocks")), 1);
    EXPECT_EQ(std::count(Known.begin(), Known.end(), Ide->BplOutputDir + Design(LeftOut)), 0);
    const std::vector<std::string> Log = LogTexts(Ran);
    auto Logged = [&](const std::string& Text) {
        return std::find(Log.begin(), Log.end(), Text) != Log.end();
    };
    EXPECT_TRUE(Logged("Removing <" + Ide->BplOutputDir + Design("OrvDocks") +
                       "> from 'Disabled Packages' Registry Entry..."));
    EXPECT_TRUE(Logged("Keeping <" + Units + "> in 'Search Path' Registry Entry (already listed)..."));

    const TDump End(ReadText(Sandbox->Step("end.txt")));
    EXPECT_EQ(End.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(End.Get("MainForm.MessageLabel", "caption"), RepairDone);
    EXPECT_EQ(End.Get("MainForm.NextButton", "caption"), "Fermer");
}

// A unit of the core package that now fails to compile: the repair stops at it, the failed dialog
// waits for its OK, the registration stays exactly as it was, damage included, and the end page says so.
TEST_F(RepairE2E, AFailingPackageLeavesTheRegistryAsItWas) {
    ASSERT_NO_FATAL_FAILURE(MakeAndInstall("repair-fails"));
    DamageTheRegistration();
    const fs::path Unit = Sandbox->Distribution() / "Source" / "OrvConsts.pas";
    std::string Text = ReadText(Unit);
    ASSERT_FALSE(Text.empty());
    Text.insert(Text.find('\n') + 1, "{ide-sim: error}\r\n");
    std::ofstream(Unit, std::ios::binary | std::ios::trunc) << Text;
    const std::string RegistryBefore = ReadText(Sandbox->Registry());

    const TProgramRun Run = Sandbox->Run({}, {Next, "click RebuildTaskBox", Next, Next, Next,
                                              "dump " + Sandbox->Step("dialog.txt").string(), "click BtnOk",
                                              "dump " + Sandbox->Step("ran.txt").string(), Next,
                                              "dump " + Sandbox->Step("end.txt").string()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    EXPECT_EQ(TDump(ReadText(Sandbox->Step("dialog.txt"))).Get("CompileForm.BtnOk", "caption"), "OK");
    const TDump Ran(ReadText(Sandbox->Step("ran.txt")));
    EXPECT_EQ(Ran.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(BuiltSources(Ran), std::vector<std::string>{"OrvCore" + Suffix + "R.dpk"});
    EXPECT_EQ(ReadText(Sandbox->Registry()), RegistryBefore) << "byte for byte";
    const TDump End(ReadText(Sandbox->Step("end.txt")));
    EXPECT_EQ(End.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(End.Get("MainForm.MessageLabel", "caption"), RepairFailed);
}

// The registry refuses the repair's first change: the error box names the reason, the end page keeps the
// repair's own failure text with the reason under it, and nothing of the registration moved.
TEST_F(RepairE2E, ARegistryRefusalEndsOnTheRepairsFailureText) {
    ASSERT_NO_FATAL_FAILURE(MakeAndInstall("repair-registry-refused"));
    DamageTheRegistration();
    const std::string RegistryBefore = ReadText(Sandbox->Registry());

    const TProgramRun Run = Sandbox->Run(
        {},
        {Next, "click RebuildTaskBox", Next, Next, Next, Next, "dump " + Sandbox->Step("end.txt").string()},
        {"ORVL_TEST_REGISTRY_FAULT=fail:1"});
    EXPECT_EQ(Run.ExitCode, 0) << Run.Errors;
    EXPECT_NE(Run.Output.find("message box: The registry refused change 1 (test fault)"), std::string::npos)
        << Run.Output;
    EXPECT_EQ(ReadText(Sandbox->Registry()), RegistryBefore) << "byte for byte";
    const std::string Caption =
        TDump(ReadText(Sandbox->Step("end.txt"))).Get("MainForm.MessageLabel", "caption");
    EXPECT_EQ(Caption.rfind(RepairFailed, 0), 0u) << Caption;
    EXPECT_NE(Caption.find("The registry refused change 1 (test fault)"), std::string::npos) << Caption;
}

} // namespace
