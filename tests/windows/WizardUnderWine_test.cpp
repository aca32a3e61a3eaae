// The Windows wizard end to end under Wine: ORVLInstaller.exe copied into a demo distribution, its
// IDE keys imported into the prefix's registry, driven headless by an automation script only, and
// judged by its dumps, the files the stand-in tools wrote and what the system's `reg query` lists.

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/SpecialFolders.h"

#include "UnderWine.h"
#include "WineDemo.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <sstream>

namespace {

namespace fs = std::filesystem;

const std::string Next = "click NextButton";
const char* const InstallSucceeded = "L'installation a réussie ! Bonne utilisation...";

// The tree is collapsed, one row of 17 pixels per package after the core; it shows 17 rows, so the
// last two packages come into view when the selection moves down past the last visible row.
const int RowHeight = 17;
const char* const KeptPackage = "OrvApp";
const char* const DroppedPackage = "OrvVISTA";

// Presses on the check boxes of every package row but the first: the core package and the first one
// stay selected, which keeps the build short and still registers a design package.
std::vector<std::string> UntickAllButFirstPackage() {
    auto Row = [](int Index) { return "click PackageView 31 " + std::to_string(13 + Index * RowHeight); };
    std::vector<std::string> Clicks;
    for (int Index = 1; Index <= 16; ++Index)
        Clicks.push_back(Row(Index));
    // The press on row 16 selected it; two steps down scroll the view by two rows.
    Clicks.insert(Clicks.end(), {"key Down", "key Down", Row(15), Row(16)});
    return Clicks;
}

// A wizard script: ToPackages leads to the package page, every package but the first is unticked, then
// the rest of the run.
std::vector<std::string> FirstPackageOnly(std::vector<std::string> ToPackages,
                                          const std::vector<std::string>& Rest) {
    const std::vector<std::string> Clicks = UntickAllButFirstPackage();
    ToPackages.insert(ToPackages.end(), Clicks.begin(), Clicks.end());
    ToPackages.insert(ToPackages.end(), Rest.begin(), Rest.end());
    return ToPackages;
}

// The value of Key on Component's line of a dump ("<none>" when either is missing); quoted texts
// lose their quotes and their escapes.
std::string DumpValue(const std::string& Dump, const std::string& Component, const std::string& Key) {
    std::istringstream Lines(Dump);
    for (std::string Line; std::getline(Lines, Line);) {
        if (Line.rfind(Component + " ", 0) != 0)
            continue;
        const std::size_t At = Line.find(" " + Key + "=");
        if (At == std::string::npos)
            return "<none>";
        std::size_t Pos = At + Key.size() + 2;
        std::string Value;
        if (Pos < Line.size() && Line[Pos] == '"') {
            for (++Pos; Pos < Line.size() && Line[Pos] != '"'; ++Pos) {
                if (Line[Pos] == '\\' && Pos + 1 < Line.size())
                    ++Pos;
                Value += Line[Pos];
            }
            return Value;
        }
        return Line.substr(Pos, Line.find(' ', Pos) - Pos);
    }
    return "<none>";
}

std::string ReadWhole(const std::string& Path) {
    std::ifstream In(fs::u8path(Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// What the system's own registry tool lists below a key of HKEY_CURRENT_USER.
std::string RegQuery(std::string Key, const std::string& Options = "/s") {
    if (!Key.empty() && Key[0] == '\\')
        Key.erase(0, 1);
    if (!Key.empty() && Key.back() == '\\')
        Key.pop_back();
    return RunProgram("reg query " + QuoteArgument("HKCU\\" + Key) + " " + Options).Output;
}

const char* const BorlandKey = "Software\\Borland";

class WizardUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RunningUnderWine())
            GTEST_SKIP() << "imports into HKEY_CURRENT_USER: run only in a throw-away Wine prefix";
        FWork =
            (fs::temp_directory_path() / ("orvl-wizard-" + std::to_string(std::random_device()()))).string();
        fs::create_directories(fs::u8path(Steps()));
        ASSERT_NO_FATAL_FAILURE(MakeDemoInRegistry(
            Demo(), " --installer " + QuoteArgument(WindowsPath(ORVL_INSTALLER)) + FDemoOptions, FIdes));
    }
    void TearDown() override {
        if (FWork.empty())
            return;
        RemoveDemoKeys();
        std::error_code Ignored;
        fs::remove_all(fs::u8path(FWork), Ignored);
    }

    std::string Demo() const { return FWork + "\\demo"; }
    std::string Dist() const { return Demo() + "\\ORVL\\"; }
    std::string Steps() const { return FWork + "\\steps"; }
    std::string Step(const std::string& Name) const { return Steps() + "\\" + Name; }
    std::string StepDump(const std::string& Name) const { return ReadWhole(Step(Name)); }

    // Runs the copied installer in its folder, headless, with Script as its automation script.
    TRun RunWizard(const std::string& Arguments, const std::vector<std::string>& Script) {
        const std::string ScriptFile = FWork + "\\script.txt";
        {
            std::ofstream Out(fs::u8path(ScriptFile), std::ios::binary | std::ios::trunc);
            for (const std::string& Line : Script)
                Out << Line << "\n";
        }
        SetProcessVariable("ORVL_BACKEND", "headless");
        SetProcessVariable("ORVL_SCRIPT", ScriptFile.c_str());
        TRun Run = RunProgram(QuoteArgument(Dist() + "ORVLInstaller.exe") + Arguments, Dist());
        SetProcessVariable("ORVL_SCRIPT", nullptr);
        SetProcessVariable("ORVL_BACKEND", nullptr);
        return Run;
    }

    // Every file below the demo, relative to it.
    std::set<std::string> DemoFiles() const {
        std::set<std::string> Files;
        for (const auto& Entry : fs::recursive_directory_iterator(fs::u8path(Demo())))
            if (Entry.is_regular_file())
                Files.insert(fs::relative(Entry.path(), fs::u8path(Demo())).string());
        return Files;
    }

    // The release's keys as the system's own tool writes them out.
    std::string Exported(int Version, const std::string& Name) {
        const std::string File = FWork + "\\" + Name + ".reg";
        const std::string BaseKey = IdeBaseKey(Version);
        const TRun Run =
            RunProgram("reg export " + QuoteArgument("HKCU\\" + BaseKey.substr(0, BaseKey.size() - 1)) + " " +
                       QuoteArgument(File) + " /y");
        EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
        return ReadWhole(File);
    }
    static std::set<std::string> FilesIn(const std::string& Folder) {
        std::set<std::string> Files;
        for (const auto& Entry : fs::directory_iterator(fs::u8path(Folder)))
            Files.insert(Entry.path().filename().string());
        return Files;
    }

    std::string FWork;
    std::string FIdes = "70,110"; // the demo's IDEs, as make-demo's --ides takes them
    std::string FDemoOptions;     // more of make-demo's options, each with a blank before it
};

struct TTarget {
    const char* Name;
    int Version;
    const char* Button; // the target page's radio button
    const char* Folder; // the IDE's folder under Libs
    const char* Suffix;
};

void PrintTo(const TTarget& Target, std::ostream* Out) {
    *Out << Target.Name;
}

class WizardInstall : public WizardUnderWine, public ::testing::WithParamInterface<TTarget> {};

TEST_P(WizardInstall, BuildsTheTickedPackagesRegistersThemAndEndsOnTheEndPage) {
    const TTarget& T = GetParam();
    const TDelphiCompiler Ide = DetectedIde(T.Version);
    const std::string SearchBefore = RegQuery(Ide.LibraryKey, "/v \"Search Path\"");

    std::vector<std::string> Script =
        FirstPackageOnly({Next, Next, std::string("click ") + T.Button, Next},
                         {"dump " + Step("packages.txt"), Next, Next, "dump " + Step("ran.txt"), Next,
                          "dump " + Step("end.txt")});
    const TRun Run = RunWizard("", Script);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_EQ(Run.Output.find("message box"), std::string::npos) << Run.Output;

    const std::string Packages = StepDump("packages.txt");
    EXPECT_NE(Packages.find("MainForm.PackageView[0] level=0 state=2 "), std::string::npos) << Packages;
    std::size_t Ticked = 0;
    for (std::size_t At = 0; (At = Packages.find("level=0 state=2 ", At)) != std::string::npos; ++At)
        ++Ticked;
    EXPECT_EQ(Ticked, 1u) << Packages;

    const std::string Ran = StepDump("ran.txt");
    EXPECT_EQ(DumpValue(Ran, "MainForm.NextButton", "caption"), "Terminer") << Ran;
    EXPECT_EQ(DumpValue(Ran, "MainForm.InstallProgress", "position"),
              DumpValue(Ran, "MainForm.InstallProgress", "max"));
    const std::string End = StepDump("end.txt");
    EXPECT_EQ(DumpValue(End, "MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(DumpValue(End, "MainForm.MessageLabel", "caption"), InstallSucceeded);

    const std::string Kept = KeptPackage, Dropped = DroppedPackage;
    for (const std::string& Built :
         {"OrvCore" + std::string(T.Suffix) + "R", Kept + T.Suffix + "R", Kept + T.Suffix + "Dsgn"}) {
        EXPECT_TRUE(FileExists(Ide.BplOutputDir + Built + ".bpl")) << Built;
        EXPECT_TRUE(FileExists(Ide.DcpOutputDir + Built + ".dcp")) << Built;
    }
    EXPECT_FALSE(FileExists(Ide.BplOutputDir + Dropped + T.Suffix + "R.bpl")) << "an unticked package";

    const std::string Search = RegQuery(Ide.LibraryKey, "/v \"Search Path\"");
    EXPECT_NE(Search, SearchBefore);
    EXPECT_NE(Search.find(";" + Dist() + "Libs\\" + T.Folder + ";" + Dist() + "Resources"), std::string::npos)
        << Search;
    const std::string Known = RegQuery(IdeBaseKey(T.Version) + "Known Packages");
    EXPECT_NE(Known.find(Ide.BplOutputDir + Kept + T.Suffix + "Dsgn.bpl"), std::string::npos) << Known;
    EXPECT_EQ(Known.find(Dropped + T.Suffix + "Dsgn.bpl"), std::string::npos) << Known;
}

INSTANTIATE_TEST_SUITE_P(Targets, WizardInstall,
                         ::testing::Values(TTarget{"Delphi 2007", 110, "TargetButton5", "D2007", "D11"},
                                           TTarget{"Delphi 7", 70, "TargetButton2", "D7", "D7"}),
                         [](const auto& Info) {
                             return std::string("Delphi") + std::to_string(Info.param.Version);
                         });

// A unit of the core package that the stand-in compiler fails on: the build stops there, the failed
// dialog waits for its OK, and the IDE's keys stay as they were.
TEST_F(WizardUnderWine, AFailingPackageStopsTheBuildAndLeavesTheRegistryAlone) {
    const std::string Unit = Dist() + "Source\\OrvConsts.pas";
    std::vector<std::string> Lines = ReadTextLines(Unit);
    Lines.insert(Lines.begin() + 1, "{ide-sim: error}");
    WriteTextFile(Unit, Lines);
    const std::string RegistryBefore = RegQuery(BorlandKey);

    std::vector<std::string> Script =
        FirstPackageOnly({Next, Next, Next}, {Next, Next, "dump " + Step("dialog.txt"), "click BtnOk",
                                              "dump " + Step("ran.txt"), Next, "dump " + Step("end.txt")});
    const TRun Run = RunWizard("", Script);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;

    const std::string Dialog = StepDump("dialog.txt");
    EXPECT_EQ(DumpValue(Dialog, "CompileForm.BtnOk", "caption"), "OK") << Dialog;
    const std::string Ran = StepDump("ran.txt");
    EXPECT_EQ(DumpValue(Ran, "CompileForm", "caption"), "<none>") << "the dialog closed";
    EXPECT_EQ(DumpValue(Ran, "MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(Ran.find("'Known Packages'"), std::string::npos) << "nothing registered";
    const std::string End = StepDump("end.txt");
    EXPECT_EQ(DumpValue(End, "MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(DumpValue(End, "MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
    EXPECT_EQ(RegQuery(BorlandKey), RegistryBefore);
    // The core package failed first: the package ticked after it never reached the compiler.
    EXPECT_FALSE(FileExists(DetectedIde(70).BplOutputDir + KeptPackage + "D7R.bpl"));
}

TEST_F(WizardUnderWine, TheUninstallRemovesWhatTheInstallAdded) {
    const std::set<std::string> FilesBefore = DemoFiles();
    const std::string RegistryBefore = RegQuery(BorlandKey);

    std::vector<std::string> Install =
        FirstPackageOnly({Next, Next, Next}, {Next, Next, "dump " + Step("installed.txt")});
    const TRun Installed = RunWizard("", Install);
    ASSERT_EQ(Installed.ExitStatus, 0) << Installed.Output;
    ASSERT_EQ(DumpValue(StepDump("installed.txt"), "MainForm.NextButton", "caption"), "Terminer");
    ASSERT_NE(DemoFiles(), FilesBefore);
    ASSERT_NE(RegQuery(BorlandKey), RegistryBefore);

    const TRun Uninstalled = RunWizard(
        " -uninst", {Next, Next, "dump " + Step("uninstalled.txt"), Next, "dump " + Step("end.txt")});
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    EXPECT_EQ(DumpValue(StepDump("uninstalled.txt"), "MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");

    const std::set<std::string> After = DemoFiles();
    std::vector<std::string> Left, Gone;
    std::set_difference(After.begin(), After.end(), FilesBefore.begin(), FilesBefore.end(),
                        std::back_inserter(Left));
    std::set_difference(FilesBefore.begin(), FilesBefore.end(), After.begin(), After.end(),
                        std::back_inserter(Gone));
    EXPECT_TRUE(Left.empty()) << "left behind: " << testing::PrintToString(Left);
    EXPECT_TRUE(Gone.empty()) << "removed: " << testing::PrintToString(Gone);
    EXPECT_EQ(RegQuery(BorlandKey), RegistryBefore);
}

// The repair after an install into Delphi 7, with the registration damaged the way repeated installs and
// an IDE that failed to load a package leave it: only the registered packages are rebuilt, each library
// folder is listed once with the other entries in their order, the disabled package is enabled again,
// and Delphi 2007, where the library is not registered, is not offered.
TEST_F(WizardUnderWine, TheRepairRebuildsWhatIsRegisteredAndCleansTheRegistration) {
    std::vector<std::string> Install =
        FirstPackageOnly({Next, Next, Next}, {Next, Next, "dump " + Step("installed.txt")});
    const TRun Installed = RunWizard("", Install);
    ASSERT_EQ(Installed.ExitStatus, 0) << Installed.Output;
    ASSERT_EQ(DumpValue(StepDump("installed.txt"), "MainForm.NextButton", "caption"), "Terminer");

    const TDelphiCompiler Ide = DetectedIde(70);
    const std::string Units = Dist() + "Libs\\D7";
    const std::string Resources = Dist() + "Resources";
    const std::string Kept = std::string(KeptPackage) + "D7Dsgn.bpl";
    std::string Former;
    {
        TRegistry Registry;
        ASSERT_TRUE(Registry.OpenKey(Ide.LibraryKey, TRegOpen::roCreate));
        Former = Registry.ReadString("Search Path");
        Registry.WriteString("Search Path", Former + ";C:\\Other;" + Units + "\\;" + Resources);
        // A key name is relative to the key that is open: each key is opened from the root.
        Registry.CloseKey();
        ASSERT_TRUE(Registry.OpenKey(IdeBaseKey(70) + "Disabled Packages", TRegOpen::roCreate));
        Registry.WriteString(Ide.BplOutputDir + Kept, "Orv Application");
    }
    ASSERT_NE(Former.find(";" + Units + ";" + Resources), std::string::npos) << Former;

    const TRun Run = RunWizard("", {Next, "click RebuildIconLabel", Next, "dump " + Step("target.txt"), Next,
                                    Next, "dump " + Step("ran.txt"), Next, "dump " + Step("end.txt")});
    ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_EQ(Run.Output.find("message box"), std::string::npos) << Run.Output;

    const std::string Target = StepDump("target.txt");
    EXPECT_EQ(DumpValue(Target, "MainForm.TargetButton2", "checked"), "true") << Target;
    EXPECT_EQ(DumpValue(Target, "MainForm.TargetButton5", "enabled"), "false") << Target;

    const std::string Ran = StepDump("ran.txt");
    std::vector<std::string> Sources;
    std::istringstream Lines(Ran);
    for (std::string Line; std::getline(Lines, Line);) {
        const std::size_t End = Line.rfind(".dpk\"");
        if (Line.rfind("MainForm.ProcessLog[", 0) == 0 && End != std::string::npos &&
            End + 5 == Line.size()) {
            const std::size_t Start = Line.rfind('"', End) + 1;
            Sources.push_back(Line.substr(Start, End + 4 - Start));
        }
    }
    EXPECT_EQ(Sources, (std::vector<std::string>{"OrvCoreD7R.dpk", std::string(KeptPackage) + "D7R.dpk",
                                                 std::string(KeptPackage) + "D7Dsgn.dpk"}))
        << Ran;
    EXPECT_EQ(DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption"),
              "La réparation a réussi ! Bonne utilisation...");

    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly(Ide.LibraryKey));
    EXPECT_EQ(Registry.ReadString("Search Path"), Former + ";C:\\Other");
    Registry.CloseKey();
    ASSERT_TRUE(Registry.OpenKeyReadOnly(IdeBaseKey(70) + "Disabled Packages"));
    EXPECT_TRUE(Registry.GetValueNames().empty());
    Registry.CloseKey();
    ASSERT_TRUE(Registry.OpenKeyReadOnly(IdeBaseKey(70) + "Known Packages"));
    EXPECT_TRUE(Registry.ValueExists(Ide.BplOutputDir + Kept));
}

// Delphi 2009, XE2 and XE5 on one demo: the wizard builds into each release's own package and
// symbol-file folders, registers under its keys, and the uninstall gives the release's keys back as
// the system's registry tool exports them, byte for byte.
class NewerWizardRun : public WizardUnderWine, public ::testing::WithParamInterface<TTarget> {
protected:
    NewerWizardRun() { FIdes = "120,160,190"; }
    void TearDown() override {
        if (!FWork.empty())
            RemoveNewerDemoKeys();
        WizardUnderWine::TearDown();
    }
};

TEST_P(NewerWizardRun, InstallsIntoTheReleasesFoldersAndTheUninstallRestoresItsKeys) {
    const TTarget& T = GetParam();
    const TDelphiCompiler Ide = DetectedIde(T.Version);
    ASSERT_EQ(Ide.Name, T.Name);
    EXPECT_EQ(Ide.LibraryKey, IdeLibraryKey(T.Version));
    EXPECT_EQ(Ide.BplOutputDir, Demo() + "\\Public Documents\\RAD Studio\\" +
                                    Ide.RootDir.substr(Ide.RootDir.rfind('\\') + 1) + "\\Bpl\\");
    EXPECT_EQ(Ide.DcpOutputDir, Demo() + "\\Public Documents\\RAD Studio\\" +
                                    Ide.RootDir.substr(Ide.RootDir.rfind('\\') + 1) + "\\Dcp\\");
    const std::string RegistryBefore = Exported(T.Version, "before");
    const std::string SearchBefore = RegQuery(IdeLibraryKey(T.Version), "/v \"Search Path\"");

    std::vector<std::string> Script =
        FirstPackageOnly({Next, Next, "dump " + Step("target.txt"), std::string("click ") + T.Button, Next},
                         {Next, Next, "dump " + Step("ran.txt")});
    const TRun Run = RunWizard("", Script);
    ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_EQ(Run.Output.find("message box"), std::string::npos) << Run.Output;
    const std::string Target = StepDump("target.txt");
    for (const char* Button : {"TargetButton6", "TargetButton9", "TargetButton12"})
        EXPECT_EQ(DumpValue(Target, std::string("MainForm.") + Button, "enabled"), "true") << Button;
    EXPECT_EQ(DumpValue(Target, "MainForm.TargetButton5", "enabled"), "false");
    EXPECT_EQ(DumpValue(Target, "MainForm.TargetButton6", "checked"), "true") << "the oldest one found";
    const std::string Ran = StepDump("ran.txt");
    EXPECT_EQ(DumpValue(Ran, "MainForm.NextButton", "caption"), "Terminer") << Ran;
    EXPECT_EQ(DumpValue(Ran, "MainForm.InstallProgress", "position"),
              DumpValue(Ran, "MainForm.InstallProgress", "max"));

    const std::string S = T.Suffix;
    const std::set<std::string> Built = {"OrvCore" + S + "R", std::string(KeptPackage) + S + "R",
                                         std::string(KeptPackage) + S + "Dsgn"};
    std::set<std::string> Bpls, Dcps;
    for (const std::string& Base : Built) {
        Bpls.insert(Base + ".bpl");
        Dcps.insert(Base + ".dcp");
    }
    EXPECT_EQ(FilesIn(Ide.BplOutputDir), Bpls);
    EXPECT_EQ(FilesIn(Ide.DcpOutputDir), Dcps);
    const TDelphiCompiler After = DetectedIde(T.Version);
    EXPECT_EQ(After.SearchPath,
              Ide.SearchPath + ";" + Dist() + "Libs\\" + T.Folder + ";" + Dist() + "Resources");
    const std::string Known = RegQuery(IdeBaseKey(T.Version) + "Known Packages");
    const std::string Value = Ide.BplOutputDir + KeptPackage + S + "Dsgn.bpl";
    EXPECT_NE(Known.find(Value + "    REG_SZ    " + GetPackageDescription(Value)), std::string::npos)
        << Known;
    EXPECT_NE(RegQuery(IdeLibraryKey(T.Version), "/v \"Search Path\""), SearchBefore);

    const TRun Uninstalled = RunWizard(
        " -uninst", {std::string("click ") + T.Button, Next, Next, Next, "dump " + Step("end.txt")});
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    EXPECT_EQ(DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");
    EXPECT_TRUE(FilesIn(Ide.BplOutputDir).empty());
    EXPECT_TRUE(FilesIn(Ide.DcpOutputDir).empty());
    EXPECT_EQ(Exported(T.Version, "after"), RegistryBefore);
}

INSTANTIATE_TEST_SUITE_P(Targets, NewerWizardRun,
                         ::testing::Values(TTarget{"Delphi 2009", 120, "TargetButton6", "D2009", "D12"},
                                           TTarget{"Delphi XE2", 160, "TargetButton9", "DXE2", "D16"},
                                           TTarget{"Delphi XE5", 190, "TargetButton12", "DXE5", "D19"}),
                         [](const auto& Info) {
                             return std::string("Delphi") + std::to_string(Info.param.Version);
                         });

// XE6, 10.4 Sydney, 12 Athens and 13 Florence on one demo, each in turn: the wizard installs the core
// package and one other, chosen in the target page's newer set; a silent repair named by the short form
// a person types rebuilds them; a silent uninstall gives the release's keys back as the system's
// registry tool exports them, byte for byte. Without its variable, a release after XE5 keeps its
// packages below the all-users documents' Embarcadero\Studio.
class LatestWizardRun : public WizardUnderWine {
protected:
    LatestWizardRun() { FIdes = "200,270,290,370"; }
    void TearDown() override {
        if (!FWork.empty())
            RemoveNewerDemoKeys();
        WizardUnderWine::TearDown();
    }
    TRun Silent(const std::string& Arguments) {
        return RunProgram(QuoteArgument(Dist() + "ORVLInstaller.exe") + " -silent " + Arguments, Dist());
    }
};

TEST_F(LatestWizardRun, EachReleaseIsInstalledRepairedAndUninstalled) {
    const struct {
        const char* Name;
        int Version;
        const char* Button;
        const char* ShortName;
        const char* Release;
    } Releases[] = {
        {"Delphi XE6", 200, "TargetButton13", "XE6", "14.0"},
        {"Delphi 10.4 Sydney", 270, "TargetButton20", "10.4", "21.0"},
        {"Delphi 12 Athens", 290, "TargetButton22", "\"Delphi 12\"", "23.0"},
        {"Delphi 13 Florence", 370, "TargetButton23", "13", "37.0"},
    };
    for (const auto& R : Releases) {
        SCOPED_TRACE(R.Name);
        const TDelphiCompiler Ide = DetectedIde(R.Version);
        ASSERT_EQ(Ide.Name, R.Name);
        EXPECT_EQ(Ide.LibraryKey, IdeLibraryKey(R.Version));
        const std::string Common = Demo() + "\\Public Documents\\Embarcadero\\Studio\\" + R.Release;
        EXPECT_EQ(Ide.BplOutputDir, Common + "\\Bpl\\");
        EXPECT_EQ(Ide.DcpOutputDir, Common + "\\Dcp\\");
        const std::string RegistryBefore = Exported(R.Version, "before");

        const TRun Run = RunWizard("", FirstPackageOnly({Next, Next, "dump " + Step("target.txt"),
                                                         std::string("click ") + R.Button, Next},
                                                        {Next, Next, "dump " + Step("ran.txt")}));
        ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
        EXPECT_EQ(Run.Output.find("message box"), std::string::npos) << Run.Output;
        const std::string Target = StepDump("target.txt");
        EXPECT_EQ(DumpValue(Target, "MainForm.TargetSetSwitch", "visible"), "true");
        EXPECT_EQ(DumpValue(Target, "MainForm.TargetButton13", "checked"), "true") << "XE6, the oldest";
        EXPECT_EQ(DumpValue(StepDump("ran.txt"), "MainForm.NextButton", "caption"), "Terminer");

        const std::string S = PackageSuffix(R.Version);
        std::set<std::string> Bpls, Dcps;
        for (const std::string& Base :
             {"OrvCore" + S + "R", KeptPackage + S + "R", KeptPackage + S + "Dsgn"}) {
            Bpls.insert(Base + ".bpl");
            Dcps.insert(Base + ".dcp");
        }
        EXPECT_EQ(FilesIn(Ide.BplOutputDir), Bpls);
        EXPECT_EQ(FilesIn(Ide.DcpOutputDir), Dcps);
        EXPECT_EQ(DetectedIde(R.Version).SearchPath, Ide.SearchPath + ";" + Dist() + "Libs\\" +
                                                         VersionFolder(R.Version) + ";" + Dist() +
                                                         "Resources");
        const std::string Value = Ide.BplOutputDir + KeptPackage + S + "Dsgn.bpl";
        EXPECT_NE(RegQuery(IdeBaseKey(R.Version) + "Known Packages")
                      .find(Value + "    REG_SZ    " + GetPackageDescription(Value)),
                  std::string::npos);

        for (const std::string& Name : Bpls)
            fs::remove(fs::u8path(Ide.BplOutputDir + Name));
        const TRun Repaired = Silent(std::string("-repair -ide ") + R.ShortName);
        EXPECT_EQ(Repaired.ExitStatus, 0) << Repaired.Output;
        EXPECT_EQ(FilesIn(Ide.BplOutputDir), Bpls) << "rebuilt";

        const TRun Uninstalled = Silent(std::string("-uninst -ide ") + R.ShortName);
        EXPECT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
        EXPECT_TRUE(FilesIn(Ide.BplOutputDir).empty());
        EXPECT_TRUE(FilesIn(Ide.DcpOutputDir).empty());
        EXPECT_EQ(Exported(R.Version, "after"), RegistryBefore);
    }

    RunProgram("reg delete \"HKCU\\Software\\Embarcadero\\BDS\\37.0\\Environment Variables\" /f");
    std::string Documents;
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS, Documents));
    EXPECT_EQ(DetectedIde(370).BplOutputDir, Documents + "\\Embarcadero\\Studio\\37.0\\Bpl\\");
}

// XE2 with its 64-bit compiler, XE5 without it and 12 Athens with the 64-bit IDE on one demo, each in
// turn: a silent install builds the core package and one other for every platform the IDE has, the
// 64-bit packages as 64-bit images in their own folders and registered under their own keys; -list
// and the result file tell each platform; a repair rebuilds them; the uninstall gives the release's
// keys back byte for byte.
class Win64UnderWine : public LatestWizardRun {
protected:
    Win64UnderWine() {
        FIdes = "160,190,290";
        FDemoOptions = " --win64 160 --ide64 290";
    }
    static bool KeyExists(const std::string& Key) {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(Key);
    }
    static std::set<std::string> FilesThere(const std::string& Folder) {
        return fs::exists(fs::u8path(Folder)) ? FilesIn(Folder) : std::set<std::string>{};
    }
};

TEST_F(Win64UnderWine, EachPlatformIsInstalledRepairedAndUninstalled) {
    const struct {
        int Version;
        const char* ShortName;
        bool Win64;    // the 64-bit compiler is installed
        bool Design64; // and the 64-bit IDE
    } Releases[] = {{160, "XE2", true, false}, {190, "XE5", false, false}, {290, "12", true, true}};
    for (const auto& R : Releases) {
        SCOPED_TRACE(R.ShortName);
        const TDelphiCompiler Ide = DetectedIde(R.Version);
        ASSERT_EQ(Ide.Win64.Installed, R.Win64);
        ASSERT_EQ(Ide.Win64.IdeInstalled, R.Design64);
        const std::string RegistryBefore = Exported(R.Version, "before");
        const std::string Known64 = IdeBaseKey(R.Version) + "Known Packages x64";
        const std::string S = PackageSuffix(R.Version);

        const std::string Result = FWork + "\\result.json";
        const TRun Run =
            Silent("-packages OrvApp -ide " + std::string(R.ShortName) + " -result " + QuoteArgument(Result));
        ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
        EXPECT_EQ(Run.Output.find("for Win64 compiler") != std::string::npos, R.Win64) << Run.Output;
        std::set<std::string> Bpls64;
        if (R.Win64)
            Bpls64 = {"OrvCore" + S + "R.bpl", KeptPackage + S + "R.bpl"};
        if (R.Design64)
            Bpls64.insert(KeptPackage + S + "Dsgn.bpl");
        EXPECT_EQ(FilesThere(Ide.Win64.BplOutputDir), Bpls64);
        for (const std::string& Bpl : Bpls64)
            EXPECT_TRUE(TPeImage::LoadFromFile(Ide.Win64.BplOutputDir + Bpl).Is64Bit()) << Bpl;
        const std::string Units64 = Dist() + "Libs\\" + VersionFolder(R.Version) + "\\Win64";
        const std::string Search64 = RegQuery(Ide.Win64.LibraryKey, "/v \"Search Path\"");
        EXPECT_EQ(Search64.find(";" + Units64 + ";" + Dist() + "Resources") != std::string::npos, R.Win64)
            << Search64;
        EXPECT_EQ(KeyExists(Ide.Win64.LibraryKey), R.Win64) << "nothing under Library\\Win64 without dcc64";
        const std::string Design64 = Ide.Win64.BplOutputDir + KeptPackage + S + "Dsgn.bpl";
        EXPECT_EQ(RegQuery(Known64).find(Design64 + "    REG_SZ    ") != std::string::npos, R.Design64);
        const nlohmann::json Summary = nlohmann::json::parse(ReadWhole(Result), nullptr, false);
        ASSERT_FALSE(Summary.is_discarded());
        for (const nlohmann::json& Package : Summary["packages"]) {
            EXPECT_EQ(Package["platforms"]["Win32"]["state"], "built") << Package.dump();
            EXPECT_EQ(Package["platforms"].contains("Win64"), R.Win64) << Package.dump();
        }
        const TRun Listed = RunProgram(QuoteArgument(Dist() + "ORVLInstaller.exe") + " -list", Dist());
        const std::size_t Line = Listed.Output.find(Ide.Name + "\t" + std::to_string(R.Version) + "\t");
        ASSERT_NE(Line, std::string::npos) << Listed.Output;
        std::string Listing = Listed.Output.substr(Line, Listed.Output.find('\n', Line) - Line);
        if (!Listing.empty() && Listing.back() == '\r')
            Listing.pop_back();
        EXPECT_EQ(Listing, Ide.Name + "\t" + std::to_string(R.Version) + "\t" + Ide.RootDir +
                               "\tregistered\tWin32 registered" + (R.Win64 ? ", Win64 registered" : ""));

        for (const std::string& Bpl : Bpls64)
            fs::remove(fs::u8path(Ide.Win64.BplOutputDir + Bpl));
        const TRun Repaired = Silent(std::string("-repair -ide ") + R.ShortName);
        EXPECT_EQ(Repaired.ExitStatus, 0) << Repaired.Output;
        EXPECT_EQ(FilesThere(Ide.Win64.BplOutputDir), Bpls64) << "rebuilt";

        const TRun Uninstalled = Silent(std::string("-uninst -ide ") + R.ShortName);
        EXPECT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
        EXPECT_TRUE(FilesThere(Ide.Win64.BplOutputDir).empty());
        EXPECT_TRUE(FilesThere(Ide.Win64.DcpOutputDir).empty());
        EXPECT_FALSE(fs::exists(fs::u8path(Units64)));
        EXPECT_EQ(Exported(R.Version, "after"), RegistryBefore);
    }
}

// XE2's 64-bit compiler without its run-time package: the install fails on the core package's 64-bit
// build, says so with its platform, and leaves the release's keys as they were.
TEST_F(Win64UnderWine, AFailing64BitBuildLeavesTheRegistryAsItWas) {
    const TDelphiCompiler Ide = DetectedIde(160);
    fs::remove(fs::u8path(Ide.RootDir + "\\Lib\\Win64\\Release\\rtl.dcp"));
    const std::string RegistryBefore = Exported(160, "before");
    const std::string Result = FWork + "\\result.json";
    const TRun Run = Silent("-packages OrvApp -ide XE2 -result " + QuoteArgument(Result));
    EXPECT_EQ(Run.ExitStatus, 1) << Run.Output;
    EXPECT_NE(Run.Output.find("E2202 Required package 'rtl' not found"), std::string::npos) << Run.Output;
    const nlohmann::json Summary = nlohmann::json::parse(ReadWhole(Result), nullptr, false);
    ASSERT_FALSE(Summary.is_discarded());
    EXPECT_EQ(Summary["failure"]["packageFile"], "OrvCoreD16R.dpk");
    EXPECT_EQ(Summary["failure"]["platform"], "Win64");
    EXPECT_EQ(Exported(160, "after"), RegistryBefore);
}

// Without the IDE's own BDSCOMMONDIR the packages go below the system's all-users documents.
TEST_F(WizardUnderWine, WithoutItsVariableANewerIdeUsesTheAllUsersDocuments) {
    ASSERT_NO_FATAL_FAILURE(MakeDemoInRegistry(Demo() + "2", "", "160"));
    RunProgram("reg delete \"HKCU\\Software\\Embarcadero\\BDS\\9.0\\Environment Variables\" /f");
    std::string Common;
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS, Common));
    const TDelphiCompiler Ide = DetectedIde(160);
    EXPECT_EQ(Ide.BplOutputDir, Common + "\\RAD Studio\\9.0\\Bpl\\");
    EXPECT_EQ(Ide.DcpOutputDir, Common + "\\RAD Studio\\9.0\\Dcp\\");
    RemoveNewerDemoKeys();
}

// HKEY_CURRENT_USER as the system's registry editor exports it.
std::string ExportCurrentUser(const std::string& File) {
    const TRun Exported = RunProgram("regedit /e " + QuoteArgument(File) + " HKEY_CURRENT_USER");
    EXPECT_EQ(Exported.ExitStatus, 0) << Exported.Output;
    return ReadWhole(File);
}

// The journal of the registry changes in the user's application-data folder.
std::string JournalFile() {
    const char* AppData = std::getenv("APPDATA");
    return std::string(AppData ? AppData : "") + "\\Orvalis Installer\\RegistryJournal.txt";
}

// A fault of the tests at one change of the registration: "fail:N" makes the system refuse it, "kill:N"
// ends the program there as a kill would.
class TRegistryFault {
public:
    explicit TRegistryFault(const std::string& Setting) {
        SetProcessVariable("ORVL_TEST_REGISTRY_FAULT", Setting.c_str());
    }
    ~TRegistryFault() { SetProcessVariable("ORVL_TEST_REGISTRY_FAULT", nullptr); }
};

class RegistryJournalUnderWine : public WizardUnderWine {
protected:
    // Delphi 7 with the core and one design-time package: the registration writes "Search Path" and
    // one known package, in that order.
    std::vector<std::string> InstallScript() const {
        return FirstPackageOnly({Next, Next, "click TargetButton2", Next},
                                {Next, Next, "dump " + Step("ran.txt"), Next, "dump " + Step("end.txt")});
    }
};

TEST_F(RegistryJournalUnderWine, ARegistrationFailingMidwayLeavesTheCurrentUsersKeysAsTheyWere) {
    const std::string Before = ExportCurrentUser(FWork + "\\before.reg");
    TRun Run;
    {
        TRegistryFault Fault("fail:2"); // after "Search Path" is written
        Run = RunWizard("", InstallScript());
    }
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_NE(Run.Output.find("message box: The registry refused change 2"), std::string::npos) << Run.Output;
    // The dump's reader drops the backslash of the line break.
    const std::string Caption = DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption");
    EXPECT_EQ(Caption.rfind("Erreur lors de l'installation. Veuillez renouveler l'opération.", 0), 0u)
        << Caption;
    EXPECT_NE(Caption.find("The registry refused change 2 (test fault)"), std::string::npos) << Caption;
    EXPECT_NE(StepDump("ran.txt").find("Nothing was registered, the registry is as it was"),
              std::string::npos);
    EXPECT_EQ(ExportCurrentUser(FWork + "\\after.reg"), Before);
    EXPECT_FALSE(FileExists(JournalFile()));
}

TEST_F(RegistryJournalUnderWine, AKilledRegistrationIsUndoneAtTheNextStart) {
    const std::string Before = ExportCurrentUser(FWork + "\\before.reg");
    TRun Killed;
    {
        TRegistryFault Fault("kill:2");
        Killed = RunWizard("", InstallScript());
    }
    EXPECT_EQ(Killed.ExitStatus, 137) << Killed.Output;
    ASSERT_TRUE(FileExists(JournalFile()));
    EXPECT_NE(RegQuery(DetectedIde(70).LibraryKey, "/v \"Search Path\"").find(Dist() + "Resources"),
              std::string::npos)
        << "the killed run had written the search path";

    const TRun Next = RunWizard("", {"dump " + Step("started.txt")});
    EXPECT_EQ(Next.ExitStatus, 0) << Next.Output;
    EXPECT_NE(
        Next.Output.find("message box: Une opération interrompue a été annulée : le registre de Delphi 7 "
                         "a été rétabli."),
        std::string::npos)
        << Next.Output;
    EXPECT_NE(StepDump("started.txt").find("Restored the former data of 'Search Path'"), std::string::npos);
    EXPECT_FALSE(FileExists(JournalFile()));
    EXPECT_EQ(ExportCurrentUser(FWork + "\\after.reg"), Before);
}

TEST_F(RegistryJournalUnderWine, AnExpandableSearchPathStaysExpandableThroughInstallAndUninstall) {
    const TDelphiCompiler Ide = DetectedIde(70);
    const TRun Set =
        RunProgram("reg add " + QuoteArgument("HKCU\\" + Ide.LibraryKey) +
                   " /v \"Search Path\" /t REG_EXPAND_SZ /d " + QuoteArgument(Ide.SearchPath) + " /f");
    ASSERT_EQ(Set.ExitStatus, 0) << Set.Output;
    const std::string Before = ExportCurrentUser(FWork + "\\before.reg");

    const TRun Installed = RunWizard("", InstallScript());
    ASSERT_EQ(Installed.ExitStatus, 0) << Installed.Output;
    const std::string Search = RegQuery(Ide.LibraryKey, "/v \"Search Path\"");
    EXPECT_NE(Search.find("REG_EXPAND_SZ"), std::string::npos) << Search;
    EXPECT_NE(Search.find(Dist() + "Resources"), std::string::npos) << Search;

    const TRun Uninstalled = RunWizard(" -uninst", {Next, Next, Next});
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    EXPECT_NE(RegQuery(Ide.LibraryKey, "/v \"Search Path\"").find("REG_EXPAND_SZ"), std::string::npos);
    EXPECT_EQ(ExportCurrentUser(FWork + "\\after.reg"), Before);
}

// A compiler that ends with status 1 and writes nothing builds nothing: the package fails, the dialog
// says why, nothing is registered, and the end page shows the failure.
TEST_F(WizardUnderWine, ACompilerThatFailsWithoutAWordFailsTheInstall) {
    const TDelphiCompiler Ide = DetectedIde(70);
    ASSERT_TRUE(DeleteFile(Ide.CompilerPath));
    std::error_code Error;
    fs::copy_file(fs::u8path(WindowsPath(SILENT_FAILURE_PROGRAM)), fs::u8path(Ide.CompilerPath), Error);
    ASSERT_FALSE(Error) << Error.message();
    const std::string RegistryBefore = RegQuery(BorlandKey);

    std::vector<std::string> Script =
        FirstPackageOnly({Next, Next, Next}, {Next, Next, "dump " + Step("dialog.txt"), "click BtnOk",
                                              "dump " + Step("ran.txt"), Next, "dump " + Step("end.txt")});
    const TRun Run = RunWizard("", Script);
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;

    const std::string Dialog = StepDump("dialog.txt");
    EXPECT_EQ(DumpValue(Dialog, "CompileForm.LblErrorReason", "caption"), "DCC32 ended with status 1")
        << Dialog;
    const std::string Ran = StepDump("ran.txt");
    EXPECT_NE(Ran.find("color=FF0000 style=regular \"DCC32 ended with status 1\""), std::string::npos) << Ran;
    EXPECT_EQ(DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
    EXPECT_EQ(RegQuery(BorlandKey), RegistryBefore);
}

// A read-only unit the system will not delete makes the uninstall fail: the end page says so, the log
// counts the file, and the file is still there.
TEST_F(WizardUnderWine, AnUninstallBesideAReadOnlyFileEndsOnTheErrorText) {
    const std::string Unit = Dist() + "Libs\\D7\\Stuck.dcu";
    ASSERT_TRUE(ForceDirectories(Dist() + "Libs\\D7"));
    WriteTextFile(Unit, {"unit"});
    // Without its write bits the runtime marks the file read-only, which the system refuses to delete.
    fs::permissions(fs::u8path(Unit),
                    fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove);

    const TRun Uninstalled = RunWizard(
        " -uninst", {Next, Next, "dump " + Step("uninstalled.txt"), Next, "dump " + Step("end.txt")});
    fs::permissions(fs::u8path(Unit), fs::perms::owner_write, fs::perm_options::add);
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    const std::string Ran = StepDump("uninstalled.txt");
    EXPECT_NE(Ran.find("\"Could not delete File: Stuck.dcu ("), std::string::npos) << Ran;
    EXPECT_NE(Ran.find("\"1 file could not be deleted: the uninstall is incomplete\""), std::string::npos)
        << Ran;
    EXPECT_EQ(DumpValue(StepDump("end.txt"), "MainForm.MessageLabel", "caption"),
              "Erreur lors de la désinstallation. Veuillez renouveler l'opération.");
    EXPECT_TRUE(FileExists(Unit));
}

} // namespace
