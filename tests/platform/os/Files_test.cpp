/*
 * Checks path splitting, mask matching, name lookup without regard to case, and file and folder
 * operations for Windows-style paths on a POSIX system. The disk tests each work in a TTempFolder
 * of their own, and the last test looks at the running program instead. Touch and Slurp go
 * straight to the streams with exact names, so what a test sets up and reads back does not depend
 * on the functions it checks. Those functions are often given backslashes and another case on
 * purpose, to show that they still reach the same entry.
 */
#include "platform/os/ExeDir.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"

#include "TempFolder.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Creates the file or replaces its content, and closes it by the end of the statement; the folder
// must already exist.
void Touch(const std::string& Path, const std::string& Bytes = "") {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Reads in binary mode so that CR and LF can be compared exactly.
std::string Slurp(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

} // namespace

TEST(PathText, SplittingAndDelimiters) {
    // The split falls after the last delimiter of either kind, so FilePath and FileName joined
    // give Path again. Ext keeps its dot and starts at the last one in the file name.
    struct TCase {
        const char* Path;
        const char* FilePath;
        const char* FileName;
        const char* Ext;
    } Cases[] = {
        {"C:\\Borland\\Bin\\DCC32.EXE", "C:\\Borland\\Bin\\", "DCC32.EXE", ".EXE"},
        {"/opt/orvl/Packages\\D7\\OrvCoreD7R.cfg", "/opt/orvl/Packages\\D7\\", "OrvCoreD7R.cfg", ".cfg"},
        {"name", "", "name", ""},
        {"folder.d/file", "folder.d/", "file", ""}, // a dot in the folder is no extension
        {"archive.tar.gz", "", "archive.tar.gz", ".gz"},
        {"trailing\\", "trailing\\", "", ""},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(ExtractFilePath(C.Path), C.FilePath) << C.Path;
        EXPECT_EQ(ExtractFileName(C.Path), C.FileName) << C.Path;
        EXPECT_EQ(ExtractFileExt(C.Path), C.Ext) << C.Path;
    }
    EXPECT_EQ(ChangeFileExt("a\\b.dpk", ".cfg"), "a\\b.cfg");
    // The name has no extension, so the new one is appended, and the dot in the folder's name is
    // left alone.
    EXPECT_EQ(ChangeFileExt("a.d\\b", ".cfg"), "a.d\\b.cfg");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a\\"), "a\\");
    EXPECT_EQ(IncludeTrailingPathDelimiter("a/"), "a/");
    // A delimiter of either kind is kept as it is; when there is none, a forward slash is added.
    EXPECT_EQ(IncludeTrailingPathDelimiter("a"), "a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\Delphi7\\"), "C:\\Delphi7");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("C:\\Delphi7"), "C:\\Delphi7");
    // The root keeps its slash, because without it the path would be empty.
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/"), "/");
}

TEST(PathText, MaskMatching) {
    // A question mark takes exactly one character: in "a.txt" it takes the dot, and the mask's own
    // dot then meets "t". In the last row "abd" fails at positions 0 and 3 and matches at 6.
    struct TCase {
        const char* Name;
        const char* Mask;
        bool Matches;
    } Cases[] = {
        {"Unit.dcu", "*.*", true},
        {"README", "*.*", true}, // "*.*" takes names without a dot too
        {".hidden", "*.*", true},
        {"Unit.DCU", "*.dcu", true},
        {"Unit.dcux", "*.dcu", false},
        {"OrvAppD7R.bpl", "Orv*R.bpl", true},
        {"OrvAppD7Dsgn.bpl", "Orv*R.bpl", false},
        {"a1.txt", "a?.txt", true},
        {"a.txt", "a?.txt", false},
        {"README", "*.", true},
        {"Éte.txt", "éTE.*", true},
        {"abcabcabd", "*abd", true}, // the star must retry further on
    };
    for (const TCase& C : Cases)
        EXPECT_EQ(MatchesMask(C.Name, C.Mask), C.Matches) << C.Name << " against " << C.Mask;
}

TEST(PathResolution, FindsNamesWithoutRegardToCaseAndAcceptsBackslashes) {
    TTempFolder Temp;
    mkdir((Temp / "Packages").c_str(), 0777);
    mkdir((Temp / "Packages/D2007").c_str(), 0777);
    Touch(Temp / "Packages/D2007/OrvCoreD11R.dpk");

    // Every part below the temporary folder is spelled in another case here, so each one has to be
    // looked up in its parent.
    EXPECT_EQ(ResolvePath(Temp.Path() + "\\packages\\d2007\\ORVCORED11R.DPK"),
              Temp / "Packages/D2007/OrvCoreD11R.dpk");
    EXPECT_TRUE(FileExists(Temp.Path() + "\\PACKAGES\\d2007\\orvcored11r.dpk"));
    EXPECT_TRUE(DirectoryExists(Temp.Path() + "\\packages\\D2007\\"));
    EXPECT_FALSE(FileExists(Temp.Path() + "\\packages\\D2007")); // a folder is not a file
    EXPECT_FALSE(DirectoryExists(Temp / "Packages/D2007/OrvCoreD11R.dpk"));
    // A missing name keeps its spelling below the part that was found, so new files land there.
    EXPECT_EQ(ResolvePath(Temp.Path() + "\\packages\\New\\File.cfg"), Temp / "Packages/New/File.cfg");
    // A trailing delimiter survives the lookup and comes back as a forward slash.
    EXPECT_EQ(ResolvePath(Temp.Path() + "\\packages\\"), Temp / "Packages/");

    // The exact name wins over a variant; among variants the choice does not depend on listing order.
    Touch(Temp / "Packages/D2007/readme.txt");
    // On a case-sensitive file system these are two separate files, which is what makes the lookup
    // ambiguous.
    Touch(Temp / "Packages/D2007/README.txt");
    EXPECT_EQ(ResolvePath(Temp / "Packages/D2007/readme.txt"), Temp / "Packages/D2007/readme.txt");
    // This spelling equals neither file, and the one expected comes first in byte order, capitals
    // sorting before small letters.
    EXPECT_EQ(ResolvePath(Temp / "Packages/D2007/Readme.TXT"), Temp / "Packages/D2007/README.txt");
}

TEST(FileOperations, DeleteCreateAndRemove) {
    TTempFolder Temp;
    Touch(Temp / "Unit.DCU");
    EXPECT_TRUE(DeleteFile(Temp.Path() + "\\unit.dcu"));
    EXPECT_FALSE(FileExists(Temp / "Unit.DCU"));
    EXPECT_FALSE(DeleteFile(Temp / "Unit.DCU"));

    // Creates both missing levels in one call and accepts the trailing delimiter.
    EXPECT_TRUE(ForceDirectories(Temp.Path() + "\\Libs\\D7\\"));
    EXPECT_TRUE(DirectoryExists(Temp / "Libs/D7"));
    EXPECT_FALSE(DeleteFile(Temp / "Libs/D7")); // folders are not deleted as files
    EXPECT_FALSE(CreateDir(Temp / "libs"));     // it exists under another case
    EXPECT_TRUE(RemoveDir(Temp / "libs/d7"));
    Touch(Temp / "plain");
    // A plain file stands where a folder is needed, which is answered with false and not with an
    // exception.
    EXPECT_FALSE(ForceDirectories(Temp / "plain/sub"));
}

TEST(FileOperations, ListsEveryKindOfEntryByMaskSortedWithoutCase) {
    TTempFolder Temp;
    Touch(Temp / "b.dcu", "12345");
    Touch(Temp / "A.DCU");
    Touch(Temp / ".hidden.dcu");
    Touch(Temp / "c.pas");
    mkdir((Temp / "sub.dcu").c_str(), 0777);
    Touch(Temp / "sub.dcu/inner.dcu");

    std::vector<TFileEntry> Entries = ListFolder(Temp.Path() + "\\", "*.dcu");
    // Four of the entries match: c.pas fails the mask, and inner.dcu is not listed because
    // subfolders are not searched. The test stops here on another count, since the entries are
    // indexed below.
    ASSERT_EQ(Entries.size(), 4u);
    EXPECT_EQ(Entries[0].Name, ".hidden.dcu");
    EXPECT_TRUE(Entries[0].IsHidden);
    EXPECT_EQ(Entries[1].Name, "A.DCU");
    EXPECT_EQ(Entries[2].Name, "b.dcu");
    EXPECT_EQ(Entries[2].Size, 5u);
    EXPECT_EQ(Entries[3].Name, "sub.dcu");
    EXPECT_TRUE(Entries[3].IsFolder);
    // The mask takes the five direct entries; the system's own "." and ".." are not among them.
    EXPECT_EQ(ListFolder(Temp.Path(), "*.*").size(), 5u);
    EXPECT_TRUE(ListFolder(Temp / "missing", "*.*").empty());
}

TEST(TextFiles, WritesCrlfAfterEveryLine) {
    TTempFolder Temp;
    WriteTextFile(Temp / "a.cfg", {"-$A8", "", "-N\"C:\\Libs\\D7\""});
    EXPECT_EQ(Slurp(Temp / "a.cfg"), "-$A8\r\n\r\n-N\"C:\\Libs\\D7\"\r\n");
    WriteTextFile(Temp / "a.cfg", {"x"}); // replaces the whole file
    EXPECT_EQ(Slurp(Temp / "a.cfg"), "x\r\n");
    // The other spelling must find the existing a.cfg and empty it, not create a second file
    // beside it.
    WriteTextFile(Temp.Path() + "\\A.CFG", {});
    EXPECT_EQ(Slurp(Temp / "a.cfg"), "");

    try {
        WriteTextFile(Temp.Path() + "\\missing\\b.cfg", {"x"});
        FAIL() << "no error for a missing folder";
    } catch (const EFCreateError& Error) {
        // The error repeats the path as the caller wrote it, backslash included, together with the
        // system's reason.
        EXPECT_NE(std::string(Error.what()).find("missing\\b.cfg"), std::string::npos) << Error.what();
        EXPECT_NE(std::string(Error.what()).find("No such file"), std::string::npos) << Error.what();
    }
}

// Generated files are written beside their target and renamed over it: a link planted at the target is
// replaced, never written through; a write cut short (a file size limit) leaves the old file whole and
// no stray file behind; a read-only file is refused as a write in place would be.
TEST(TextFiles, AWholeWriteReplacesALinkAndAFailedOneLeavesTheOldFile) {
    TTempFolder Temp;
    Touch(Temp / "victim.txt", "keep me");
    std::filesystem::create_symlink(Temp / "victim.txt", Temp / "OrvCoreD7R.cfg");
    WriteTextFile(Temp / "OrvCoreD7R.cfg", {"-$A8"});
    EXPECT_EQ(Slurp(Temp / "victim.txt"), "keep me") << "written through the link";
    EXPECT_FALSE(std::filesystem::is_symlink(Temp / "OrvCoreD7R.cfg"));
    EXPECT_EQ(Slurp(Temp / "OrvCoreD7R.cfg"), "-$A8\r\n");

    const std::string Old = "old content\r\n";
    Touch(Temp / "big.bdsproj", Old);
    // The limit is set in a child because it applies to the whole process and an ordinary user
    // cannot lift it again.
    const pid_t Pid = fork();
    if (Pid == 0) {
        // 4 KB is all the child may write; the new file needs 64 KB.
        rlimit Limit{4096, 4096};
        setrlimit(RLIMIT_FSIZE, &Limit);
        try {
            // 1000 lines of 62 characters plus CRLF make 64000 bytes, far more than the 4096
            // allowed.
            WriteTextFile(Temp / "big.bdsproj", std::vector<std::string>(1000, std::string(62, 'x')));
        } catch (const EFCreateError& Error) {
            _exit(std::string(Error.what()).find("big.bdsproj") != std::string::npos ? 10 : 11);
        }
        _exit(12);
    }
    int Status = 0;
    ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
    ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
    EXPECT_EQ(WEXITSTATUS(Status), 10) << "11: the error named another file, 12: no error";
    EXPECT_EQ(Slurp(Temp / "big.bdsproj"), Old);

    if (geteuid() != 0) { // the superuser writes read-only files all the same
        Touch(Temp / "locked.cfg", "locked");
        chmod((Temp / "locked.cfg").c_str(), 0444);
        // Renaming over a file needs write permission on the folder and not on the file, so the
        // refusal has to come from looking at the target's own permissions.
        EXPECT_THROW(WriteTextFile(Temp / "locked.cfg", {"x"}), EFCreateError);
        EXPECT_EQ(Slurp(Temp / "locked.cfg"), "locked");
    }
    std::vector<std::string> Names;
    for (const auto& Entry : std::filesystem::directory_iterator(Temp.Path()))
        Names.push_back(Entry.path().filename().string());
    std::sort(Names.begin(), Names.end());
    // The order is that of the byte-wise sort above, which puts the capital O before the small
    // letters.
    const std::vector<std::string> Expected =
        geteuid() != 0 ? std::vector<std::string>{"OrvCoreD7R.cfg", "big.bdsproj", "locked.cfg", "victim.txt"}
                       : std::vector<std::string>{"OrvCoreD7R.cfg", "big.bdsproj", "victim.txt"};
    EXPECT_EQ(Names, Expected) << "no temporary file left";
}

TEST(FileOperations, LinksAreToldFromWhatTheyPointTo) {
    TTempFolder Temp;
    Touch(Temp / "file");
    std::filesystem::create_directory(Temp / "folder");
    std::filesystem::create_symlink(Temp / "file", Temp / "file-link");
    std::filesystem::create_directory_symlink(Temp / "folder", Temp / "folder-link");
    EXPECT_FALSE(IsLink(Temp / "file"));
    EXPECT_FALSE(IsLink(Temp / "folder"));
    EXPECT_FALSE(IsLink(Temp / "missing"));
    EXPECT_TRUE(IsLink(Temp / "file-link"));
    // The system follows a link whose path ends in a slash, so the delimiter has to go before the
    // link itself can be examined.
    EXPECT_TRUE(IsLink(Temp.Path() + "\\FOLDER-LINK\\"));
    std::vector<std::string> Links;
    for (const TFileEntry& Entry : ListFolder(Temp.Path(), "*"))
        if (Entry.IsLink)
            Links.push_back(Entry.Name);
    EXPECT_EQ(Links, (std::vector<std::string>{"file-link", "folder-link"}));
}

TEST(TextFiles, ReadsLinesEndedByCrLfOrBoth) {
    struct TCase {
        const char* Why;
        // A std::string and not a char pointer, because the UTF-16 row contains zero bytes and is
        // built with its length of 8.
        std::string Bytes;
        // A final line end adds no empty line. In the mixed row CRLF ends "a", LF ends an empty
        // line, a lone CR ends "b", and the last CRLF ends another empty line.
        std::vector<std::string> Lines;
    } Cases[] = {
        {"CRLF", "a\r\nb\r\n", {"a", "b"}},
        {"LF without a final end", "a\nb", {"a", "b"}},
        {"lone CR", "a\rb\r", {"a", "b"}},
        {"mixed, with empty lines", "a\r\n\nb\r\r\n", {"a", "", "b", ""}},
        {"UTF-8 mark dropped", "\xEF\xBB\xBF{$DESCRIPTION 'x'}\r\n", {"{$DESCRIPTION 'x'}"}},
        {"Windows-1252 converted", "caf\xE9 \x80\r\n", {"caf\xC3\xA9 \xE2\x82\xAC"}},
        {"UTF-16LE with its mark",
         std::string("\xFF\xFE"
                     "a\0\n\0b\0",
                     8),
         {"a", "b"}},
        {"empty", "", {}},
    };
    TTempFolder Temp;
    for (const TCase& C : Cases) {
        Touch(Temp / "t.dpk", C.Bytes);
        EXPECT_EQ(ReadTextLines(Temp / "t.dpk"), C.Lines) << C.Why;
    }
    EXPECT_THROW(ReadTextLines(Temp / "none.dpk"), EFOpenError);
    // Opening a folder for reading can succeed on POSIX systems, so it must be turned down
    // explicitly to give the same error as a missing file.
    EXPECT_THROW(ReadTextLines(Temp.Path()), EFOpenError);
}

TEST(ExecutableFolder, IsTheFolderOfTheRunningProgramWithItsDelimiter) {
    std::string Folder = ExeDir();
    // Stops here if the folder is empty, because back() on an empty string is undefined.
    ASSERT_FALSE(Folder.empty());
    EXPECT_EQ(Folder.back(), '/');
    // Folder and name join without adding anything, so callers can append a file name directly.
    EXPECT_EQ(Folder + ExtractFileName(ExeFileName()), ExeFileName());
    EXPECT_TRUE(FileExists(ExeFileName()));
}
