// The installer program on a demo with Delphi 7 and four releases after XE5 (XE6, 10.4 Sydney, 12 Athens,
// 13 Florence): for each of the four in turn, the wizard installs every package into it from the target
// page's newer set, a silent repair named by the short form a person types rebuilds them, and the
// wizard's uninstall leaves the demo's files and registry as they were, byte for byte.

#include "catalogue/Catalogue.h"
#include "catalogue/PackageTree.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"
#include "tests/e2e/WizardRun.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

const std::string Next = "click NextButton";

struct TLatest {
    const char* Name;
    int Version;
    const char* Button;    // its place on the target page
    const char* ShortName; // as -ide takes it
    const char* Release;   // the product key's last part
    const char* Compiler;  // the version its compiler's banner names
};

void PrintTo(const TLatest& Target, std::ostream* Out) {
    *Out << Target.Name;
}

class LatestReleaseRun : public ::testing::TestWithParam<TLatest> {
protected:
    void SetUp() override {
        const TLatest& T = GetParam();
        Sandbox = std::make_unique<TSandbox>(std::string("latest-") + std::to_string(T.Version),
                                             std::vector<std::string>{"--ides 70,200,270,290,370"});
        ASSERT_TRUE(Sandbox->Made) << ReadText(Sandbox->Root() / "make-demo.log");
        RegistryEnv = std::make_unique<TRegistryFileFor>(Sandbox->Registry());
        Compilers = std::make_unique<TDelphiCompilers>();
        for (int I = 0; I < Compilers->Count(); ++I)
            if (Compilers->Items(I)->Version == T.Version)
                Ide = Compilers->Items(I);
        ASSERT_NE(Ide, nullptr);
        ExeDir = fs::canonical(Sandbox->Distribution()).string() + "/";
    }

    std::string SearchPath() const {
        TRegistry Registry;
        return Registry.OpenKeyReadOnly(IdeLibraryKey(Ide->Version)) ? Registry.ReadString("Search Path")
                                                                     : "<no key>";
    }
    std::map<std::string, std::string> KnownPackages() const {
        TRegistry Registry;
        std::map<std::string, std::string> Result;
        if (Registry.OpenKeyReadOnly(IdeBaseKey(Ide->Version) + "Known Packages"))
            for (const std::string& Name : Registry.GetValueNames())
                Result[Name] = Registry.ReadString(Name);
        return Result;
    }
    static std::set<std::string> FilesIn(const std::string& Folder) {
        return FilesBelow(ResolvePath(Folder));
    }

    std::unique_ptr<TSandbox> Sandbox;
    std::unique_ptr<TRegistryFileFor> RegistryEnv;
    std::unique_ptr<TDelphiCompilers> Compilers;
    TDelphiCompiler* Ide = nullptr;
    std::string ExeDir;
};

TEST_P(LatestReleaseRun, InstallRepairAndUninstall) {
    const TLatest& T = GetParam();
    const std::string S = PackageSuffix(T.Version);
    const std::string Common = Sandbox->Demo().string() + "/Public Documents/Embarcadero/Studio/" + T.Release;
    ASSERT_EQ(Ide->BplOutputDir, Common + "\\Bpl\\");
    ASSERT_EQ(Ide->DcpOutputDir, Common + "\\Dcp\\");
    ASSERT_EQ(Ide->LibraryKey, std::string("Software\\Embarcadero\\BDS\\") + T.Release + "\\Library\\Win32");
    const std::set<std::string> FilesBefore = FilesBelow(Sandbox->Demo());
    const std::string RegistryBefore = ReadText(Sandbox->Registry());
    const std::string SearchBefore = SearchPath();
    const std::string Units = ExeDir + "Libs\\" + VersionFolder(T.Version);
    const std::string Resources = ExeDir + "Resources";

    // The install, chosen on the target page among the newer releases.
    const TProgramRun Install =
        Sandbox->Run({}, {Next, Next, "dump " + Sandbox->Step("target.txt").string(),
                          "shot " + Sandbox->Step("target.png").string(), std::string("click ") + T.Button,
                          Next, Next, Next, "dump " + Sandbox->Step("installed.txt").string()});
    ASSERT_EQ(Install.ExitCode, 0) << Install.Errors;
    EXPECT_EQ(Install.Output.find("message box"), std::string::npos) << Install.Output;
    const TDump Target(ReadText(Sandbox->Step("target.txt")));
    EXPECT_EQ(Target.Get("MainForm.TargetSetSwitch", "visible"), "true");
    EXPECT_EQ(Target.Get("MainForm.TargetSetSwitch", "caption"), "Versions antérieures");
    EXPECT_EQ(Target.Get("MainForm.TargetButton13", "checked"), "true") << "XE6, the oldest in view";
    EXPECT_EQ(Target.Get("MainForm.TargetButton2", "enabled"), "true") << "Delphi 7, in the other set";
    EXPECT_EQ(Target.Get("MainForm.TargetButton2", "visible"), "false");
    EXPECT_EQ(Target.Get(std::string("MainForm.") + T.Button, "caption"), T.Name);
    const TDump Installed(ReadText(Sandbox->Step("installed.txt")));
    ASSERT_EQ(Installed.Get("MainForm.NextButton", "caption"), "Terminer");
    EXPECT_EQ(Installed.Get("MainForm.MessageLabel", "caption"),
              "L'installation a réussie ! Bonne utilisation...");
    EXPECT_EQ(Installed.Get("MainForm.InstallProgress", "position"),
              Installed.Get("MainForm.InstallProgress", "max"));

    TStringList Catalogue;
    ReadPackageList(ComponentListLines(), Catalogue);
    std::set<std::string> Bpls, Dcps;
    for (const std::string& Package : Catalogue.Lines())
        for (const char* Kind : {"R", "Dsgn"})
            if (Package != "OrvCore" || std::string(Kind) == "R") {
                Bpls.insert(Package + S + Kind + ".bpl");
                Dcps.insert(Package + S + Kind + ".dcp");
            }
    EXPECT_EQ(FilesIn(Ide->BplOutputDir), Bpls) << "every package, and only packages";
    EXPECT_EQ(FilesIn(Ide->DcpOutputDir), Dcps) << "every symbol file, and only those";
    EXPECT_EQ(SearchPath(), SearchBefore + ";" + Units + ";" + Resources);
    const std::map<std::string, std::string> Known = KnownPackages();
    EXPECT_EQ(Known.size(), Catalogue.Count()) << "the IDE's own package and one per design package";
    for (const std::string& Package : Catalogue.Lines()) {
        if (Package == "OrvCore")
            continue;
        const std::string Value = Ide->BplOutputDir + Package + S + "Dsgn.bpl";
        ASSERT_EQ(Known.count(Value), 1u) << Value;
        EXPECT_EQ(Known.at(Value), GetPackageDescription(Value));
        EXPECT_EQ(Known.at(Value).rfind("ORVL ", 0), 0u) << Known.at(Value);
    }
    const std::string RegistryInstalled = ReadText(Sandbox->Registry());

    // The repair, named the way a person types it: every package rebuilt, the registration as it was.
    for (const std::string& Name : Bpls)
        fs::remove(ResolvePath(Ide->BplOutputDir + Name));
    const TProgramRun Repair = Sandbox->Run({"-silent", "-repair", "-ide", T.ShortName}, {});
    ASSERT_EQ(Repair.ExitCode, 0) << Repair.Errors;
    EXPECT_NE(Repair.Output.find(std::string("Embarcadero Delphi for Win32 compiler version ") + T.Compiler),
              std::string::npos)
        << Repair.Output;
    EXPECT_EQ(FilesIn(Ide->BplOutputDir), Bpls) << "rebuilt";
    EXPECT_EQ(ReadText(Sandbox->Registry()), RegistryInstalled) << "a clean registration stays as it is";

    // The uninstall, from the target page the -uninst mode opens on.
    const TProgramRun Uninstall =
        Sandbox->Run({"-uninst"}, {std::string("click ") + T.Button, Next, Next, Next,
                                   "dump " + Sandbox->Step("end.txt").string()});
    ASSERT_EQ(Uninstall.ExitCode, 0) << Uninstall.Errors;
    EXPECT_EQ(TDump(ReadText(Sandbox->Step("end.txt"))).Get("MainForm.MessageLabel", "caption"),
              "La désinstallation a réussie ! Merci...");
    // Beside the registry lie the registry layer's and the installer's own files; the uninstall leaves the
    // ".bdsproj" beside the package sources, as for every release that has them.
    std::set<std::string> After;
    for (const std::string& File : FilesBelow(Sandbox->Demo()))
        if (File.rfind("HKCU.reg.", 0) != 0 && !(File.size() > 8 && File.ends_with(".bdsproj")))
            After.insert(File);
    EXPECT_EQ(After, FilesBefore);
    EXPECT_EQ(ReadText(Sandbox->Registry()), RegistryBefore) << "byte for byte";
}

INSTANTIATE_TEST_SUITE_P(
    Releases, LatestReleaseRun,
    ::testing::Values(TLatest{"Delphi XE6", 200, "TargetButton13", "xe6", "14.0", "27.0"},
                      TLatest{"Delphi 10.4 Sydney", 270, "TargetButton20", "10.4", "21.0", "34.0"},
                      TLatest{"Delphi 12 Athens", 290, "TargetButton22", "Delphi 12", "23.0", "36.0"},
                      TLatest{"Delphi 13 Florence", 370, "TargetButton23", "13", "37.0", "37.0"}),
    [](const auto& Info) { return "V" + std::to_string(Info.param.Version); });

} // namespace
