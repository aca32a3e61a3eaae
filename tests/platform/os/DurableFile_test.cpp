// The one durable write, with a fresh temporary file and with the reused one the registry file keeps:
// the new file takes the old one's permissions, never writes through a link, leaves nothing beside the
// target when it fails, and names the file in its error.
#include "platform/os/DurableFile.h"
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

namespace fs = std::filesystem;

// The stream is a temporary, so the file is flushed and closed by the end of the statement, before
// the caller touches it again.
void Put(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Binary mode keeps line ends as they are on disk; a file that cannot be opened reads as an empty
// string.
std::string Slurp(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// Sorted because a directory listing has no defined order; folders and names starting with a dot
// are included.
std::vector<std::string> Names(const TTempFolder& Temp) {
    std::vector<std::string> Result;
    for (const auto& Entry : fs::directory_iterator(Temp.Path()))
        Result.push_back(Entry.path().filename().string());
    std::sort(Result.begin(), Result.end());
    return Result;
}

TEST(DurableFile, EachTemporaryKindReplacesTheFileWholeAndKeepsItsPermissions) {
    for (const TTemporaryFile Kind : {TTemporaryFile::tfFresh, TTemporaryFile::tfReused}) {
        const bool Reused = Kind == TTemporaryFile::tfReused;
        SCOPED_TRACE(Reused ? "reused" : "fresh");
        TTempFolder Temp;
        const std::string Target = Temp / "HKCU.reg";
        // The old text is the longer one, so a write over it in place would leave a tail behind
        // the new text.
        Put(Target, "old and longer than the new text");
        chmod(Target.c_str(), 0640);
        // A fresh write has no fixed temporary name; the reused one's is not written through a link.
        Put(Temp / "elsewhere", "keep me");
        fs::create_symlink(Temp / "elsewhere", Target + ".tmp");
        WriteFileDurably(Target, "new", {Kind});
        EXPECT_EQ(Slurp(Target), "new");
        EXPECT_EQ(Slurp(Temp / "elsewhere"), "keep me");
        struct stat Info {};
        ASSERT_EQ(stat(Target.c_str(), &Info), 0);
        // The mask drops the file type bits of st_mode and keeps the permission bits.
        EXPECT_EQ(Info.st_mode & 07777, 0640u);
        // The reused kind keeps the replaced file as its next temporary; the fresh one leaves the link.
        EXPECT_EQ(Reused ? fs::is_regular_file(fs::symlink_status(Target + ".tmp"))
                         : fs::is_symlink(fs::symlink_status(Target + ".tmp")),
                  true);
        // The second write meets what the first one left under the temporary name: the replaced
        // file for the reused kind, the link for the fresh one.
        WriteFileDurably(Target, "newer", {Kind});
        EXPECT_EQ(Slurp(Target), "newer");
        EXPECT_FALSE(fs::exists(Target + ".prev"));
    }
}

TEST(DurableFile, AWriteCutShortLeavesTheOldFileAndNothingBesideIt) {
    for (const TTemporaryFile Kind : {TTemporaryFile::tfFresh, TTemporaryFile::tfReused}) {
        SCOPED_TRACE(Kind == TTemporaryFile::tfReused ? "reused" : "fresh");
        TTempFolder Temp;
        const std::string Target = Temp / "journal";
        Put(Target, "old");
        // The limit applies to a whole process, and an ordinary user cannot raise a lowered hard
        // limit again, so a child takes it and the test process stays unrestricted.
        const pid_t Pid = fork();
        if (Pid == 0) {
            // 4 KB is all the child may write; the new file needs 64 KB.
            rlimit Limit{4096, 4096};
            // Passing the limit raises SIGXFSZ, which by default ends the process. The child must
            // still exit normally below, so the write has to report the failure as an exception
            // instead.
            setrlimit(RLIMIT_FSIZE, &Limit);
            try {
                WriteFileDurably(Target, std::string(65536, 'x'), {Kind});
            } catch (const EFCreateError& Error) {
                // _exit runs no destructors, so the child does not tear down the Temp it shares
                // with the parent, which still inspects the folder.
                _exit(std::string(Error.what()).find("journal") != std::string::npos ? 10 : 11);
            }
            _exit(12);
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
        // WEXITSTATUS has a meaning only after a normal exit, so this check comes first.
        ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
        EXPECT_EQ(WEXITSTATUS(Status), 10) << "11: the error named another file, 12: no error";
        EXPECT_EQ(Slurp(Target), "old");
        EXPECT_EQ(Names(Temp), std::vector<std::string>{"journal"});
    }
}

TEST(DurableFile, AFolderThatIsNotThereAndADeletionAreReported) {
    TTempFolder Temp;
    try {
        WriteFileDurably(Temp / "missing/journal", "x");
        // ADD_FAILURE lets the test go on, so the deletion below is checked even if this part
        // fails.
        ADD_FAILURE() << "a write into a missing folder succeeded";
    } catch (const EFCreateError& Error) {
        EXPECT_NE(std::string(Error.what()).find("missing/journal"), std::string::npos) << Error.what();
    }
    Put(Temp / "gone", "x");
    EXPECT_TRUE(DeleteFileDurably(Temp / "gone"));
    EXPECT_FALSE(fs::exists(Temp / "gone"));
    // With nothing left to delete the answer is false, not an exception.
    EXPECT_FALSE(DeleteFileDurably(Temp / "gone"));
}

TEST(DurableFile, ABatchReplacesItsFilesOnlyAtItsCommit) {
    TTempFolder Temp;
    fs::create_directories(Temp / "D7");
    fs::create_directories(Temp / "D2007");
    const std::string Cfg = Temp / "D7/OrvCoreD7R.cfg";
    Put(Cfg, "old configuration, longer than the new one");
    chmod(Cfg.c_str(), 0640);
    {
        // The inner scope ends the batch before the folders are inspected, so its destructor has
        // run by then.
        TDurableBatch Batch;
        Batch.WriteText(Cfg, {"-$A8", "-U\"x\""});
        Batch.Write(Temp / "D2007/OrvCoreD11R.RC", "new script");
        Batch.Write(Temp / "D7/OrvCoreD7R.dof", "");
        // Between Write and Commit the targets must look untouched: the old file keeps its text
        // and a new one does not exist yet.
        EXPECT_EQ(Slurp(Cfg), "old configuration, longer than the new one");
        EXPECT_FALSE(fs::exists(Temp / "D2007/OrvCoreD11R.RC"));
        Batch.Commit();
    }
    // WriteText ends each line with CRLF, the last one included.
    EXPECT_EQ(Slurp(Cfg), "-$A8\r\n-U\"x\"\r\n");
    EXPECT_EQ(Slurp(Temp / "D2007/OrvCoreD11R.RC"), "new script");
    EXPECT_EQ(Slurp(Temp / "D7/OrvCoreD7R.dof"), "");
    struct stat Info {};
    ASSERT_EQ(stat(Cfg.c_str(), &Info), 0);
    EXPECT_EQ(Info.st_mode & 07777, 0640u);
    EXPECT_EQ(Names(Temp), (std::vector<std::string>{"D2007", "D7"}));
    for (const char* Folder : {"D7", "D2007"})
        for (const auto& Entry : fs::directory_iterator(Temp / Folder))
            EXPECT_NE(Entry.path().filename().string()[0], '.') << "left beside the files: " << Entry.path();
}

TEST(DurableFile, ABatchThatFailsOrIsDroppedLeavesEveryFileAsItWas) {
    struct TCase {
        const char* Why;
        bool FolderInTheWay;
        bool Commit;
    } Cases[] = {
        {"a write beyond the size limit", false, true},
        {"a folder where a file should go", true, true},
        {"dropped without a commit", false, false},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        TTempFolder Temp;
        Put(Temp / "first.cfg", "old");
        if (Case.FolderInTheWay)
            fs::create_directories(Temp / "big.RC");
        const pid_t Pid = fork();
        if (Pid == 0) {
            // 4 KB is all the child may write; the second file needs 64 KB.
            rlimit Limit{4096, 4096};
            setrlimit(RLIMIT_FSIZE, &Limit);
            try {
                // The batch is declared inside the try so that unwinding destroys it before the
                // handler runs. Outside, _exit would skip its destructor and whatever that clears
                // away.
                TDurableBatch Batch;
                // This write comes first and fits the limit, so the test shows that a file already
                // prepared is given up together with the one that fails.
                Batch.Write(Temp / "first.cfg", "new");
                // Leaves the batch by an exception without a commit. The message names big.RC so
                // that this case also ends with code 10.
                if (!Case.Commit)
                    throw EFCreateError("big.RC: not committed");
                Batch.Write(Temp / "big.RC", std::string(65536, 'x'));
                Batch.Commit();
            } catch (const EFCreateError& Error) {
                _exit(std::string(Error.what()).find("big.RC") != std::string::npos ? 10 : 11);
            }
            _exit(12);
        }
        int Status = 0;
        ASSERT_EQ(waitpid(Pid, &Status, 0), Pid);
        ASSERT_TRUE(WIFEXITED(Status)) << "ended by signal " << WTERMSIG(Status);
        EXPECT_EQ(WEXITSTATUS(Status), 10) << "11: the error named another file, 12: no error";
        EXPECT_EQ(Slurp(Temp / "first.cfg"), "old");
        std::vector<std::string> Left = Names(Temp);
        // In one case big.RC is the folder the test made itself, so it is taken out before looking
        // for leftovers.
        std::erase(Left, "big.RC");
        EXPECT_EQ(Left, std::vector<std::string>{"first.cfg"});
    }
}

} // namespace
