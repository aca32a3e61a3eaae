// The checks that the IDE will load what an install leaves, on make-demo sandboxes laid out for each
// case: editions without a command-line compiler, another copy of the library, a package folder off the
// IDE's PATH and an output folder at a drive's root. Each stop writes nothing and ends with status 7.

#include "tests/e2e/WizardRun.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Registry.h"
#include "tests/platform/os/TempFolder.h"

#include <nlohmann/json.hpp>

namespace {

using nlohmann::json;

// Tests here build fresh TSandbox folders, run the installer in them and compare what is left:
// exit status, output, registry text and files. Silent runs get their arguments through one helper
// and an empty script, while the wizard test drives the windows with clicks and dumps. Single
// registry keys are read back through Values, and the whole registry file is compared as text
// where nothing may have changed. Within a test the runs share one sandbox, so an uninstall acts
// on what the install before it left. D2007 ends in a backslash so that a subkey name can be
// appended directly.
const std::string D2007 = "Software\\Borland\\BDS\\5.0\\";

// Puts -silent ahead of the test's own arguments and passes no script steps. The exit status is
// left to the caller, because a refusal is the expected result in several tests.
TProgramRun Silent(const TSandbox& Sandbox, const std::vector<std::string>& Arguments) {
    std::vector<std::string> All{"-silent"};
    All.insert(All.end(), Arguments.begin(), Arguments.end());
    return Sandbox.Run(All, {});
}

// The string values of a key of the sandbox's registry, by name.
std::map<std::string, std::string> Values(const TSandbox& Sandbox, const std::string& Key) {
    // The override is in place before the key is opened, so the read goes to the sandbox's file.
    // Being declared first, it is also destroyed after Reg.
    TScopedEnv Registry("ORVL_REGISTRY", Sandbox.Registry().c_str());
    TRegistry Reg;
    std::map<std::string, std::string> Result;
    // A key that cannot be opened gives an empty map, just like a key without values, so a count
    // of 0 does not tell the two apart.
    if (Reg.OpenKeyReadOnly(Key))
        for (const std::string& Name : Reg.GetValueNames())
            Result[Name] = Reg.ReadString(Name);
    return Result;
}

// A .cfg file directly in the package folder counts as the sign that project files were written.
// The folder itself has to exist, as this directory_iterator throws on a missing one.
bool HasProjectFiles(const TSandbox& Sandbox, const std::string& Folder) {
    for (const auto& Entry : fs::directory_iterator(Sandbox.Distribution() / "Packages" / Folder))
        if (Entry.path().extension() == ".cfg")
            return true;
    return false;
}

// Both ways of lacking a compiler must end alike: status 7, the registry text unchanged and no
// .cfg in the IDE's package folder. The requested result file is the one thing that still gets
// written.
TEST(IdeLoadE2E, AnEditionWithoutACommandLineCompilerStopsBeforeAnythingIsWritten) {
    struct TCase {
        const char* Why;
        const char* Option;
        const char* Said; // on standard error
    } Cases[] = {
        {"the compiler refuses", "--no-command-line", "does not support command-line compiling"},
        {"no DCC32.EXE", "--no-dcc32", "has no command-line compiler"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        // The option becomes part of the sandbox's name, so the two cases work in separate
        // folders, for example ide-load-compiler--no-dcc32.
        TSandbox Sandbox(std::string("ide-load-compiler") + Case.Option,
                         {"--ides", "290", Case.Option, "290"});
        ASSERT_TRUE(Sandbox.Made);
        const std::string Before = ReadText(Sandbox.Registry());
        const fs::path Result = Sandbox.Step("result.json");
        const TProgramRun Run = Silent(Sandbox, {"-result", Result.string()});
        EXPECT_EQ(Run.ExitCode, 7) << Run.Errors << Run.Output;
        EXPECT_NE(Run.Errors.find(Case.Said), std::string::npos) << Run.Errors;
        EXPECT_EQ(ReadText(Sandbox.Registry()), Before);
        EXPECT_FALSE(HasProjectFiles(Sandbox, VersionFolder(290)));
        const json Summary = json::parse(ReadText(Result));
        EXPECT_EQ(Summary["outcome"], "refused");
        EXPECT_EQ(Summary["exitStatus"], 7);
    }
}

// One sandbox goes through list, refusal, replacement and uninstall, and the order matters: Before
// can only be compared after the refusal, since the replacing run changes the registry.
TEST(IdeLoadE2E, AnotherCopyStopsTheCommandLineOrLosesItsRegistrationAndKeepsItsFiles) {
    TSandbox Sandbox("ide-load-other-copy", {"--ides", "110", "--other-copy", "110"});
    ASSERT_TRUE(Sandbox.Made);
    const std::string OtherBpl = (Sandbox.Demo() / "OtherCopy" / "Bpl" / "OrvAppD11Dsgn.bpl").string();
    const std::string OtherLibs = (Sandbox.Demo() / "OtherCopy" / "Libs" / "D2007").string();
    // Proves the starting state. Without this entry the later counts of 0 would pass although
    // nothing had been removed.
    ASSERT_EQ(Values(Sandbox, D2007 + "Known Packages").count(OtherBpl), 1u);
    const std::string Before = ReadText(Sandbox.Registry());
    const TProgramRun Listed = Sandbox.Run({"-list", "-json"}, {});
    ASSERT_EQ(Listed.ExitCode, 0) << Listed.Errors;
    const json Listing = json::parse(Listed.Output);
    // The whole array is compared, so a third entry or a different order fails as well.
    EXPECT_EQ(Listing["ides"][0]["otherCopies"], (json{{{"place", "Known Packages"}, {"item", OtherBpl}},
                                                       {{"place", "Search Path"}, {"item", OtherLibs}}}));
    EXPECT_EQ(Listing["ides"][0]["outputFoldersOnPath"], true);

    const TProgramRun Stopped = Silent(Sandbox, {});
    EXPECT_EQ(Stopped.ExitCode, 7) << Stopped.Errors;
    EXPECT_NE(Stopped.Errors.find("Known Packages " + OtherBpl), std::string::npos) << Stopped.Errors;
    EXPECT_NE(Stopped.Errors.find("-replace-other-copies"), std::string::npos) << Stopped.Errors;
    EXPECT_EQ(ReadText(Sandbox.Registry()), Before);

    const TProgramRun Replaced = Silent(Sandbox, {"-replace-other-copies"});
    ASSERT_EQ(Replaced.ExitCode, 0) << Replaced.Errors << Replaced.Output;
    EXPECT_NE(Replaced.Output.find("Removing <" + OtherBpl + "> of another copy"), std::string::npos)
        << Replaced.Output;
    EXPECT_EQ(Values(Sandbox, D2007 + "Known Packages").count(OtherBpl), 0u);
    EXPECT_EQ(Values(Sandbox, D2007 + "Library")["Search Path"].find(OtherLibs), std::string::npos);
    EXPECT_TRUE(fs::exists(OtherBpl)) << "no file of the other copy is deleted";

    // The uninstall takes the library away and brings nothing of the other copy back.
    const TProgramRun Uninstall = Silent(Sandbox, {"-uninst"});
    ASSERT_EQ(Uninstall.ExitCode, 0) << Uninstall.Errors;
    EXPECT_EQ(Values(Sandbox, D2007 + "Known Packages").count(OtherBpl), 0u);
    EXPECT_TRUE(fs::exists(OtherBpl));
    // The option is turned down with status 2, which differs from the 7 of a refused install.
    EXPECT_EQ(Silent(Sandbox, {"-uninst", "-replace-other-copies"}).ExitCode, 2) << "an install's option";
}

TEST(IdeLoadE2E, TheWizardAsksAndRemovesTheOtherCopyOnRetirer) {
    TSandbox Sandbox("ide-load-other-copy-wizard", {"--ides", "110", "--other-copy", "110"});
    ASSERT_TRUE(Sandbox.Made);
    const std::string OtherBpl = (Sandbox.Demo() / "OtherCopy" / "Bpl" / "OrvAppD11Dsgn.bpl").string();
    // The fifth click brings up the choice box. asked.txt is dumped while the box waits for an
    // answer, ran.txt after ChoiceButton0 has been pressed.
    const TProgramRun Run =
        Sandbox.Run({}, {"click NextButton", "click NextButton", "click NextButton", "click NextButton",
                         "click NextButton", "dump " + Sandbox.Step("asked.txt").string(),
                         "shot " + Sandbox.Step("asked.png").string(), "click ChoiceButton0",
                         "dump " + Sandbox.Step("ran.txt").string()});
    ASSERT_EQ(Run.ExitCode, 0) << Run.Errors;
    const TDump Asked(ReadText(Sandbox.Step("asked.txt")));
    EXPECT_EQ(Asked.Get("ChoiceBox.ChoiceButton0", "caption"), "Retirer les autres copies");
    EXPECT_EQ(Asked.Get("ChoiceBox.ChoiceButton1", "caption"), "Arrêter");
    // The French text puts " : " between place and item, where the silent run's error has a single
    // blank.
    EXPECT_NE(Asked.Get("ChoiceBox.ChoiceText", "caption").find("Known Packages : " + OtherBpl),
              std::string::npos);
    const TDump Ran(ReadText(Sandbox.Step("ran.txt")));
    EXPECT_EQ(Ran.Get("MainForm.MessageLabel", "caption"), "L'installation a réussie ! Bonne utilisation...");
    EXPECT_EQ(Values(Sandbox, D2007 + "Known Packages").count(OtherBpl), 0u);
    EXPECT_TRUE(fs::exists(OtherBpl));
}

// The IDE starts with no PATH value at all, so the uninstall must remove the value entirely and
// not leave a bare $(PATH) behind.
TEST(IdeLoadE2E, APackageFolderOffThePathIsAddedToTheIdesPathAndTheUninstallTakesItOut) {
    TSandbox Sandbox("ide-load-path", {"--ides", "110", "--bpl-off-path", "110"});
    ASSERT_TRUE(Sandbox.Made);
    EXPECT_EQ(Values(Sandbox, D2007 + "Environment Variables").count("PATH"), 0u);
    // Each call starts the installer again with -list, so the answer reflects the registry at that
    // moment. Index 0 is the sandbox's only IDE.
    const auto Listing = [&] { return json::parse(Sandbox.Run({"-list", "-json"}, {}).Output)["ides"][0]; };
    const auto OnPath = [&] { return Listing()["outputFoldersOnPath"].get<bool>(); };
    EXPECT_FALSE(OnPath());
    std::string Bpl = Listing()["bplOutputFolder"];
    // The listed folder ends in a separator that the PATH entry does not have, so it is cut off
    // before the comparisons.
    Bpl.pop_back();
    const TProgramRun Install = Silent(Sandbox, {});
    ASSERT_EQ(Install.ExitCode, 0) << Install.Errors << Install.Output;
    EXPECT_EQ(Values(Sandbox, D2007 + "Environment Variables")["PATH"], Bpl + ";$(PATH)");
    EXPECT_NE(Install.Output.find("Adding <" + Bpl + "> to the IDE's PATH"), std::string::npos)
        << Install.Output;
    // A second install must recognise its own entry; adding it again would give the folder twice
    // before $(PATH) and fail the exact comparison.
    const TProgramRun Again = Silent(Sandbox, {});
    ASSERT_EQ(Again.ExitCode, 0) << Again.Errors;
    EXPECT_EQ(Values(Sandbox, D2007 + "Environment Variables")["PATH"], Bpl + ";$(PATH)") << "added once";
    EXPECT_TRUE(OnPath());

    const TProgramRun Uninstall = Silent(Sandbox, {"-uninst"});
    ASSERT_EQ(Uninstall.ExitCode, 0) << Uninstall.Errors;
    EXPECT_EQ(Values(Sandbox, D2007 + "Environment Variables").count("PATH"), 0u);
    EXPECT_NE(Uninstall.Output.find("Removing <" + Bpl + "> from the IDE's PATH"), std::string::npos)
        << Uninstall.Output;
}

TEST(IdeLoadE2E, AnOutputFolderAtADrivesRootIsRefusedNamingTheSetting) {
    TSandbox Sandbox("ide-load-root", {"--ides", "110"});
    ASSERT_TRUE(Sandbox.Made);
    {
        // The setting is changed before Before is read, so that the comparison covers only what
        // the installer does. With an empty projects folder the package folder comes out as \Bpl\,
        // which is what the message quotes.
        TScopedEnv Registry("ORVL_REGISTRY", Sandbox.Registry().c_str());
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey(D2007 + "Globals", TRegOpen::roCreate));
        Reg.WriteString("DefaultProjectsDirectory", "");
    }
    const std::string Before = ReadText(Sandbox.Registry());
    const TProgramRun Run = Silent(Sandbox, {});
    EXPECT_EQ(Run.ExitCode, 7) << Run.Errors;
    EXPECT_NE(Run.Errors.find("\\Bpl\\ lies at the root of a drive; set DefaultProjectsDirectory"),
              std::string::npos)
        << Run.Errors;
    EXPECT_EQ(ReadText(Sandbox.Registry()), Before);
    EXPECT_FALSE(HasProjectFiles(Sandbox, "D2007"));
}

} // namespace
