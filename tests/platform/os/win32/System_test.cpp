#include "platform/os/ExeDir.h"
#include "platform/os/Files.h"
#include "platform/os/Process.h"
#include "platform/os/SpecialFolders.h"
#include "platform/os/TextCodec.h"
#include "platform/os/WindowSearch.h"

#include "WinTestSupport.h"

#include <gtest/gtest.h>

TEST(Win32System, ExeDirIsTheFolderOfTheRunningProgramWithItsBackslash) {
    std::string Folder = ExeDir();
    ASSERT_FALSE(Folder.empty());
    EXPECT_EQ(Folder.back(), '\\');
    EXPECT_TRUE(FileExists(Folder + "orvl_os_win32_tests.exe")) << Folder;
    EXPECT_EQ(ExeFileName(), Folder + ExtractFileName(ExeFileName()));
}

TEST(Win32System, TheShellGivesTheDocumentsFolder) {
    std::string Documents;
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_PERSONAL, Documents));
    EXPECT_TRUE(Documents.size() > 3 && Documents[1] == ':' && Documents[2] == '\\') << Documents;
    EXPECT_NE(Documents.back(), '\\');
    EXPECT_TRUE(DirectoryExists(Documents)) << Documents;
    std::string Unchanged = "kept";
    EXPECT_FALSE(GetSpecialFolderPath(0x7777, Unchanged));
    EXPECT_EQ(Unchanged, "kept");

    // The all-users documents, where the newer IDEs keep their shared packages.
    std::string Common;
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS, Common));
    EXPECT_TRUE(Common.size() > 3 && Common[1] == ':' && Common[2] == '\\') << Common;
    EXPECT_NE(Common, Documents);
    EXPECT_TRUE(DirectoryExists(Common)) << Common;
}

// FindWindowA finds a top-level window of another program, as the start-up looks for the IDE's.
TEST(Win32System, FindWindowFindsAnotherProgramsWindowByClassAndTitle) {
    TProcess Ide;
    ASSERT_TRUE(Ide.Start(QuoteArgument(ChildProgram()) + " window TAppBuilder \"Delphi 7 - Project1\"", ""));
    char Ready[6] = {};
    if (Ide.Read(Ready, sizeof Ready) != 6)
        FAIL() << "the child could not make a window (exit " << Ide.Wait()
               << "); under Wine windows need an X server: run the tests under xvfb-run";
    ASSERT_EQ(std::string(Ready, 6), "ready\n");

    struct TCase {
        const char* Class;
        const char* Title;
        bool Found;
    } Cases[] = {
        {"TAppBuilder", nullptr, true},
        {"tappbuilder", nullptr, true}, // letter case does not matter
        {"TAppBuilder", "Delphi 7 - Project1", true},
        {"TAppBuilder", "Delphi 7", false},
        {"TPropertyInspector", nullptr, false},
        {"TAppBuilder\xCE\xA9", nullptr, false}, // a name outside the code page finds nothing
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(FindTopLevelWindow(C.Class, C.Title) != 0, C.Found)
            << C.Class << " / " << (C.Title ? C.Title : "any");

    Ide.CloseInput();
    EXPECT_EQ(ReadAll(Ide), "");
    EXPECT_EQ(Ide.Wait(), 0);
    EXPECT_EQ(FindTopLevelWindow("TAppBuilder", nullptr), 0u);
}

// The code page of the IDE's files is the system's ANSI code page (Windows-1252 under Wine's default
// western locale, which these cases assume); what it cannot hold becomes '?', as the system writes it.
TEST(Win32System, TheIdesCodePageIsTheSystemsAnsiCodePage) {
    struct TCase {
        std::string Utf8;
        std::string Ansi;
    } Cases[] = {
        {"\xC3\xA9"
         "dition \xE2\x80\x94 ORVL",
         "\xE9"
         "dition \x97 ORVL"},
        {"\xCE\xA9", "?"},
        {"", ""},
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(Utf8ToAnsi(C.Utf8), C.Ansi) << C.Utf8;
    EXPECT_EQ(AnsiToUtf8("\xE9"
                         "dition \x97"),
              "\xC3\xA9"
              "dition \xE2\x80\x94");
}
