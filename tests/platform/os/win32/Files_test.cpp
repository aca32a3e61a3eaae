#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"

#include "WinTestSupport.h"

#include <cerrno>
#include <filesystem>
#include <functional>
#include <gtest/gtest.h>
#include <windows.h>

// The layer's DeleteFile is ours; windows.h makes the name a macro for its own.
#undef DeleteFile

// Names are UTF-8 in the program and UTF-16 in the system's wide calls: a name that the ANSI code page
// cannot hold (Greek, CJK) must survive every operation, which the A-calls would turn into '?'.
TEST(Win32Files, NamesOutsideTheAnsiCodePageSurviveEveryOperation) {
    TTempFolder Temp;
    const std::string Folder = Temp / "Biblioth\xC3\xA8que \xCE\xA9 \xE6\x96\x87";
    const std::string File = Folder + "\\Unit\xCE\xA9.pas";
    ASSERT_TRUE(ForceDirectories(Folder + "\\Sub"));
    WriteTextFile(File, {"unit X;", "\xCE\xA9"});
    EXPECT_TRUE(FileExists(File));
    EXPECT_FALSE(DirectoryExists(File));
    EXPECT_EQ(ReadFileBytes(File), "unit X;\r\n\xCE\xA9\r\n");
    EXPECT_EQ(ReadTextLines(File), (std::vector<std::string>{"unit X;", "\xCE\xA9"}));

    std::vector<TFileEntry> Entries = ListFolder(Folder, "*");
    ASSERT_EQ(Entries.size(), 2u);
    EXPECT_EQ(Entries[0].Name, "Sub");
    EXPECT_TRUE(Entries[0].IsFolder);
    EXPECT_EQ(Entries[1].Name, "Unit\xCE\xA9.pas");
    EXPECT_EQ(Entries[1].Size, 13u);

    EXPECT_TRUE(DeleteFile(File));
    EXPECT_FALSE(FileExists(File));
    EXPECT_TRUE(RemoveDir(Folder + "\\Sub\\"));
    EXPECT_TRUE(RemoveDir(Folder));
}

TEST(Win32Files, PathsTakeEitherDelimiterAndAnyCase) {
    TTempFolder Temp;
    ASSERT_TRUE(ForceDirectories(Temp.Path() + "/Libs/D2007/"));
    WriteTextFile(Temp / "Libs\\D2007\\OrvCore.dcu", {});
    EXPECT_EQ(ResolvePath("C:/a\\b/c.txt"), "C:\\a\\b\\c.txt");
    EXPECT_EQ(IncludeTrailingPathDelimiter("C:\\Libs"), "C:\\Libs\\");
    EXPECT_TRUE(FileExists(Temp.Path() + "/LIBS/d2007/orvcore.DCU"));
    EXPECT_TRUE(DirectoryExists(Temp.Path() + "\\libs\\D2007\\"));
    EXPECT_TRUE(ForceDirectories(Temp.Path())); // an existing folder is fine
}

TEST(Win32Files, ListingsUseTheLayersMaskNotTheSystems) {
    TTempFolder Temp;
    for (const char* Name : {"b.dcu", "A.DCU", "c.dcux", "d.dcp", "OrvCoreD11R.bpl"})
        WriteTextFile(Temp / Name, {});
    ASSERT_TRUE(CreateDir(Temp / "x.dcu"));
    struct TCase {
        const char* Mask;
        std::vector<std::string> Names;
    } Cases[] = {
        // The system's own matching would add c.dcux through its short name C~1.DCU.
        {"*.dcu", {"A.DCU", "b.dcu", "x.dcu"}},
        {"?.dc?", {"A.DCU", "b.dcu", "d.dcp", "x.dcu"}},
        {"orvcore*.bpl", {"OrvCoreD11R.bpl"}},
        {"*.res", {}},
    };
    for (const TCase& C : Cases) {
        std::vector<std::string> Names;
        for (const TFileEntry& Entry : ListFolder(Temp.Path(), C.Mask))
            Names.push_back(Entry.Name);
        EXPECT_EQ(Names, C.Names) << C.Mask;
    }
    EXPECT_TRUE(ListFolder(Temp / "missing", "*").empty());
}

TEST(Win32Files, FailuresNameTheFileAndLoseNothing) {
    TTempFolder Temp;
    WriteTextFile(Temp / "kept.txt", {"kept"});
    ASSERT_TRUE(CreateDir(Temp / "Folder"));

    EXPECT_FALSE(CreateDir(Temp / "Folder"));             // exists already
    EXPECT_FALSE(ForceDirectories(Temp / "kept.txt\\x")); // a file in the way
    EXPECT_FALSE(RemoveDir(Temp.Path()));                 // not empty
    errno = 0;
    EXPECT_FALSE(DeleteFile(Temp / "Folder"));
    EXPECT_EQ(errno, EISDIR);
    EXPECT_TRUE(DirectoryExists(Temp / "Folder"));
    EXPECT_FALSE(DeleteFile(Temp / "missing.txt"));

    struct TCase {
        const char* Why;
        std::function<void()> Call;
        std::string Names;
    } Cases[] = {
        {"missing folder", [&] { WriteTextFile(Temp / "no\\such.cfg", {"x"}); }, Temp / "no\\such.cfg"},
        {"missing file", [&] { ReadFileBytes(Temp / "missing.txt"); }, Temp / "missing.txt"},
        {"a folder", [&] { ReadFileBytes(Temp / "Folder"); }, Temp / "Folder"},
    };
    for (const TCase& C : Cases) {
        try {
            C.Call();
            ADD_FAILURE() << C.Why << ": no error";
        } catch (const EOSError& Error) {
            EXPECT_NE(std::string(Error.what()).find("\"" + C.Names + "\""), std::string::npos)
                << C.Why << ": " << Error.what();
        }
    }
    EXPECT_EQ(ReadTextLines(Temp / "kept.txt"), std::vector<std::string>{"kept"});
}

// Generated files are written beside their target and renamed over it: the whole new text or the old
// file, never a mix; a read-only file is refused and kept; no temporary file stays; a symbolic link at
// the target (where the system lets the test make one) is replaced, not written through.
TEST(Win32Files, AWholeWriteReplacesTheFileOrLeavesItAsItWas) {
    TTempFolder Temp;
    WriteTextFile(Temp / "OrvCoreD7R.cfg", std::vector<std::string>(1000, std::string(70, 'a')));
    WriteTextFile(Temp / "OrvCoreD7R.cfg", {"-$A8"});
    EXPECT_EQ(ReadFileBytes(Temp / "OrvCoreD7R.cfg"), "-$A8\r\n");

    WriteTextFile(Temp / "locked.RC", {"locked"});
    ASSERT_TRUE(
        SetFileAttributesW(std::filesystem::path(Temp / "locked.RC").c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_THROW(WriteTextFile(Temp / "locked.RC", {"x"}), EFCreateError);
    EXPECT_EQ(ReadFileBytes(Temp / "locked.RC"), "locked\r\n");
    SetFileAttributesW(std::filesystem::path(Temp / "locked.RC").c_str(), FILE_ATTRIBUTE_NORMAL);

    WriteTextFile(Temp / "victim.txt", {"precious"});
    const std::wstring Link = std::filesystem::path(Temp / "OrvCoreD7Dsgn.cfg").wstring();
    const std::wstring Target = std::filesystem::path(Temp / "victim.txt").wstring();
    if (CreateSymbolicLinkW(Link.c_str(), Target.c_str(), 0x2 /* unprivileged create */) ||
        CreateSymbolicLinkW(Link.c_str(), Target.c_str(), 0)) {
        // Wine makes such a link a link of the host's file system and does not report it as a reparse
        // point, so only the replacement itself can be checked there.
        const bool SeenAsLink = IsLink(Temp / "OrvCoreD7Dsgn.cfg");
        WriteTextFile(Temp / "OrvCoreD7Dsgn.cfg", {"-$A8"});
        EXPECT_EQ(ReadFileBytes(Temp / "victim.txt"), "precious\r\n") << "written through the link";
        if (SeenAsLink) {
            EXPECT_FALSE(IsLink(Temp / "OrvCoreD7Dsgn.cfg"));
        }
    }
    for (const TFileEntry& Entry : ListFolder(Temp.Path(), "*"))
        EXPECT_EQ(Entry.Name.find(".tmp"), std::string::npos) << Entry.Name << " stayed";
}

TEST(Win32Files, ABatchReplacesItsFilesOnlyAtItsCommitAndRefusesAReadOnlyOne) {
    TTempFolder Temp;
    WriteTextFile(Temp / "OrvCoreD7R.cfg", {"old"});
    WriteTextFile(Temp / "locked.RC", {"locked"});
    ASSERT_TRUE(
        SetFileAttributesW(std::filesystem::path(Temp / "locked.RC").c_str(), FILE_ATTRIBUTE_READONLY));
    {
        TDurableBatch Batch;
        Batch.WriteText(Temp / "OrvCoreD7R.cfg", {"-$A8"});
        Batch.Write(Temp / "OrvCoreD7R.RC", "script");
        EXPECT_THROW(Batch.Write(Temp / "locked.RC", "x"), EFCreateError);
        EXPECT_EQ(ReadFileBytes(Temp / "OrvCoreD7R.cfg"), "old\r\n");
        EXPECT_FALSE(FileExists(Temp / "OrvCoreD7R.RC"));
        Batch.Commit();
    }
    EXPECT_EQ(ReadFileBytes(Temp / "OrvCoreD7R.cfg"), "-$A8\r\n");
    EXPECT_EQ(ReadFileBytes(Temp / "OrvCoreD7R.RC"), "script");
    EXPECT_EQ(ReadFileBytes(Temp / "locked.RC"), "locked\r\n");
    SetFileAttributesW(std::filesystem::path(Temp / "locked.RC").c_str(), FILE_ATTRIBUTE_NORMAL);
}
