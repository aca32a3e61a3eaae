// The Windows program's command line under Wine: a windowed program without a console of its own that
// still ends with its exit status, prints to the handles it was given and writes its log and result
// files; a silent install that leaves the system's registry as the wizard's does, a failing package, the
// refusals, -list and the uninstall.

#include "ide/DelphiCompilersUtils.h"
#include "platform/os/Files.h"

#include "UnderWine.h"
#include "WineDemo.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

const std::string Next = "click NextButton";
const char* const BorlandKey = "HKCU\\Software\\Borland";

std::string ReadWhole(const std::string& Path) {
    std::ifstream In(fs::u8path(Path), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

std::string RegQueryAll() {
    return RunProgram(std::string("reg query ") + BorlandKey + " /s").Output;
}

std::size_t Count(const std::string& Text, const std::string& Part) {
    std::size_t N = 0;
    for (std::size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + 1))
        ++N;
    return N;
}

class SilentUnderWine : public ::testing::Test {
protected:
    void SetUp() override {
        if (!RunningUnderWine())
            GTEST_SKIP() << "imports into HKEY_CURRENT_USER: run only in a throw-away Wine prefix";
        FWork =
            (fs::temp_directory_path() / ("orvl-silent-" + std::to_string(std::random_device()()))).string();
        fs::create_directories(fs::u8path(FWork));
        ASSERT_NO_FATAL_FAILURE(MakeDemo());
    }
    void TearDown() override {
        if (FWork.empty())
            return;
        RemoveDemoKeys();
        std::error_code Ignored;
        fs::remove_all(fs::u8path(FWork), Ignored);
    }
    void MakeDemo(const std::string& Options = "") {
        MakeDemoInRegistry(Demo(), " --installer " + QuoteArgument(WindowsPath(ORVL_INSTALLER)) + Options);
    }

    std::string Demo() const { return FWork + "\\demo"; }
    std::string Dist() const { return Demo() + "\\ORVL\\"; }
    std::string Work(const std::string& Name) const { return FWork + "\\" + Name; }

    TRun Installer(const std::string& Arguments) {
        return RunProgram(QuoteArgument(Dist() + "ORVLInstaller.exe") + " " + Arguments, Dist());
    }

    std::string FWork;
};

TEST_F(SilentUnderWine, InstallsAsTheWizardDoesListsAndUninstalls) {
    // The wizard's install of the core package and OrvApp into Delphi 7, the button checked at start.
    auto Row = [](int Index) { return "click PackageView 31 " + std::to_string(13 + Index * 17); };
    std::vector<std::string> Script = {Next, Next, Next};
    for (int Index = 1; Index <= 16; ++Index)
        Script.push_back(Row(Index));
    Script.insert(Script.end(), {"key Down", "key Down", Row(15), Row(16), Next, Next});
    {
        std::ofstream Out(fs::u8path(Work("script.txt")), std::ios::binary);
        for (const std::string& Line : Script)
            Out << Line << "\n";
    }
    SetProcessVariable("ORVL_SCRIPT", Work("script.txt").c_str());
    const TRun Wizard = Installer("");
    SetProcessVariable("ORVL_SCRIPT", nullptr);
    ASSERT_EQ(Wizard.ExitStatus, 0) << Wizard.Output;
    const std::string ByWizard = RegQueryAll();

    ASSERT_NO_FATAL_FAILURE(MakeDemo());
    const std::string Before = RegQueryAll();
    ASSERT_NE(Before, ByWizard);
    const TRun Listed = Installer("-list");
    EXPECT_EQ(Listed.ExitStatus, 0) << Listed.Output;
    EXPECT_NE(Listed.Output.find("Delphi 7\t70\t"), std::string::npos) << Listed.Output;
    EXPECT_EQ(Count(Listed.Output, "\tnot registered"), 2u) << Listed.Output;

    const std::string Result = Work("result.json");
    const TRun Run = Installer("-silent -packages OrvApp -ide \"delphi 7\" -result " + QuoteArgument(Result));
    ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_EQ(RegQueryAll(), ByWizard);
    EXPECT_NE(Run.Output.find("BRCC32> Compiling OrvCoreD7R.RC..."), std::string::npos) << Run.Output;
    EXPECT_EQ(Count(Run.Output, "to 'Known Packages' Registry Entry..."), 1u) << Run.Output;

    const json Summary = json::parse(ReadWhole(Result), nullptr, false);
    ASSERT_FALSE(Summary.is_discarded()) << ReadWhole(Result);
    EXPECT_EQ(Summary["success"], true);
    EXPECT_EQ(Summary["exitStatus"], 0);
    EXPECT_EQ(Summary["ide"], (json{{"name", "Delphi 7"}, {"code", 70}}));
    ASSERT_EQ(Summary["packages"].size(), 2u);
    EXPECT_EQ(Summary["packages"][1]["name"], "OrvApp");
    EXPECT_EQ(Summary["packages"][1]["state"], "built");
    EXPECT_TRUE(Summary["failure"].is_null());
    // The log in the user's local application data, named after the run.
    const std::string LogFile = Summary["log"];
    EXPECT_NE(LogFile.find("\\Orvalis Installer\\Logs\\"), std::string::npos) << LogFile;
    EXPECT_NE(LogFile.find("_install.log"), std::string::npos) << LogFile;
    const std::string Log = ReadWhole(LogFile);
    EXPECT_NE(Log.find("[ide] chosen: Delphi 7 (code 70, folder D7)"), std::string::npos);
    EXPECT_EQ(Count(Log, "[exit] status 0 after "), 6u) << "3 package files, 2 tools each";
    EXPECT_EQ(Count(Log, "[registry] set HKCU\\Software\\Borland\\Delphi\\7.0\\"), 2u);
    EXPECT_NE(Log.find("[outcome] install succeeded"), std::string::npos);
    EXPECT_NE(Run.Output.find("Log file: " + LogFile), std::string::npos);

    const TRun Relisted = Installer("-list");
    EXPECT_EQ(Count(Relisted.Output, "\tregistered"), 1u) << Relisted.Output;

    const TRun Uninstalled = Installer("-silent -uninst -ide D7");
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    EXPECT_EQ(RegQueryAll(), Before);
}

TEST_F(SilentUnderWine, AFailingPackageEndsWithStatus1AndIsNamed) {
    const std::string Unit = Dist() + "Source\\OrvConsts.pas";
    std::vector<std::string> Lines = ReadTextLines(Unit);
    Lines.insert(Lines.begin() + 1, "{ide-sim: error}");
    WriteTextFile(Unit, Lines);
    const std::string Before = RegQueryAll();
    const std::string Result = Work("failed.json");
    const std::string LogFile = Work("failed.log");
    const TRun Run = Installer("-silent -ide D2007 -packages OrvApp -log " + QuoteArgument(LogFile) +
                               " -result " + QuoteArgument(Result));
    EXPECT_EQ(Run.ExitStatus, 1) << Run.Output;
    EXPECT_EQ(RegQueryAll(), Before);
    const json Summary = json::parse(ReadWhole(Result), nullptr, false);
    ASSERT_FALSE(Summary.is_discarded()) << ReadWhole(Result);
    EXPECT_EQ(Summary["failure"]["packageFile"], "OrvCoreD11R.dpk");
    const std::string ErrorLine = Summary["failure"]["firstErrorLine"];
    EXPECT_NE(ErrorLine.find("Error: "), std::string::npos) << ErrorLine;
    EXPECT_EQ(Summary["packages"][0]["state"], "failed");
    EXPECT_EQ(Summary["packages"][1]["state"], "skipped");
    const std::string Log = ReadWhole(LogFile);
    EXPECT_NE(Log.find("[outcome] install failed: OrvCoreD11R.dpk: " + ErrorLine), std::string::npos) << Log;
}

TEST_F(SilentUnderWine, RefusalsEndWithTheirStatus) {
    const std::string Before = RegQueryAll();
    const struct {
        const char* Arguments;
        int Status;
    } Cases[] = {
        {"-silent -ide D7 -packages OrvNoSuch", 2},
        {"-silent -ide \"Delphi 2005\"", 4},
        {"-silent", 2}, // two IDEs detected
        {"-silent -ide D7 -ide D7", 2},
    };
    for (const auto& Case : Cases) {
        const TRun Run = Installer(Case.Arguments);
        EXPECT_EQ(Run.ExitStatus, Case.Status) << Case.Arguments << "\n" << Run.Output;
    }
    {
        // The IDE's main window, made by this process: the installer finds it as any other program's.
        TFakeIdeWindow Ide("TAppBuilder");
        ASSERT_TRUE(Ide.Created());
        const TRun Run = Installer("-silent -ide D7");
        EXPECT_EQ(Run.ExitStatus, 3) << Run.Output;
        EXPECT_NE(Run.Output.find("Delphi is running"), std::string::npos) << Run.Output;
    }
    EXPECT_EQ(RegQueryAll(), Before);
    const TRun Help = Installer("-?");
    EXPECT_EQ(Help.ExitStatus, 0);
    EXPECT_EQ(Help.Output.rfind("Usage:", 0), 0u) << Help.Output;
}

// ORVLInstaller.com beside the windowed program: cmd takes it for "ORVLInstaller", waits for it, shows
// what the installer prints and gets its real exit status.
TEST_F(SilentUnderWine, TheConsoleProgramRelaysOutputAndStatus) {
    fs::copy_file(fs::u8path(WindowsPath(ORVL_INSTALLER_COM)), fs::u8path(Dist() + "ORVLInstaller.com"),
                  fs::copy_options::overwrite_existing);
    const std::string Before = RegQueryAll();
    const struct {
        const char* Arguments;
        int Status;
        const char* Says;
    } Cases[] = {
        {"-silent -ide NoSuch", 4, "no detected IDE is named \"NoSuch\""},
        {"/SILENT -bogus", 2, "Usage:"},
        {"-ide D7 /silent -packages OrvApp", 0, "to 'Known Packages' Registry Entry..."},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Arguments);
        const TRun Run = RunProgram(std::string("cmd /c \"ORVLInstaller ") + Case.Arguments +
                                        " & echo status=%ERRORLEVEL%\"",
                                    Dist());
        // echo leaves the status as it was: cmd ends with the installer's.
        EXPECT_EQ(Run.ExitStatus, Case.Status) << Run.Output;
        EXPECT_NE(Run.Output.find(Case.Says), std::string::npos) << Run.Output;
        EXPECT_NE(Run.Output.find("status=" + std::to_string(Case.Status) + "\r\n"), std::string::npos)
            << Run.Output;
    }
    EXPECT_NE(RegQueryAll(), Before);
    // The console program's own status is the installer's, for a caller that starts it directly.
    EXPECT_EQ(
        RunProgram(QuoteArgument(Dist() + "ORVLInstaller.com") + " -silent -ide NoSuch", Dist()).ExitStatus,
        4);
}

// Another copy of the library registered with Delphi 2007 and its package folder off the IDE's PATH:
// the install stops with status 7 until told to replace the copy, then removes its registration (not its
// files) and puts the folder on the IDE's "Environment Variables" PATH, which the uninstall takes out.
TEST_F(SilentUnderWine, AnotherCopyAndAPackageFolderOffThePathUnderWine) {
    RunProgram("reg delete HKCU\\Software\\Orvalis /f");
    ASSERT_NO_FATAL_FAILURE(MakeDemo(" --other-copy 110 --bpl-off-path 110"));
    const std::string Other = Demo() + "\\OtherCopy\\Bpl\\OrvAppD11Dsgn.bpl";
    const std::string Known = "HKCU\\Software\\Borland\\BDS\\5.0\\Known Packages";
    const std::string Environment = "HKCU\\Software\\Borland\\BDS\\5.0\\Environment Variables";
    ASSERT_NE(RunProgram("reg query " + QuoteArgument(Known)).Output.find(Other), std::string::npos);
    // An earlier demo's PATH may outlive the removal of the demo keys: this one has none.
    RunProgram("reg delete " + QuoteArgument(Environment) + " /f");
    const std::string Before = RegQueryAll();

    const TRun Stopped = Installer("-silent -ide D2007 -packages OrvApp");
    EXPECT_EQ(Stopped.ExitStatus, 7) << Stopped.Output;
    EXPECT_NE(Stopped.Output.find("-replace-other-copies"), std::string::npos) << Stopped.Output;
    EXPECT_EQ(RegQueryAll(), Before);

    const TRun Run = Installer("-silent -ide D2007 -packages OrvApp -replace-other-copies");
    ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_EQ(RunProgram("reg query " + QuoteArgument(Known)).Output.find(Other), std::string::npos);
    EXPECT_TRUE(FileExists(Other));
    const TDelphiCompiler Ide = DetectedIde(110);
    const std::string Bpl = ExcludeTrailingPathDelimiter(Ide.BplOutputDir);
    const std::string Path = RunProgram("reg query " + QuoteArgument(Environment) + " /v PATH").Output;
    EXPECT_NE(Path.find(Bpl + ";$(PATH)"), std::string::npos) << Path;

    const TRun Uninstalled = Installer("-silent -uninst -ide D2007");
    ASSERT_EQ(Uninstalled.ExitStatus, 0) << Uninstalled.Output;
    EXPECT_EQ(RunProgram("reg query " + QuoteArgument(Environment) + " /v PATH").Output.find(Bpl),
              std::string::npos);
    EXPECT_EQ(RunProgram("reg query " + QuoteArgument(Known)).Output.find(Other), std::string::npos);
    EXPECT_TRUE(FileExists(Other));
    RunProgram("reg delete HKCU\\Software\\Orvalis /f");
}

} // namespace
