// The install and uninstall drivers end to end: make-demo lays out a sandbox whose IDEs hold the tool
// stand-ins, the host window runs the drivers under a script, and the tests read what the run left:
// the window's dump, the files and the registry file.
#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/InstallerUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"
#include "tests/platform/os/ProcessTestSupport.h"
#include "tests/tools/ToolTestSupport.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

namespace {

// Starts the install host as a separate process and judges it by its dump, its output, the files
// and the registry file. MakeDemo fills the fixture's temporary folder, RunHost passes the script
// and settings through the environment and parses the closing dump, and Ide, SearchPath and
// KnownPackages read the sandbox's registry inside the test process. MakeDemo has to come before
// the others, and Ide keeps the compilers it found first, so later registry edits do not show in
// them. Two parameterised suites take an install and its uninstall through several releases; other
// tests provoke a stop and check that the registry stayed as it was.
const std::string HostProgram = INSTALL_HOST_PROGRAM;
const std::string MakeDemoProgram = MAKE_DEMO_PROGRAM;

struct TLogLine {
    std::string Color;
    std::string Style;
    std::string Text;
};

// What a run left in its dump: the keys of each named control and the process log's lines.
struct TDump {
    // Filled by assignment, so a control that appears twice in a dump keeps its later line.
    std::map<std::string, std::string> Lines; // "MainForm.InstallProgress" -> "key=value ..."
    std::vector<TLogLine> Log;

    // Something missing comes back as a text such as "<no caption>" instead of ending the test, so
    // the failed comparison shows what was not found.
    std::string Key(const std::string& Control, const std::string& Key) const {
        const auto It = Lines.find(Control);
        if (It == Lines.end())
            return "<no " + Control + ">";
        // The value is either a quoted text, in which a backslash protects the next character, or
        // a run of non-blanks. From caption="Linking:" max=5 the key caption takes the first form
        // and max the second.
        const std::regex Pattern(Key + "=(\"([^\"\\\\]|\\\\.)*\"|\\S+)");
        std::smatch Match;
        if (!std::regex_search(It->second, Match, Pattern))
            return "<no " + Key + ">";
        std::string Value = Match[1];
        // Only the outer quotes are removed; escapes inside stay as they were dumped. The size
        // test leaves a lone quote, which the non-blank form can match, as it is.
        return Value.size() >= 2 && Value[0] == '"' ? Value.substr(1, Value.size() - 2) : Value;
    }
    bool Logged(const std::string& Text) const {
        return std::any_of(Log.begin(), Log.end(), [&](const TLogLine& L) { return L.Text == Text; });
    }
    // Colour and style have to match on one and the same line; a red line and a separate regular
    // line do not count.
    bool LoggedWith(const std::string& Color, const std::string& Style) const {
        return std::any_of(Log.begin(), Log.end(),
                           [&](const TLogLine& L) { return L.Color == Color && L.Style == Style; });
    }
};

// Log lines go into Log in their order in the file. Other lines are split at their first blank
// into control and keys, and a line without a blank is dropped.
TDump ReadDump(const std::string& Path) {
    TDump Dump;
    // The raw string needs its x delimiter because the pattern itself contains a closing bracket
    // followed by a quote, which would end a plain one.
    const std::regex LogLine(R"x(^MainForm\.ProcessLog\[\d+\] color=(\w+) style=(\w+) "(.*)"$)x");
    for (const std::string& Line : SplitLines(GetFile(Path))) {
        std::smatch Match;
        if (std::regex_match(Line, Match, LogLine)) {
            std::string Text = Match[3];
            Text = std::regex_replace(Text, std::regex(R"(\\t)"), "\t");
            Text = std::regex_replace(Text, std::regex(R"(\\\\)"), "\\");
            Dump.Log.push_back({Match[1], Match[2], Text});
            continue;
        }
        const std::size_t Blank = Line.find(' ');
        if (Blank != std::string::npos)
            Dump.Lines[Line.substr(0, Blank)] = Line.substr(Blank + 1);
    }
    return Dump;
}

// GoogleTest creates a new fixture object for each test, so the temporary folder, the last run and
// the cached compilers do not carry over from one test to the next.
class InstallEndToEnd : public ::testing::Test {
protected:
    std::string Sandbox() const { return Temp / "sandbox"; }
    // The closing slash is relied on: tests append names directly, and the expected search path
    // holds this text followed by "Resources".
    std::string Dist() const { return Sandbox() + "/ORVL/"; }
    std::string RegistryFile() const { return Sandbox() + "/HKCU.reg"; }

    // Extra is put on the command line unquoted, so it can hold several arguments, as "--error-in
    // OrvCore" does. The ASSERT leaves only this helper; the calling test goes on after it.
    void MakeDemo(const std::string& Extra = "", const std::string& Ides = "70,110") {
        const TToolRunOutput Run =
            RunTool("\"" + MakeDemoProgram + "\" \"" + Sandbox() + "\" --ides " + Ides + " " + Extra, "");
        ASSERT_EQ(Run.ExitStatus, 0) << Run.Output;
    }

    // Runs the host with the script; returns its dump (taken last) and keeps its standard output.
    TDump RunHost(const std::string& Target, std::vector<std::string> Script,
                  const std::vector<std::pair<const char*, std::string>>& Settings = {}) {
        Script.push_back("dump " + (Temp / "dump.txt"));
        std::string Text;
        for (const std::string& Line : Script)
            Text += Line + "\n";
        PutFile(Temp / "script.txt", Text);
        // The host inherits these variables when it is started, so the overrides must live until
        // RunTool has returned.
        TScopedEnv Backend("ORVL_BACKEND", "headless");
        TScopedEnv ScriptFile("ORVL_SCRIPT", (Temp / "script.txt").c_str());
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TScopedEnv Chosen("ORVL_HOST_TARGET", Target.c_str());
        // Holding the overrides by pointer keeps each object in place when the vector grows; only
        // the pointers move.
        std::vector<std::unique_ptr<TScopedEnv>> Extra;
        for (const auto& [Name, Value] : Settings)
            Extra.push_back(std::make_unique<TScopedEnv>(Name, Value.c_str()));
        LastRun = RunTool("\"" + HostProgram + "\" \"" + Dist() + "\"", "");
        // A non-fatal check, so that the dump is still read and returned to the test after a bad
        // exit status.
        EXPECT_EQ(LastRun.ExitStatus, 0) << LastRun.Output;
        return ReadDump(Temp / "dump.txt");
    }

    // The list is built on the first call and kept. The returned reference points into it, so it
    // is valid until Compilers is reset or the test ends. An unknown version throws, which
    // GoogleTest reports as a failure of the test.
    const TDelphiCompiler& Ide(int Version) {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        if (!Compilers)
            Compilers = std::make_unique<TDelphiCompilers>();
        for (int I = 0; I < Compilers->Count(); ++I)
            if (Compilers->Items(I)->Version == Version)
                return *Compilers->Items(I);
        throw std::runtime_error("IDE not in the demo");
    }

    std::string SearchPath(const TDelphiCompiler& Target) {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        // The marker keeps a missing library key apart from a key whose search path is empty.
        if (!Reg.OpenKeyReadOnly(Target.LibraryKey))
            return "<no key>";
        return Reg.ReadString("Search Path");
    }
    // The Known Packages values of the IDE: name (a package path) and description.
    std::map<std::string, std::string> KnownPackages(const TDelphiCompiler& Target) {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        std::map<std::string, std::string> Result;
        if (!Reg.OpenKeyReadOnly(IdeBaseKey(Target.Version) + "Known Packages"))
            return Result;
        for (const std::string& Name : Reg.GetValueNames())
            Result[Name] = Reg.ReadString(Name);
        return Result;
    }

    // The names come from the catalogue, so expected step counts and file sets follow it when a
    // package is added. OrvCore is among them, which is why the loops treat it separately.
    static std::vector<std::string> Packages() {
        TStringList List;
        ReadPackageList(ComponentListLines(), List);
        return List.Lines();
    }

    TTempFolder Temp;
    TToolRunOutput LastRun;
    std::unique_ptr<TDelphiCompilers> Compilers;
};

// Name is what the host is told to select, Folder the subfolder of Libs for the units. Suffix
// stands between package and kind in file names: OrvCore, D11 and R give OrvCoreD11R.
struct TTarget {
    const char* Name;
    int Version;
    const char* Folder;
    const char* Suffix;
};

// GoogleTest finds this overload by the argument's type and uses it in its messages; otherwise it
// would print the bytes of the structure.
void PrintTo(const TTarget& Target, std::ostream* Out) {
    *Out << Target.Name;
}

class FullInstall : public InstallEndToEnd, public ::testing::WithParamInterface<TTarget> {};

// A full round trip: the search path and the Known Packages are recorded first, the install must
// extend them in the expected way, and the uninstall must bring both back to the recorded values.
TEST_P(FullInstall, BuildsEveryPackageRegistersItAndTheUninstallTakesItAllBack) {
    const TTarget& T = GetParam();
    MakeDemo();
    const TDelphiCompiler& Target = Ide(T.Version);
    const std::string SearchBefore = SearchPath(Target);
    const auto KnownBefore = KnownPackages(Target);
    const std::string Units = Dist() + "Libs\\" + T.Folder;

    TDump Dump = RunHost(T.Name, {"click NextButton"});
    ASSERT_FALSE(Dump.Log.empty()) << LastRun.Output;
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "position"), Dump.Key("MainForm.InstallProgress", "max"));
    // Each package takes five steps, so ten packages would give a maximum of 50. The run with the
    // core package alone ends at 5.
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "max"), std::to_string(5 * Packages().size()));
    EXPECT_EQ(Dump.Key("MainForm.LblInfo", "caption"), "Update registry...");
    EXPECT_EQ(LastRun.Output.find("message box"), std::string::npos) << LastRun.Output;
    EXPECT_TRUE(Dump.Logged("BRCC32> Compiling OrvCore" + std::string(T.Suffix) + "R.RC..."));
    EXPECT_FALSE(Dump.LoggedWith("FF0000", "regular")) << "no error line";

    // The two folders are appended behind the existing entries, units first and Resources second.
    // The exact comparison also catches a changed order or a doubled entry.
    EXPECT_EQ(SearchPath(Target), SearchBefore + ";" + Units + ";" + Dist() + "Resources");
    const auto Known = KnownPackages(Target);
    for (const std::string& Package : Packages()) {
        for (const char* Kind : {"R", "Dsgn"}) {
            // OrvCore has a run-time package only, so no Dsgn file is expected for it.
            if (Package == "OrvCore" && std::string(Kind) == "Dsgn")
                continue;
            const std::string Base = Package + T.Suffix + Kind;
            EXPECT_TRUE(FileExists(Target.BplOutputDir + Base + ".bpl")) << Base;
            EXPECT_TRUE(FileExists(Target.DcpOutputDir + Base + ".dcp")) << Base;
            EXPECT_TRUE(Dump.Logged(Base + ".dpk")) << Base;
        }
        if (Package != "OrvCore") {
            // The value's name is the full path of the design package. Run-time packages are not
            // looked up here.
            const std::string Value = Target.BplOutputDir + Package + T.Suffix + "Dsgn.bpl";
            // Has to be fatal, since Known.at in the next check throws when the entry is missing.
            ASSERT_EQ(Known.count(Value), 1u) << Value << " among the Known Packages";
            EXPECT_NE(Known.at(Value), "(untitled)") << "the description compiled into " << Value;
        }
    }
    std::vector<std::string> UnitFiles;
    FindFiles(Units, UnitFiles, false, ".dcu", "*.*");
    // More unit files than packages means that at least one package left more than one unit.
    EXPECT_GT(UnitFiles.size(), Packages().size());

    TDump After = RunHost(T.Name, {"click UninstallButton"});
    EXPECT_EQ(After.Key("MainForm.InstallProgress", "position"),
              After.Key("MainForm.InstallProgress", "max"));
    EXPECT_EQ(SearchPath(Target), SearchBefore);
    EXPECT_EQ(KnownPackages(Target), KnownBefore);
    for (const std::string& Package : Packages())
        EXPECT_FALSE(FileExists(Target.BplOutputDir + Package + T.Suffix + "R.bpl")) << Package;
    // Emptied so that only the hits of the second search are counted.
    UnitFiles.clear();
    FindFiles(Units, UnitFiles, false, ".dcu", "*.*");
    EXPECT_TRUE(UnitFiles.empty());
}

INSTANTIATE_TEST_SUITE_P(Ides, FullInstall,
                         ::testing::Values(TTarget{"Delphi 2007", 110, "D2007", "D11"},
                                           TTarget{"Delphi 7", 70, "D7", "D7"}),
                         [](const auto& Info) {
                             // Test names may hold only letters, digits and underscores, so
                             // "Delphi 2007" with its blank cannot serve; version 110 becomes
                             // V110.
                             return std::string("V") + std::to_string(Info.param.Version);
                         });

// Delphi 2009, XE2 and XE5 on a demo that has the three: packages into the IDE's DPL folder, symbol
// files into its DCP folder, the search path under the release's library key (the 32-bit platform's
// from XE2 on), and an uninstall that leaves the registry file as it found it, byte for byte.
class NewerIdeInstall : public InstallEndToEnd, public ::testing::WithParamInterface<TTarget> {};

// Runs the same round trip with stricter checks: the output folders must hold exactly the expected
// files, and the registry is compared as a whole file. As the demo holds three IDEs, a change to
// one that was not chosen shows up too.
TEST_P(NewerIdeInstall, BuildsIntoTheReleasesFoldersAndTheUninstallRestoresTheRegistry) {
    const TTarget& T = GetParam();
    MakeDemo("", "120,160,190");
    const TDelphiCompiler& Target = Ide(T.Version);
    // The exact file sets below depend on this. In a shared folder the packages would be listed
    // together with the symbol files.
    ASSERT_NE(Target.BplOutputDir, Target.DcpOutputDir);
    const std::string RegistryBefore = GetFile(RegistryFile());
    const std::string SearchBefore = SearchPath(Target);
    ASSERT_NE(SearchBefore, "<no key>");
    const std::string Units = Dist() + "Libs\\" + T.Folder;

    TDump Dump = RunHost(T.Name, {"click NextButton"});
    ASSERT_FALSE(Dump.Log.empty()) << LastRun.Output;
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "position"), Dump.Key("MainForm.InstallProgress", "max"));
    EXPECT_EQ(LastRun.Output.find("message box"), std::string::npos) << LastRun.Output;
    EXPECT_FALSE(Dump.LoggedWith("FF0000", "regular")) << "no error line";
    EXPECT_TRUE(Dump.LoggedWith("808080", "italic")) << "the release's banner is shown as one";

    const std::string LibraryKey = IdeLibraryKey(T.Version);
    // Version 120 uses Library directly, while 160 and 190 use Library\Win32.
    EXPECT_EQ(LibraryKey, IdeBaseKey(T.Version) + (T.Version >= 160 ? "Library\\Win32" : "Library"));
    EXPECT_EQ(SearchPath(Target), SearchBefore + ";" + Units + ";" + Dist() + "Resources");
    const auto Known = KnownPackages(Target);
    std::set<std::string> Bpls, Dcps;
    for (const std::string& Package : Packages()) {
        for (const char* Kind : {"R", "Dsgn"}) {
            if (Package == "OrvCore" && std::string(Kind) == "Dsgn")
                continue;
            Bpls.insert(Package + T.Suffix + Kind + ".bpl");
            Dcps.insert(Package + T.Suffix + Kind + ".dcp");
        }
        if (Package != "OrvCore") {
            const std::string Value = Target.BplOutputDir + Package + T.Suffix + "Dsgn.bpl";
            ASSERT_EQ(Known.count(Value), 1u) << Value << " among the Known Packages";
            // The registered text must equal the description read from the package file itself.
            // The next check then looks for "ORVL " at position 0, which rfind with a start of 0
            // tests without searching further.
            EXPECT_EQ(Known.at(Value), GetPackageDescription(Value));
            EXPECT_EQ(Known.at(Value).rfind("ORVL ", 0), 0u) << Known.at(Value);
        }
    }
    // With N packages there are N - 1 design packages, because OrvCore has none; the IDE's own
    // entry brings the total back to N.
    EXPECT_EQ(Known.size(), Packages().size()) << "the IDE's own package and one per design package";
    // ResolvePath turns the registry's Windows-style folder into one the file system calls here
    // can use. Comparing sets reports surplus files as well as missing ones.
    EXPECT_EQ(FilesBelow(ResolvePath(Target.BplOutputDir)), Bpls) << "every package, and only packages";
    EXPECT_EQ(FilesBelow(ResolvePath(Target.DcpOutputDir)), Dcps) << "every symbol file, and only those";
    std::vector<std::string> UnitFiles;
    FindFiles(Units, UnitFiles, false, ".dcu", "*.*");
    EXPECT_GT(UnitFiles.size(), Packages().size());

    TDump After = RunHost(T.Name, {"click UninstallButton"});
    EXPECT_EQ(After.Key("MainForm.InstallProgress", "position"),
              After.Key("MainForm.InstallProgress", "max"));
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore) << "byte for byte";
    EXPECT_TRUE(FilesBelow(ResolvePath(Target.BplOutputDir)).empty());
    EXPECT_TRUE(FilesBelow(ResolvePath(Target.DcpOutputDir)).empty());
    UnitFiles.clear();
    FindFiles(Units, UnitFiles, false, ".dcu", "*.*");
    EXPECT_TRUE(UnitFiles.empty());
}

INSTANTIATE_TEST_SUITE_P(Ides, NewerIdeInstall,
                         ::testing::Values(TTarget{"Delphi 2009", 120, "D2009", "D12"},
                                           TTarget{"Delphi XE2", 160, "DXE2", "D16"},
                                           TTarget{"Delphi XE5", 190, "DXE5", "D19"}),
                         [](const auto& Info) {
                             return std::string("V") + std::to_string(Info.param.Version);
                         });

// Shared by the tests whose run stops or is refused; the page's text is the same whatever the
// cause.
const char* const FailedText = "Erreur lors de l'installation. Veuillez renouveler l'opération.";

// The first dump shows the dialog while it waits, the closing one the main window after OK. Both
// are needed, because the dialog's texts are gone once it has been closed.
TEST_F(InstallEndToEnd, AnErrorInTheFirstPackageStopsTheBuildAndLeavesTheRegistryAlone) {
    MakeDemo("--error-in OrvCore");
    const std::string RegistryBefore = GetFile(RegistryFile());
    // The failed dialog waits, modal, until the script presses its OK.
    TDump Dump = RunHost("Delphi 2007", {"click NextButton", "dump " + (Temp / "failed.txt"), "click BtnOk"});
    const TDump Failed = ReadDump(Temp / "failed.txt");
    EXPECT_EQ(Failed.Key("CompileForm.LblStatus", "caption"), "Aborted.");
    EXPECT_EQ(Failed.Key("CompileForm.LblErrorReason", "caption"), "Error.");
    EXPECT_EQ(Failed.Key("CompileForm.BtnOk", "caption"), "OK");
    EXPECT_EQ(Failed.Key("CompileForm.LblProject", "caption"), "Orvalis Installer")
        << "the host's caption up to its \"(\", trimmed";
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore) << "byte for byte";
    EXPECT_TRUE(Dump.Logged("OrvCoreD11R.dpk"));
    EXPECT_FALSE(Dump.Logged("OrvVISTAD11R.dpk")) << "no later package starts";
    EXPECT_TRUE(Dump.LoggedWith("FF0000", "regular")) << "the error line shows why the build stopped";
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
    EXPECT_EQ(Dump.Lines.count("CompileForm"), 0u) << "the dialog is freed";
    // The run stopped in the first package, so the progress must not have reached its end.
    EXPECT_NE(Dump.Key("MainForm.InstallProgress", "position"), Dump.Key("MainForm.InstallProgress", "max"));
}

// BtnOk is pressed twice with different effects: during the build the setting's press cancels, and
// afterwards the script's click closes the dialog. The setting names the control before the @ and
// the text that triggers the press after it.
TEST_F(InstallEndToEnd, CancelLetsTheRunningPackageFinishAndStartsNoOther) {
    MakeDemo();
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2007", {"click NextButton", "dump " + (Temp / "failed.txt"), "click BtnOk"},
                         {{"ORVL_HOST_CLICK_AT", "BtnOk@OrvCoreD11R.dpk"}});
    const TDump Failed = ReadDump(Temp / "failed.txt");
    EXPECT_EQ(Failed.Key("CompileForm.LblStatus", "caption"), "Aborted.");
    EXPECT_EQ(Failed.Key("CompileForm.LblErrorReason", "caption"), "Aborted by user.");
    EXPECT_FALSE(FileExists(Ide(110).BplOutputDir + "OrvCoreD11R.bpl"))
        << "the package that finished belongs to a stopped run, which leaves nothing of its own";
    ASSERT_FALSE(Dump.Log.empty());
    EXPECT_EQ(Dump.Log.back().Text, "OrvCoreD11R.dpk") << "its output is no longer logged";
    EXPECT_FALSE(Dump.Logged("OrvVISTAD11R.dpk"));
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// Without its command-line tools the IDE cannot build the library: the run stops before anything is
// written, with one box that says so and what the user can do, instead of the tools' start failure.
TEST_F(InstallEndToEnd, AMissingCompilerFailsItsPackageInsteadOfPassingSilently) {
    // Ide is called before the tools are deleted, so the paths to delete come from an intact demo.
    // Target remains valid afterwards, as the list is not rebuilt.
    MakeDemo();
    const TDelphiCompiler& Target = Ide(110);
    ASSERT_TRUE(DeleteFile(Target.CompilerPath));
    ASSERT_TRUE(DeleteFile(Target.RootDir + "\\Bin\\brcc32.exe"));
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2007", {"click NextButton"});
    std::size_t Boxes = 0;
    // Each search starts one character after the last hit, so every box is counted once and a
    // second box would make the test fail.
    for (std::size_t At = LastRun.Output.find("message box: "); At != std::string::npos;
         At = LastRun.Output.find("message box: ", At + 1))
        ++Boxes;
    EXPECT_EQ(Boxes, 1u) << LastRun.Output;
    EXPECT_NE(LastRun.Output.find(
                  "message box: Les outils en ligne de commande de Delphi 2007 sont introuvables ("),
              std::string::npos)
        << LastRun.Output;
    // The message is checked in two pieces because the tool's full path stands between them.
    EXPECT_NE(LastRun.Output.find("DCC32.EXE) : cette édition de Delphi n'en a pas"), std::string::npos)
        << LastRun.Output;
    EXPECT_EQ(LastRun.Output.find("I could not execute the compiler"), std::string::npos) << LastRun.Output;
    EXPECT_FALSE(Dump.Logged("OrvCoreD11R.dpk")) << "no package is built";
    EXPECT_FALSE(std::filesystem::exists(Dist() + "Packages/D2007/OrvCoreD11R.cfg")) << "nothing is written";
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// Delphi 2005 is not among the demo's IDEs, 70 and 110, so the host has nothing selected. Both
// buttons are pressed, as install and uninstall have to refuse alike.
TEST_F(InstallEndToEnd, WithoutAChosenIdeNothingIsWrittenOrTouched) {
    MakeDemo();
    // This set holds file names only, so the registry's content is compared separately. The script
    // and the dump lie beside the sandbox and do not disturb the comparison.
    const std::set<std::string> Before = FilesBelow(Sandbox());
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2005", {"click NextButton", "click UninstallButton"});
    EXPECT_NE(LastRun.Output.find("message box: Vous devez choisir une version de Delphi..."),
              std::string::npos);
    EXPECT_TRUE(Dump.Log.empty());
    EXPECT_EQ(FilesBelow(Sandbox()), Before);
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
}

TEST_F(InstallEndToEnd, WithMakeLinesEveryLogStyleAppearsAndTheDialogLinks) {
    MakeDemo();
    TDump Dump = RunHost("Delphi 7", {"click NextButton"},
                         {{"IDE_SIM_MAKE_LINES", "1"},
                          {"ORVL_HOST_DUMP_AT", "PackagesAreUpToDate"},
                          {"ORVL_HOST_DUMP_FILE", Temp / "linking.txt"}});
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    const std::pair<const char*, const char*> Styles[] = {
        {"808080", "bold"},    // marked with the character of code 1
        {"808080", "regular"}, // tab-indented
        {"808080", "italic"},  // banners
        {"008080", "regular"}, // PackagesAreUpToDate, in teal
        {"008000", "regular"}, // hints
        {"800000", "regular"}, // warnings, in maroon
    };
    for (const auto& [Color, Style] : Styles)
        EXPECT_TRUE(Dump.LoggedWith(Color, Style)) << Color << " " << Style;
    EXPECT_TRUE(std::any_of(Dump.Log.begin(), Dump.Log.end(),
                            [](const TLogLine& L) { return L.Style == "bold" && L.Text[0] == '['; }));
    // A "Loaded" line begins with a tab but must not be shown in the grey of the other indented
    // lines. The test for the tab works because ReadDump has turned the dumped \t back into the
    // character.
    EXPECT_TRUE(std::any_of(Dump.Log.begin(), Dump.Log.end(), [](const TLogLine& L) {
        return L.Text.rfind("\tLoaded ", 0) == 0 && L.Color != "808080";
    }));
    // Only the dump taken during the run can show this caption; the dialog is no longer there when
    // the closing dump is made.
    const TDump Linking = ReadDump(Temp / "linking.txt");
    EXPECT_EQ(Linking.Key("CompileForm.LblStatusCaption", "caption"), "Linking:");
}

// The second press comes while the first package is being built. A second run would log the same
// two lines again, so each is expected exactly once.
TEST_F(InstallEndToEnd, ASecondPressDuringARunStartsNothing) {
    MakeDemo();
    TDump Dump =
        RunHost("Delphi 2007", {"click NextButton"}, {{"ORVL_HOST_CLICK_AT", "NextButton@OrvCoreD11R.dpk"}});
    EXPECT_EQ(
        std::count_if(Dump.Log.begin(), Dump.Log.end(),
                      [](const TLogLine& L) { return L.Text == "BRCC32> Compiling OrvCoreD11R.RC..."; }),
        1);
    EXPECT_EQ(std::count_if(Dump.Log.begin(), Dump.Log.end(),
                            [](const TLogLine& L) { return L.Text == "OrvCoreD11R.dpk"; }),
              1);
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "position"), Dump.Key("MainForm.InstallProgress", "max"));
}

TEST_F(InstallEndToEnd, ADoubleQuoteInAToolPathStopsBeforeAnythingRuns) {
    MakeDemo();
    const TDelphiCompiler& Target = Ide(110);
    {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(Target.LibraryKey, TRegOpen::roCreate));
        // The quote in the middle would end a quoted argument early, and what follows would reach
        // the compiler as options of its own, here -Q and an -N with a foreign folder.
        Reg.WriteString("Search Path", "$(BDS)\\Lib\" -Q -N\"C:\\Elsewhere");
    }
    // Taken after the value was planted, so the comparisons show only what the run itself changed.
    const std::set<std::string> Before = FilesBelow(Sandbox());
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2007", {"click NextButton"});
    EXPECT_NE(LastRun.Output.find("message box: Le chemin suivant contient un guillemet"), std::string::npos)
        << LastRun.Output;
    EXPECT_TRUE(Dump.Log.empty());
    EXPECT_EQ(FilesBelow(Sandbox()), Before);
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// The setting "none" leaves out the optional packages but not OrvCore, which gives one package
// times five steps.
TEST_F(InstallEndToEnd, TheCorePackageAloneTakesFiveSteps) {
    MakeDemo();
    TDump Dump = RunHost("Delphi 2007", {"click NextButton"}, {{"ORVL_HOST_PACKAGES", "none"}});
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "max"), "5");
    EXPECT_EQ(Dump.Key("MainForm.InstallProgress", "position"), "5");
    EXPECT_TRUE(Dump.Logged("BRCC32> Compiling OrvCoreD11R.RC..."));
    EXPECT_TRUE(Dump.Logged("OrvCoreD11R.dpk"));
    EXPECT_FALSE(Dump.Logged("OrvVISTAD11R.dpk"));
    EXPECT_TRUE(FileExists(Ide(110).BplOutputDir + "OrvCoreD11R.bpl"));
}

// Replaces one of the IDE's tools with a shell script.
void ReplaceTool(const std::string& Path, const std::string& Script) {
    const std::string Native = ResolvePath(Path);
    // Removing the old file first gives the script a file of its own. Writing to an existing link
    // would change the file it points to.
    std::filesystem::remove(Native);
    PutFile(Native, "#!/bin/sh\n" + Script + "\n");
    // The script is started as a program, so its owner needs the execute right.
    std::filesystem::permissions(Native, std::filesystem::perms::owner_all);
}

// A compiler that ends with a failure status without a word (or crashes) builds nothing: the package
// fails as for an error line, its reason is the log's red line, and nothing is registered.
TEST_F(InstallEndToEnd, ACompilerThatFailsSilentlyFailsThePackage) {
    // The first script ends with a plain status. In the second the shell sends the signal to
    // itself, $$ being its own process number, so the tool ends by signal 11 and not with a
    // status.
    struct TCase {
        const char* Script;
        const char* Logged;
    } Cases[] = {{"exit 1", "DCC32 ended with status 1"},
                 {"kill -SEGV $$", "DCC32 ended with signal 11 (Segmentation fault)"}};
    for (const TCase& Case : Cases) {
        // Each case needs an intact demo, since the one before it has replaced the compiler and
        // left a stopped run.
        MakeDemo();
        ReplaceTool(Ide(110).CompilerPath, Case.Script);
        const std::string RegistryBefore = GetFile(RegistryFile());
        TDump Dump =
            RunHost("Delphi 2007", {"click NextButton", "dump " + (Temp / "failed.txt"), "click BtnOk"});
        const TDump Failed = ReadDump(Temp / "failed.txt");
        EXPECT_EQ(Failed.Key("CompileForm.LblErrorReason", "caption"), Case.Logged);
        // The tool printed no error line, yet its failure has to count as one error in the dialog.
        EXPECT_EQ(Failed.Key("CompileForm.LblErrors", "caption"), "1");
        EXPECT_TRUE(Dump.Logged(Case.Logged)) << Case.Script;
        EXPECT_TRUE(Dump.LoggedWith("FF0000", "regular")) << Case.Script;
        EXPECT_FALSE(Dump.Logged("OrvVISTAD11R.dpk")) << Case.Script;
        EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore) << Case.Script;
        EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText) << Case.Script;
        std::filesystem::remove_all(Sandbox());
        // The cached compilers belong to the sandbox just deleted. Without the reset the next case
        // would keep working with the old list.
        Compilers.reset();
    }
}

// The stop comes at the first resource file: neither the next package's resources nor the first
// package's compile may appear in the log.
TEST_F(InstallEndToEnd, AResourceCompilerThatFailsStopsBeforeAnyPackage) {
    MakeDemo();
    ReplaceTool(Ide(110).RootDir + "\\Bin\\brcc32.exe", "exit 2");
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2007", {"click NextButton"});
    EXPECT_TRUE(Dump.Logged("BRCC32> Compiling OrvCoreD11R.RC..."));
    EXPECT_TRUE(Dump.Logged("BRCC32 ended with status 2"));
    EXPECT_FALSE(Dump.Logged("BRCC32> Compiling OrvVISTAD11R.RC..."));
    EXPECT_FALSE(Dump.Logged("OrvCoreD11R.dpk"));
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// "Annuler" during a compiler run that hangs: the compiler and what it started are ended, the run stops
// as the user asked, and nothing is registered. (The press comes as the package starts; the compile
// tests press it while the tool sleeps.)
TEST_F(InstallEndToEnd, AnnulerEndsAHangingCompiler) {
    MakeDemo();
    const std::string Pids = Temp / "pids.txt";
    // The script notes its own process number, starts a sleep in the background, notes that number
    // too and then waits. With both numbers the test can check that the child was ended along with
    // its parent.
    ReplaceTool(Ide(110).CompilerPath,
                "echo $$ > '" + Pids + "'\nsleep 60 &\necho $! >> '" + Pids + "'\nwait");
    const std::string RegistryBefore = GetFile(RegistryFile());
    const auto Start = std::chrono::steady_clock::now();
    TDump Dump = RunHost("Delphi 2007", {"click NextButton", "dump " + (Temp / "failed.txt"), "click BtnOk"},
                         {{"ORVL_HOST_CLICK_AT", "BtnOk@OrvCoreD11R.dpk"}, {"ORVL_HOST_PACKAGES", "none"}});
    // The limit lies well below the script's 60 seconds, so a run that waits for the sleep to
    // finish exceeds it even on a slow machine.
    EXPECT_LT(std::chrono::steady_clock::now() - Start, std::chrono::seconds(30))
        << "the compiler's sleep was waited out";
    const TDump Failed = ReadDump(Temp / "failed.txt");
    EXPECT_EQ(Failed.Key("CompileForm.LblErrorReason", "caption"), "Aborted by user.");
    EXPECT_TRUE(Dump.Logged("DCC32 was ended at the user's request"));
    std::ifstream PidFile(Pids);
    // Starting from 0, a missing or incomplete file leaves Sleeper at 0, and the ASSERT stops the
    // test before the numbers are used.
    pid_t Compiler = 0, Sleeper = 0;
    PidFile >> Compiler >> Sleeper;
    ASSERT_GT(Sleeper, 0) << "the compiler never started";
    // Two seconds are allowed because a process can disappear slightly later than the host's own
    // end.
    EXPECT_TRUE(EndsWithin(Compiler, std::chrono::seconds(2)));
    EXPECT_TRUE(EndsWithin(Sleeper, std::chrono::seconds(2)));
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// Generated files replace a link planted in their place instead of writing through it.
TEST_F(InstallEndToEnd, AGeneratedFileNeverWritesThroughALink) {
    MakeDemo();
    PutFile(Temp / "victim.txt", "precious");
    const std::string Cfg = Dist() + "Packages/D7/OrvCoreD7R.cfg";
    const std::string Rc = Dist() + "Packages/D7/OrvCoreD7R.RC";
    // The demo's files have to go first, as a link cannot be created under a name that is taken.
    // Both links lead to the same file, so a write through either one would show.
    std::filesystem::remove(Cfg);
    std::filesystem::remove(Rc);
    std::filesystem::create_symlink(Temp / "victim.txt", Cfg);
    std::filesystem::create_symlink(Temp / "victim.txt", Rc);
    TDump Dump = RunHost("Delphi 7", {"click NextButton"}, {{"ORVL_HOST_PACKAGES", "none"}});
    EXPECT_EQ(GetFile(Temp / "victim.txt"), "precious");
    // The victim's text alone would also be unchanged if nothing had been generated. A regular
    // file with the expected first line shows that the link was replaced by real output.
    EXPECT_FALSE(std::filesystem::is_symlink(Cfg));
    EXPECT_EQ(GetFile(Cfg).rfind("-$A8\r\n", 0), 0u);
    EXPECT_EQ(GetFile(Rc).rfind("VS_VERSION_INFO VERSIONINFO\r\n", 0), 0u);
}

// A double quote in the projects folder's registry value refuses the run before anything is written,
// naming the value.
TEST_F(InstallEndToEnd, AQuoteInTheProjectsFolderIsRefusedBeforeAnythingIsWritten) {
    MakeDemo();
    {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey("Software\\Borland\\BDS\\5.0\\Globals", TRegOpen::roCreate));
        // The value closes the quoted folder early and adds an -N argument naming Injected. If it
        // reached a tool, that folder could appear, which is checked below.
        Reg.WriteString("DefaultProjectsDirectory", Temp / "Projects\" -N\"" + Temp.Path() + "/Injected");
    }
    const std::set<std::string> Before = FilesBelow(Sandbox());
    const std::string RegistryBefore = GetFile(RegistryFile());
    TDump Dump = RunHost("Delphi 2007", {"click NextButton"});
    EXPECT_NE(LastRun.Output.find("message box: Le chemin suivant contient un guillemet"), std::string::npos)
        << LastRun.Output;
    // The message gives the registry value and, in brackets, the folder derived from it, so the
    // user knows which setting to change.
    EXPECT_NE(LastRun.Output.find("\nDefaultProjectsDirectory (BplOutputDir) : "), std::string::npos)
        << LastRun.Output;
    EXPECT_TRUE(Dump.Log.empty());
    EXPECT_EQ(FilesBelow(Sandbox()), Before);
    EXPECT_FALSE(std::filesystem::exists(Temp / "Injected"));
    EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore);
    EXPECT_EQ(Dump.Key("MainForm.MessageLabel", "caption"), FailedText);
}

// A distribution folder the tools cannot take (a character outside the ANSI code page, or a ";" that
// would split the IDE's search path) is refused before anything is written.
TEST_F(InstallEndToEnd, ADistributionFolderTheToolsCannotTakeIsRefused) {
    struct TCase {
        const char* Folder;
        const char* Message;
    } Cases[] = {
        {"ORVL-\xCE\xA9", "message box: Le chemin suivant contient des caractères que la page de code"},
        {"ORVL-\xE4\xB8\xAD\xE6\x96\x87", "message box: Le chemin suivant contient des caractères"},
        {"ORVL;x", "message box: Le chemin suivant contient un point-virgule"}};
    MakeDemo();
    // Tracks where the distribution lies. Each case renames it from the previous case's name, so
    // Dist() no longer points to it after the first one.
    std::string Current = Dist();
    for (const TCase& Case : Cases) {
        const std::string Moved = Sandbox() + "/" + Case.Folder + "/";
        std::filesystem::rename(Current, Moved);
        Current = Moved;
        // Recorded after the rename, because the moved folder changes the names of the files below
        // the sandbox.
        const std::set<std::string> Before = FilesBelow(Sandbox());
        const std::string RegistryBefore = GetFile(RegistryFile());
        // RunHost always passes Dist(), which no longer exists here, so the script, the overrides
        // and the start are written out with the moved folder.
        std::string Script = Temp / "script.txt";
        PutFile(Script, "click NextButton\ndump " + (Temp / "dump.txt") + "\n");
        TScopedEnv Backend("ORVL_BACKEND", "headless");
        TScopedEnv ScriptFile("ORVL_SCRIPT", Script.c_str());
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TScopedEnv Chosen("ORVL_HOST_TARGET", "Delphi 7");
        LastRun = RunTool("\"" + HostProgram + "\" \"" + Moved + "\"", "");
        EXPECT_NE(LastRun.Output.find(Case.Message), std::string::npos)
            << Case.Folder << ": " << LastRun.Output;
        EXPECT_EQ(FilesBelow(Sandbox()), Before) << Case.Folder;
        EXPECT_EQ(GetFile(RegistryFile()), RegistryBefore) << Case.Folder;
        EXPECT_EQ(ReadDump(Temp / "dump.txt").Key("MainForm.MessageLabel", "caption"), FailedText);
    }
}

// Reinstalling lists each folder once, and brings back a package the IDE had disabled; someone else's
// disabled package stays disabled.
TEST_F(InstallEndToEnd, InstallingTwiceListsEachFolderOnceAndEnablesTheLibrarysPackages) {
    MakeDemo();
    const TDelphiCompiler& Target = Ide(110);
    const std::string SearchBefore = SearchPath(Target);
    const std::string DisabledKey = IdeBaseKey(110) + "Disabled Packages";
    // Reads the key afresh on each call, so it can be used after a run. A missing key gives an
    // empty list.
    auto Disabled = [&] {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        return Reg.OpenKeyReadOnly(DisabledKey) ? Reg.GetValueNames() : std::vector<std::string>{};
    };
    {
        TScopedEnv Registry("ORVL_REGISTRY", RegistryFile().c_str());
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(DisabledKey, TRegOpen::roCreate));
        // Two disabled packages are planted: one of the library's own under its real output path,
        // and one of another vendor that must survive the install.
        Reg.WriteString(Target.BplOutputDir + "OrvAppD11Dsgn.bpl", "Orv Application Design");
        Reg.WriteString("C:\\Vendor\\OtherD11Dsgn.bpl", "Someone else's");
    }
    const std::string Units = Dist() + "Libs\\D2007";
    const std::string Added = ";" + Units + ";" + Dist() + "Resources";

    TDump First = RunHost("Delphi 2007", {"click NextButton"}, {{"ORVL_HOST_PACKAGES", "OrvApp"}});
    EXPECT_EQ(SearchPath(Target), SearchBefore + Added);
    // The exact comparison covers both sides: the library's entry is gone and the other vendor's
    // is still there.
    EXPECT_EQ(Disabled(), std::vector<std::string>{"C:\\Vendor\\OtherD11Dsgn.bpl"});
    EXPECT_TRUE(First.Logged("Removing <" + Target.BplOutputDir +
                             "OrvAppD11Dsgn.bpl> from 'Disabled Packages' Registry Entry..."));
    EXPECT_EQ(First.Key("MainForm.InstallProgress", "position"),
              First.Key("MainForm.InstallProgress", "max"));

    TDump Second = RunHost("Delphi 2007", {"click NextButton"}, {{"ORVL_HOST_PACKAGES", "OrvApp"}});
    // The same expected text as after the first install: a second pair of folders at the end would
    // make it differ.
    EXPECT_EQ(SearchPath(Target), SearchBefore + Added);
    EXPECT_TRUE(Second.Logged("Keeping <" + Units + "> in 'Search Path' Registry Entry (already listed)..."));
    EXPECT_EQ(Second.Key("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    EXPECT_EQ(KnownPackages(Target).count(Target.BplOutputDir + "OrvAppD11Dsgn.bpl"), 1u);
}

} // namespace
