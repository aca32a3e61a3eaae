// The command line's parsing and the look-ups the unattended run makes: the IDE a name names, the
// catalogue package a name names.

#include "app/Unattended.h"
#include "ide/DelphiCompilersUtils.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using TArgs = std::vector<std::string>;

// Each row is one argument list, the kind it must parse to and, for a refusal, words its message
// must hold. Several rows settle which rule comes first: "-silent -bogus --HELP" is help although
// "-bogus" alone would be refused, and "-firstinst -silent" is refused because "-silent" makes it
// a command-line run. "-uninst" alone still opens the wizard, while "-ide D7" alone is refused for
// its missing "-silent".
TEST(ParseCommand, ReadsEveryFormAndRefusesBadInputWithAReason) {
    const struct {
        TArgs Arguments;
        TCommandKind Kind;
        const char* Why; // the refusal's text contains this (ckUsageError)
    } cases[] = {
        {{}, TCommandKind::ckWizard, ""},
        {{"-uninst"}, TCommandKind::ckWizard, ""},
        // An option of the command line anywhere makes it a command-line run, in any spelling.
        {{"-firstinst", "-silent"}, TCommandKind::ckUsageError, "-firstinst opens the wizard"},
        {{"-Silent"}, TCommandKind::ckSilent, ""},
        {{"-help"}, TCommandKind::ckHelp, ""},
        {{"-?"}, TCommandKind::ckHelp, ""},
        {{"-list"}, TCommandKind::ckList, ""},
        {{"-list", "-ide", "D7"}, TCommandKind::ckUsageError, "-list takes no other argument"},
        {{"-silent"}, TCommandKind::ckSilent, ""},
        {{"-silent", "-uninst", "-ide", "D7"}, TCommandKind::ckSilent, ""},
        {{"-silent", "-uninst", "-repair"}, TCommandKind::ckUsageError, "not together"},
        {{"-silent", "-uninst", "-uninst"}, TCommandKind::ckUsageError, "once"},
        {{"-silent", "-ide"}, TCommandKind::ckUsageError, "-ide needs a value"},
        {{"-silent", "-ide", "-log", "x"}, TCommandKind::ckUsageError, "-ide needs a value"},
        {{"-silent", "-ide", "  "}, TCommandKind::ckUsageError, "-ide needs a value"},
        {{"-silent", "-ide", "D7", "-ide", "D7"}, TCommandKind::ckUsageError, "-ide may be given once"},
        {{"-silent", "-log", "a", "-log", "b"}, TCommandKind::ckUsageError, "-log may be given once"},
        {{"-silent", "-result"}, TCommandKind::ckUsageError, "-result needs a value"},
        {{"-silent", "-packages", "OrvApp,,OrvLed"}, TCommandKind::ckUsageError, "empty name"},
        {{"-silent", "-packages", "OrvApp,"}, TCommandKind::ckUsageError, "empty name"},
        {{"-silent", "-uninst", "-packages", "OrvApp"}, TCommandKind::ckUsageError, "install only"},
        {{"-silent", "-verbose"}, TCommandKind::ckUsageError, "unknown argument \"-verbose\""},
        {{"-silent", "D7"}, TCommandKind::ckUsageError, "unknown argument"},
        // Any order, "-", "--" or "/", any letter case; a value also after "=".
        {{"-ide", "D7", "-silent"}, TCommandKind::ckSilent, ""},
        {{"--silent"}, TCommandKind::ckSilent, ""},
        {{"/SILENT"}, TCommandKind::ckSilent, ""},
        {{"/VerySilent"}, TCommandKind::ckSilent, ""},
        {{"/IDE=D7", "/silent"}, TCommandKind::ckSilent, ""},
        {{"--LIST", "/Json"}, TCommandKind::ckList, ""},
        {{"-json"}, TCommandKind::ckUsageError, "-json goes with -list, which is missing"},
        {{"-silent", "-json"}, TCommandKind::ckUsageError, "-json goes with -list, not with -silent"},
        {{"/h"}, TCommandKind::ckHelp, ""},
        {{"-silent", "-bogus", "--HELP"}, TCommandKind::ckHelp, ""},
        {{"-silent=yes"}, TCommandKind::ckUsageError, "-silent takes no value"},
        {{"---silent"}, TCommandKind::ckWizard, ""}, // no option's spelling: the wizard ignores it
        {{"-silent", "-timeout", "30"}, TCommandKind::ckSilent, ""},
        {{"-silent", "-timeout", "0"}, TCommandKind::ckUsageError, "no whole number of seconds"},
        {{"-silent", "-timeout", "1.5"}, TCommandKind::ckUsageError, "no whole number of seconds"},
        {{"-silent", "-timeout", "99999999999"}, TCommandKind::ckUsageError, "no whole number of seconds"},
        {{"-silent", "-log", "-"}, TCommandKind::ckUsageError, "name a file"},
        {{"-list", "-silent"}, TCommandKind::ckUsageError, "do not go together"},
        {{"-ide", "D7"}, TCommandKind::ckUsageError, "-ide goes with -silent, which is missing"},
        {{"-silent", "-repair", "-platforms", "win32,win64"}, TCommandKind::ckSilent, ""},
        {{"-silent", "-platforms", "win32,arm64"}, TCommandKind::ckUsageError, "unknown platform \"arm64\""},
        {{"-silent", "-platforms", "win32,"}, TCommandKind::ckUsageError, "empty name"},
        {{"-silent", "-platforms"}, TCommandKind::ckUsageError, "-platforms needs a value"},
        {{"-silent", "-platforms", "win32", "-platforms", "win64"}, TCommandKind::ckUsageError, "once"},
        {{"-silent", "-uninst", "-platforms", "win64"}, TCommandKind::ckUsageError, "removes every platform"},
        {{"/Replace-Other-Copies", "-silent"}, TCommandKind::ckSilent, ""},
        {{"-silent", "-repair", "-replace-other-copies"}, TCommandKind::ckUsageError, "an install only"},
        {{"-replace-other-copies"}, TCommandKind::ckUsageError, "goes with -silent, which is missing"},
    };
    // The rows do not depend on one another, and the EXPECT checks let the loop go on, so one run
    // reports every failing row.
    for (const auto& c : cases) {
        // Prints the row's arguments with a failure, since the rows have no names of their own.
        SCOPED_TRACE(testing::PrintToString(c.Arguments));
        const TCommand command = ParseCommand(c.Arguments);
        EXPECT_EQ(command.Kind, c.Kind) << command.Error;
        // find("") returns 0 for any text, so a row with an empty Why checks the kind alone. A
        // refusal row must also carry its own words, so it cannot pass by being refused for
        // another reason.
        EXPECT_NE(command.Error.find(c.Why), std::string::npos) << command.Error;
    }
}

// Checks the parsed fields rather than the kind: values are trimmed at both ends but keep their
// inner blanks, so " Delphi 2007 " becomes "Delphi 2007" and "out dir/r.json" stays whole.
TEST(ParseCommand, OptionsComeInAnyOrderWithTheirValues) {
    const TCommand command =
        ParseCommand({"-silent", "-result", "out dir/r.json", "-packages", " OrvApp , OrvCharts", "-log",
                      "run.log", "-ide", " Delphi 2007 "});
    // Stops here on a refusal and prints its reason, because the field checks below only mean
    // something for an accepted command.
    ASSERT_EQ(command.Kind, TCommandKind::ckSilent) << command.Error;
    EXPECT_EQ(command.Task, TSilentTask::stInstall);
    EXPECT_EQ(command.Ide, "Delphi 2007");
    EXPECT_TRUE(command.PackagesGiven);
    // The list is split at its commas and each name is trimmed by itself: " OrvApp , OrvCharts"
    // gives "OrvApp" and "OrvCharts".
    EXPECT_EQ(command.Packages, (TArgs{"OrvApp", "OrvCharts"}));
    EXPECT_EQ(command.LogFile, "run.log");
    EXPECT_EQ(command.ResultFile, "out dir/r.json");

    // With neither "-repair" nor "-uninst" the task is the install checked above; "-repair"
    // switches it.
    EXPECT_EQ(ParseCommand({"-silent", "-repair"}).Task, TSilentTask::stRepair);
    // Only the first "=" parts option from value, so "/LOG=a=b.log" yields the file name "a=b.log"
    // with its own "=" kept.
    EXPECT_EQ(ParseCommand({"/LOG=a=b.log", "/silent"}).LogFile, "a=b.log");
    EXPECT_EQ(ParseCommand({"-silent", "--timeout=90"}).TimeoutSeconds, 90u);
    // A refused command line keeps a result file read without fault, to write the refusal there.
    EXPECT_EQ(ParseCommand({"-silent", "-bogus", "-result", "r.json"}).ResultFile, "r.json");
    // Giving "-result" twice is a fault of that very option, so neither a.json nor b.json is kept.
    // The line above differs in that its fault lies in another option.
    EXPECT_EQ(ParseCommand({"-silent", "-result", "a.json", "-result", "b.json"}).ResultFile, "");
    // The two Given flags tell an option that was left out from one that was used, which the list
    // alone does not say.
    EXPECT_FALSE(ParseCommand({"-silent"}).PackagesGiven);
    EXPECT_FALSE(ParseCommand({"-silent"}).PlatformsGiven);

    // Spelt as the IDE spells them, once each, in the order given.
    const TCommand platforms = ParseCommand({"-silent", "-platforms", " WIN64 ,win32,Win64"});
    // Checked first so that a refusal shows its message instead of an unexplained empty list.
    ASSERT_EQ(platforms.Kind, TCommandKind::ckSilent) << platforms.Error;
    EXPECT_TRUE(platforms.PlatformsGiven);
    // " WIN64 " is trimmed and matched whatever its case, then stored as "Win64"; "win32" becomes
    // "Win32". The third entry, "Win64", repeats the first and is dropped, so two names remain in
    // the order of first mention.
    EXPECT_EQ(platforms.Platforms, (TArgs{"Win64", "Win32"}));
}

// Builds a small registry file with two IDEs in it, points ORVL_REGISTRY at it, and looks names up
// in what TDelphiCompilers finds there. The package look-up at the end needs none of that set-up.
TEST(Unattended, IdeNamesAndPackageNames) {
    // mkdtemp writes the chosen name over the six X characters, so this must be a writable array
    // and not a pointer to a literal.
    char pattern[] = "/tmp/orvl-unattended-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    // Copied only after mkdtemp has succeeded; before that the array still holds the pattern.
    const std::string root = pattern;
    {
        // The inner scope closes the stream, which flushes the file to disk before anything reads
        // it.
        std::ofstream out(root + "/HKCU.reg", std::ios::binary);
        out << "Windows Registry Editor Version 5.00\n";
        // The look-ups below find these two keys as versions 70 and 110. RootDir is the temporary
        // folder, so it names a directory that exists.
        for (const char* key : {"SOFTWARE\\Borland\\Delphi\\7.0", "SOFTWARE\\Borland\\BDS\\5.0"})
            out << "\n[HKEY_CURRENT_USER\\" << key << "]\n\"RootDir\"=\"" << root << "\"\n";
    }
    const char* old = std::getenv("ORVL_REGISTRY");
    // Copies the text at once, because the pointer from getenv may no longer be valid after the
    // setenv below.
    const std::string saved = old ? old : "";
    // Has to come before the TDelphiCompilers object is made; the last argument, 1, replaces a
    // value that is already set.
    setenv("ORVL_REGISTRY", (root + "/HKCU.reg").c_str(), 1);
    {
        // The scope ends this object before the variable is put back and the folder is deleted.
        TDelphiCompilers compilers;
        // Exactly the two keys written above must be found, otherwise a name in the table could
        // match an IDE that the test did not set up.
        ASSERT_EQ(compilers.Count(), 2);
        const struct {
            const char* Name;
            int Version; // 0: none
        } cases[] = {
            {"Delphi 2007", 110},
            {"delphi 7", 70},
            {"D2007", 110},
            {"d7", 70},
            {"110", 110},
            // "7" is a short form of Delphi 7 since -ide takes them; "Delphi" fits both.
            {"70", 70},
            {"Delphi 6", 0},
            {"D6", 0},
            {"Delphi", 0},
            {"7", 70},
        };
        // A name may be the full one, a short form or the version number, in any letter case.
        // "Delphi 6" and "D6" are well formed but not installed, and "Delphi" is ambiguous, so all
        // three find nothing.
        for (const auto& c : cases) {
            const TDelphiCompiler* ide = FindIde(compilers, c.Name);
            // A null result is turned into 0, the table's value for no match, so one comparison
            // serves both outcomes and never reads through a null pointer.
            EXPECT_EQ(ide ? ide->Version : 0, c.Version) << c.Name;
        }
    }
    // An empty saved text is treated as no variable, so it is unset; otherwise the former value
    // goes back for the tests that run later in this process.
    if (saved.empty())
        unsetenv("ORVL_REGISTRY");
    else
        setenv("ORVL_REGISTRY", saved.c_str(), 1);
    // Comes last, once ORVL_REGISTRY no longer names a file inside the folder.
    std::filesystem::remove_all(root);

    const std::vector<std::string> catalogue = {"OrvCore", "OrvApp", "OrvCharts"};
    // Case is ignored, but the answer is in the catalogue's spelling, not the caller's.
    EXPECT_EQ(CataloguePackage(catalogue, "orvcharts"), "OrvCharts");
    // The whole name must match: "OrvChart" is only the beginning of "OrvCharts", and an empty
    // string reports that nothing was found.
    EXPECT_EQ(CataloguePackage(catalogue, "OrvChart"), "");
}

} // namespace
