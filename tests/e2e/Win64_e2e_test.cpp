// The installer program on a demo with XE2 (its 64-bit compiler installed), XE5 (without it) and
// 12 Athens (with the 64-bit IDE): for each in turn the wizard installs every package for the
// platforms the IDE has, a silent repair rebuilds them and reports each package per platform, and the
// wizard's uninstall gives the demo's files and registry back byte for byte. A 64-bit build that fails
// stops the install with nothing registered, the end page naming the package and its platform.

#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"
#include "tests/e2e/WizardRun.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Next = "click NextButton";
// Release 190 is named by neither --win64 nor --ide64, which is what gives the suite a target
// without a 64-bit compiler. These options and the flags in the target table at the end have to
// agree, and the test asserts that they do before it installs.
const std::string DemoOptions = "--ides 160,190,290 --win64 160 --ide64 290";

// Win64 and Design64 are expectations, not settings: the test compares them with what detection
// reports. Design64 has to imply Win64, since the progress count looks at it only when Win64 is
// set.
struct TWin64Target {
    const char* Name;
    int Version;
    // Replayed twice, once in the install and once in the uninstall. It may take several lines:
    // XE2 and XE5 press TargetSetSwitch before their own button.
    std::vector<std::string> Choose; // the script lines that tick it on the target page
    const char* ShortName;           // as -ide takes it
    bool Win64;                      // its 64-bit compiler is installed
    bool Design64;                   // and its 64-bit IDE
};

// GoogleTest finds this by argument-dependent lookup and prints the name instead of the raw bytes
// of the struct, so it must stay in the same namespace as the type.
void PrintTo(const TWin64Target& Target, std::ostream* Out) {
    *Out << Target.Name;
}

// The IDE as the installer's detection finds it in a sandbox, and what the registry holds there.
class TWin64Demo {
public:
    // The sandbox has to exist before RegistryEnv can take its registry path, and detection runs
    // in the body once both are in place.
    explicit TWin64Demo(const std::string& Name, int Version)
        : Sandbox(Name, {DemoOptions}), RegistryEnv(Sandbox.Registry()) {
        Compilers = std::make_unique<TDelphiCompilers>();
        // When no detected IDE has the version, Ide stays null, and both tests assert on that
        // before they use it.
        for (int I = 0; I < Compilers->Count(); ++I)
            if (Compilers->Items(I)->Version == Version)
                Ide = Compilers->Items(I);
        // The expected search paths are compared as text, so links are resolved here, and the
        // closing slash lets folder names be appended directly.
        ExeDir = fs::canonical(Sandbox.Distribution()).string() + "/";
    }

    // The "<no key>" marker keeps a missing key apart from a value that is present but empty.
    static std::string Value(const std::string& Key, const std::string& Name) {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(Key) ? Registry.ReadString(Name) : "<no key>";
    }
    // A missing key gives an empty map, the same as a key without values. Where the difference
    // matters the test asks KeyExists as well.
    static std::map<std::string, std::string> Values(const std::string& Key) {
        TRegistry Registry;
        std::map<std::string, std::string> Result;
        if (Registry.OpenKeyReadOnly(Key))
            for (const std::string& Name : Registry.GetValueNames())
                Result[Name] = Registry.ReadString(Name);
        return Result;
    }
    static bool KeyExists(const std::string& Key) {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(Key);
    }
    // The files of Folder itself: the 64-bit package folders lie below the 32-bit ones.
    static std::set<std::string> FilesIn(const std::string& Folder) {
        // A folder that doesn't exist gives an empty set, so a platform that was not built
        // compares equal to an empty set of expected files.
        std::set<std::string> Files;
        if (DirectoryExists(ResolvePath(Folder)))
            for (const auto& Entry : fs::directory_iterator(ResolvePath(Folder)))
                if (Entry.is_regular_file())
                    Files.insert(Entry.path().filename().string());
        return Files;
    }
    // rfind with position 0 is a prefix test. Names that begin with "HKCU.reg." or end in
    // ".bdsproj" are left out, so the before and after sets don't differ over them. The set holds
    // names, not contents.
    std::set<std::string> DemoFiles() const {
        std::set<std::string> Files;
        for (const std::string& File : FilesBelow(Sandbox.Demo()))
            if (File.rfind("HKCU.reg.", 0) != 0 && !File.ends_with(".bdsproj"))
                Files.insert(File);
        return Files;
    }

    // The declaration order matters: members are built from the top down and destroyed from the
    // bottom up, so the sandbox outlives the registry environment and the compilers that were
    // detected in it.
    TSandbox Sandbox;
    TRegistryFileFor RegistryEnv;
    std::unique_ptr<TDelphiCompilers> Compilers;
    // Points at an item got from Compilers, so it must not be used after that list is gone.
    TDelphiCompiler* Ide = nullptr;
    std::string ExeDir;
};

std::vector<std::string> CataloguePackages() {
    TStringList Catalogue;
    ReadPackageList(ComponentListLines(), Catalogue);
    return Catalogue.Lines();
}

// The package files of a kind set: Kinds "R" and "Dsgn" with an extension.
std::set<std::string> PackageFiles(const std::string& Suffix, const std::vector<std::string>& Kinds,
                                   const std::string& Extension) {
    // A name is package, suffix, kind and extension: OrvCore with D16, R and .bpl gives
    // OrvCoreD16R.bpl. OrvCore has no Dsgn package, so N packages with both kinds give 2N - 1
    // files.
    std::set<std::string> Files;
    for (const std::string& Package : CataloguePackages())
        for (const std::string& Kind : Kinds)
            if (Package != "OrvCore" || Kind == "R")
                Files.insert(Package + Suffix + Kind + Extension);
    return Files;
}

// The quotes make this match a whole quoted entry: asking for OrvCoreD16R.dpk does not find
// "OrvCoreD16R.dpk (Win64)", so the two platforms' builds can be told apart.
bool LogHas(const TDump& Dump, const std::string& Text) {
    const std::vector<std::string> Log = Dump.Entries("MainForm.ProcessLog");
    return std::any_of(Log.begin(), Log.end(), [&](const std::string& Line) {
        return Line.find("\"" + Text + "\"") != std::string::npos;
    });
}

class Win64Run : public ::testing::TestWithParam<TWin64Target> {};

// The stages depend on each other: listing and repair work on what the install left behind, and
// the uninstall is measured against snapshots taken before the first run.
TEST_P(Win64Run, InstallRepairAndUninstall) {
    const TWin64Target& T = GetParam();
    TWin64Demo Demo(std::string("win64-") + std::to_string(T.Version), T.Version);
    ASSERT_TRUE(Demo.Sandbox.Made) << ReadText(Demo.Sandbox.Root() / "make-demo.log");
    ASSERT_NE(Demo.Ide, nullptr);
    const TDelphiCompiler& Ide = *Demo.Ide;
    // A mismatch stops the test here, because every later expectation is chosen by these two
    // flags.
    ASSERT_EQ(Ide.Win64.Installed, T.Win64);
    ASSERT_EQ(Ide.Win64.IdeInstalled, T.Design64);
    const std::string S = PackageSuffix(T.Version);
    const std::string Known64 = IdeBaseKey(T.Version) + "Known Packages x64";
    const std::set<std::string> FilesBefore = Demo.DemoFiles();
    const std::string RegistryBefore = ReadText(Demo.Sandbox.Registry());
    const std::string SearchBefore = TWin64Demo::Value(Ide.LibraryKey, "Search Path");
    const std::string Search64Before = TWin64Demo::Value(Ide.Win64.LibraryKey, "Search Path");
    const std::map<std::string, std::string> Known64Before = TWin64Demo::Values(Known64);
    const std::string Units = Demo.ExeDir + "Libs\\" + VersionFolder(T.Version);
    const std::string Resources = Demo.ExeDir + "Resources";

    // Two Next clicks lead to the target page, Choose ticks the IDE there, and three more run
    // through to the end page. The dump comes before the last Next, while that page can still be
    // read.
    std::vector<std::string> Script{Next, Next};
    Script.insert(Script.end(), T.Choose.begin(), T.Choose.end());
    for (const std::string& Line : {Next, Next, Next, "dump " + Demo.Sandbox.Step("installed.txt").string(),
                                    Next, "shot " + Demo.Sandbox.Step("end.png").string()})
        Script.push_back(Line);
    const TProgramRun Install = Demo.Sandbox.Run({}, Script);
    ASSERT_EQ(Install.ExitCode, 0) << Install.Errors;
    EXPECT_EQ(Install.Output.find("message box"), std::string::npos) << Install.Output;
    const TDump Installed(ReadText(Demo.Sandbox.Step("installed.txt")));
    ASSERT_EQ(Installed.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(Installed.Get("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    // The 32-bit run's 5 steps a package, and one for each 64-bit build.
    const std::size_t N = CataloguePackages().size();
    // With 10 packages, XE2 adds 10 run-time builds for a maximum of 60, Athens adds 19 (OrvCore
    // has no design-time one) for 69, and XE5 adds none and stays at 50.
    const std::size_t Builds64 = T.Win64 ? (T.Design64 ? 2 * N - 1 : N) : 0;
    EXPECT_EQ(Installed.Get("MainForm.InstallProgress", "max"), std::to_string(5 * N + Builds64));
    EXPECT_EQ(Installed.Get("MainForm.InstallProgress", "position"),
              Installed.Get("MainForm.InstallProgress", "max"));
    EXPECT_TRUE(LogHas(Installed, "OrvCore" + S + "R.dpk"));
    // Comparing with the flag checks both ways: the entry must be there with a 64-bit compiler and
    // must be absent without one.
    EXPECT_EQ(LogHas(Installed, "OrvCore" + S + "R.dpk (Win64)"), T.Win64);
    EXPECT_EQ(LogHas(Installed, "OrvApp" + S + "Dsgn.dpk (Win64)"), T.Design64);

    // The 32-bit build and registration, as they always were.
    EXPECT_EQ(TWin64Demo::FilesIn(Ide.BplOutputDir), PackageFiles(S, {"R", "Dsgn"}, ".bpl"));
    // The two folders are appended after the user's own entries, in this order, and the old text
    // must remain unchanged in front.
    EXPECT_EQ(TWin64Demo::Value(Ide.LibraryKey, "Search Path"), SearchBefore + ";" + Units + ";" + Resources);
    EXPECT_EQ(TWin64Demo::Values(IdeBaseKey(T.Version) + "Known Packages").size(), N);
    // The 64-bit build in its own folders, registered under its own keys.
    const std::vector<std::string> Kinds64 =
        T.Design64 ? std::vector<std::string>{"R", "Dsgn"} : std::vector<std::string>{"R"};
    // Used again after the repair, as the list of files to delete and then to find rebuilt.
    const std::set<std::string> Bpls64 = T.Win64 ? PackageFiles(S, Kinds64, ".bpl") : std::set<std::string>{};
    EXPECT_EQ(TWin64Demo::FilesIn(Ide.Win64.BplOutputDir), Bpls64);
    EXPECT_EQ(TWin64Demo::FilesIn(Ide.Win64.DcpOutputDir),
              T.Win64 ? PackageFiles(S, Kinds64, ".dcp") : std::set<std::string>{});
    // The right name in the right folder would not show a 32-bit file put there by mistake, so the
    // image itself is asked.
    for (const std::string& Bpl : Bpls64)
        EXPECT_TRUE(TPeImage::LoadFromFile(Ide.Win64.BplOutputDir + Bpl).Is64Bit()) << Bpl;
    EXPECT_EQ(TWin64Demo::FilesIn(Units + "\\Win64").count("OrvLed.dcu"), T.Win64 ? 1u : 0u);
    if (T.Win64) {
        // The units folder is the platform's own, while Resources is the same folder the 32-bit
        // path gets.
        EXPECT_EQ(TWin64Demo::Value(Ide.Win64.LibraryKey, "Search Path"),
                  Search64Before + ";" + Units + "\\Win64;" + Resources);
    } else {
        EXPECT_FALSE(TWin64Demo::KeyExists(Ide.Win64.LibraryKey)) << "nothing under Library\\Win64";
    }
    const std::map<std::string, std::string> Known64After = TWin64Demo::Values(Known64);
    if (T.Design64) {
        // One entry for each design-time package, on top of those already there. OrvCore has none,
        // hence N - 1.
        EXPECT_EQ(Known64After.size(), Known64Before.size() + N - 1);
        for (const std::string& Package : CataloguePackages()) {
            if (Package == "OrvCore")
                continue;
            // The registry value is named by the full path of the package file, and its data is
            // the package's description.
            const std::string Value = Ide.Win64.BplOutputDir + Package + S + "Dsgn.bpl";
            ASSERT_EQ(Known64After.count(Value), 1u) << Value;
            EXPECT_EQ(Known64After.at(Value), GetPackageDescription(Value));
        }
    } else {
        EXPECT_EQ(Known64After, Known64Before);
        EXPECT_EQ(TWin64Demo::KeyExists(Known64), false);
    }
    // Taken after the install so that the repair can be shown to leave the registry text
    // unchanged.
    const std::string RegistryInstalled = ReadText(Demo.Sandbox.Registry());

    // -list tells both platforms; the repair rebuilds what was removed and leaves the registry alone.
    const TProgramRun Listed = Demo.Sandbox.Run({"-list"}, {});
    ASSERT_EQ(Listed.ExitCode, 0) << Listed.Errors;
    const std::string Platforms = T.Win64 ? "Win32 registered, Win64 registered" : "Win32 registered";
    EXPECT_NE(Listed.Output.find(std::string(T.Name) + "\t" + std::to_string(T.Version)), std::string::npos);
    // The tab and the line end fix both ends of the match: for XE5, "Win32 registered" followed by
    // ", Win64 registered" would not pass.
    EXPECT_NE(Listed.Output.find("\tregistered\t" + Platforms + "\n"), std::string::npos) << Listed.Output;
    // With the 64-bit packages deleted, finding the full set again after the repair proves that
    // they were rebuilt and not just left over.
    for (const std::string& Bpl : Bpls64)
        fs::remove(ResolvePath(Ide.Win64.BplOutputDir + Bpl));
    const fs::path ResultFile = Demo.Sandbox.Root() / "repair.json";
    const TProgramRun Repair =
        Demo.Sandbox.Run({"-silent", "-repair", "-ide", T.ShortName, "-result", ResultFile.string()}, {});
    ASSERT_EQ(Repair.ExitCode, 0) << Repair.Output << Repair.Errors;
    EXPECT_EQ(Repair.Output.find("for Win64 compiler") != std::string::npos, T.Win64) << Repair.Output;
    EXPECT_EQ(TWin64Demo::FilesIn(Ide.Win64.BplOutputDir), Bpls64) << "rebuilt";
    EXPECT_EQ(ReadText(Demo.Sandbox.Registry()), RegistryInstalled) << "a clean registration stays as it is";
    const nlohmann::json Summary = nlohmann::json::parse(ReadText(ResultFile));
    for (const nlohmann::json& Package : Summary["packages"]) {
        EXPECT_EQ(Package["platforms"]["Win32"]["state"], "built") << Package.dump();
        // The count matters for XE5, where a Win64 entry of whatever state would be wrong.
        EXPECT_EQ(Package["platforms"].size(), T.Win64 ? 2u : 1u) << Package.dump();
        if (T.Win64) {
            EXPECT_EQ(Package["platforms"]["Win64"]["state"], "built") << Package.dump();
        }
    }

    // The uninstall, from the target page the -uninst mode opens on.
    std::vector<std::string> Uninstall = T.Choose;
    for (const std::string& Line : {Next, Next, Next, "dump " + Demo.Sandbox.Step("end.txt").string()})
        Uninstall.push_back(Line);
    const TProgramRun Uninstalled = Demo.Sandbox.Run({"-uninst"}, Uninstall);
    ASSERT_EQ(Uninstalled.ExitCode, 0) << Uninstalled.Errors;
    EXPECT_EQ(TDump(ReadText(Demo.Sandbox.Step("end.txt"))).Get("MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");
    EXPECT_EQ(Demo.DemoFiles(), FilesBefore);
    EXPECT_FALSE(fs::exists(ResolvePath(Units + "\\Win64"))) << "the install's own folder goes with it";
    // The whole registry text is compared, so a leftover empty key or a changed order of entries
    // would fail too.
    EXPECT_EQ(ReadText(Demo.Sandbox.Registry()), RegistryBefore) << "byte for byte";
}

// The last argument names the cases V160, V190 and V290. GoogleTest needs these names to be unique
// and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(
    Releases, Win64Run,
    ::testing::Values(
        TWin64Target{"Delphi XE2", 160, {"click TargetSetSwitch", "click TargetButton9"}, "XE2", true, false},
        TWin64Target{
            "Delphi XE5", 190, {"click TargetSetSwitch", "click TargetButton12"}, "XE5", false, false},
        TWin64Target{"Delphi 12 Athens", 290, {"click TargetButton22"}, "12", true, true}),
    [](const auto& Info) { return "V" + std::to_string(Info.param.Version); });

// XE2's 64-bit compiler without its run-time package: the core package's 64-bit build fails after its
// 32-bit one was built. The dialog names the platform in its project, the end page the package and its
// platform, the process log the build, and the registry is as it was.
TEST(Win64E2E, AFailing64BitBuildStopsTheInstallWithNothingRegistered) {
    TWin64Demo Demo("win64-failure", 160);
    ASSERT_TRUE(Demo.Sandbox.Made);
    ASSERT_NE(Demo.Ide, nullptr);
    // Only the 64-bit rtl.dcp goes, so the 32-bit build of the same package still succeeds. It has
    // to be removed before the installer runs.
    fs::remove(ResolvePath(Demo.Ide->RootDir + "\\Lib\\Win64\\Release\\rtl.dcp"));
    const std::string RegistryBefore = ReadText(Demo.Sandbox.Registry());

    // The first dump is taken while the compile dialog is open. BtnOk closes it, and one more Next
    // leads to the end page for the second dump.
    const TProgramRun Run =
        Demo.Sandbox.Run({}, {Next, Next, "click TargetSetSwitch", "click TargetButton9", Next, Next, Next,
                              "dump " + Demo.Sandbox.Step("dialog.txt").string(),
                              "shot " + Demo.Sandbox.Step("dialog.png").string(), "click BtnOk", Next,
                              "dump " + Demo.Sandbox.Step("end.txt").string(),
                              "shot " + Demo.Sandbox.Step("end.png").string()});
    // The program is expected to exit with 0 even though the install failed; the failure is read
    // from the dialog and the end page.
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    const TDump Dialog(ReadText(Demo.Sandbox.Step("dialog.txt")));
    EXPECT_EQ(Dialog.Get("CompileForm.LblProject", "caption"), "Orvalis Installer - Win64");
    EXPECT_EQ(Dialog.Get("CompileForm.LblErrorReason", "caption"), "Error.");
    EXPECT_EQ(Dialog.Get("CompileForm.BtnOk", "caption"), "OK");
    EXPECT_TRUE(LogHas(Dialog, "OrvCoreD16R.dpk"));
    EXPECT_TRUE(LogHas(Dialog, "OrvCoreD16R.dpk (Win64)"));
    EXPECT_FALSE(LogHas(Dialog, "OrvAppD16R.dpk")) << "no later package is built";

    const TDump End(ReadText(Demo.Sandbox.Step("end.txt")));
    EXPECT_EQ(End.Get("MainForm.MainPageList", "page"), "EndPage");
    EXPECT_EQ(End.Get("MainForm.MessageLabel", "caption"),
              "Erreur lors de l'installation. Veuillez renouveler l'opération.");
    const std::string Failure = End.Get("MainForm.FailureLabel", "caption");
    // Only the beginning is compared, up to the bracket after the file name, so the test does not
    // depend on the position the compiler reports.
    EXPECT_EQ(
        Failure.rfind("Le paquet OrvCoreD16R.dpk n'a pas pu être compilé pour Win64 : OrvCoreD16R.dpk(", 0),
        0u)
        << Failure;
    EXPECT_NE(Failure.find("Error: E2202 Required package 'rtl' not found"), std::string::npos) << Failure;
    EXPECT_EQ(ReadText(Demo.Sandbox.Registry()), RegistryBefore);
    EXPECT_FALSE(FileExists(Demo.Ide->BplOutputDir + "OrvCoreD16R.bpl"))
        << "its 32-bit build came first and goes with the failed run";
}

} // namespace
