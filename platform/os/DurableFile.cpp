#include "platform/os/DurableFile.h"

#include "platform/os/Files.h"
#include "platform/os/FilesCommon.h"
#include "platform/os/OsError.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

[[noreturn]] void Raise(const char* What, const std::string& Path, int Code) {
    throw EFCreateError(std::string("Cannot ") + What + " file \"" + Path + "\". " + std::strerror(Code));
}

std::string FolderOf(const std::string& Native) {
    const std::size_t Slash = Native.rfind('/');
    return Slash == std::string::npos ? std::string() : Native.substr(0, Slash + 1);
}

// A rename or an unlink is kept only once the folder that lists the file is flushed.
int SyncFolder(const std::string& Folder) {
    const int Fd = open(Folder.empty() ? "." : Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd < 0)
        return errno;
    const int Code = fsync(Fd) == 0 ? 0 : errno;
    close(Fd);
    return Code;
}

bool WriteAll(int Fd, const char* Data, std::size_t Size) {
    while (Size > 0) {
        const ssize_t Count = write(Fd, Data, Size);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0) {
            if (Count == 0)
                errno = ENOSPC;
            return false;
        }
        Data += Count;
        Size -= static_cast<std::size_t>(Count);
    }
    return true;
}

// A file size limit must fail the write, not end the program half-way (SIGXFSZ's default).
class TFileSizeSignalIgnored {
public:
    TFileSizeSignalIgnored() {
        struct sigaction Ignore {};
        Ignore.sa_handler = SIG_IGN;
        sigaction(SIGXFSZ, &Ignore, &FPrevious);
    }
    ~TFileSizeSignalIgnored() { sigaction(SIGXFSZ, &FPrevious, nullptr); }
    TFileSizeSignalIgnored(const TFileSizeSignalIgnored&) = delete;
    TFileSizeSignalIgnored& operator=(const TFileSizeSignalIgnored&) = delete;

private:
    struct sigaction FPrevious {};
};

// Opens the temporary file of a write; its name goes to Temporary.
int OpenTemporary(const std::string& Native, const std::string& Path, TTemporaryFile Kind,
                  std::string& Temporary) {
    if (Kind == TTemporaryFile::tfFresh) {
        const std::string Folder = FolderOf(Native);
        Temporary = Folder + "." + Native.substr(Folder.size()) + ".XXXXXX";
        const int Fd = mkostemp(Temporary.data(), O_CLOEXEC);
        if (Fd < 0)
            Raise("create", Path, errno);
        return Fd;
    }
    Temporary = Native + ".tmp";
    // The kept file is written over in place, so never through a link: that would write another file
    // in place, without the rename that makes a write whole.
    int Fd = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
    struct stat Info;
    const bool Foreign =
        Fd < 0 ? errno == ELOOP : fstat(Fd, &Info) != 0 || Info.st_nlink != 1 || !S_ISREG(Info.st_mode);
    if (Foreign) {
        // Not a file of our own making: start from a fresh one.
        if (Fd >= 0)
            close(Fd);
        unlink(Temporary.c_str());
        Fd = open(Temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    }
    if (Fd < 0)
        Raise("create", Path, errno);
    return Fd;
}

// The permissions of the file a write replaces, or those a new file gets.
mode_t NewMode(bool Existed, const struct stat& Old) {
    if (Existed && S_ISREG(Old.st_mode))
        return Old.st_mode & 07777;
    const mode_t Mask = umask(0);
    umask(Mask);
    return 0666 & ~Mask;
}

void Stage(const TDurableWrite& How, TDurableStage Reached) {
    if (How.Stage)
        How.Stage(Reached);
}

} // namespace

void WriteFileDurably(const std::string& Path, std::string_view Bytes, const TDurableWrite& How) {
    const std::string Native = ResolvePath(Path);
    struct stat Old {};
    const bool Existed = lstat(Native.c_str(), &Old) == 0;
    const bool Reused = How.Temporary == TTemporaryFile::tfReused;
    // The file the reused temporary held before it was last renamed away: left by a writer stopped
    // between its link and its last rename.
    const std::string Kept = Native + ".prev";
    if (Reused)
        unlink(Kept.c_str());

    TFileSizeSignalIgnored SizeLimit;
    std::string Temporary;
    int Fd = OpenTemporary(Native, Path, How.Temporary, Temporary);
    auto Fail = [&](const char* What, int Code) {
        if (Fd >= 0)
            close(Fd);
        unlink(Temporary.c_str());
        Raise(What, Path, Code);
    };
    const std::size_t Half = Bytes.size() / 2;
    if (!WriteAll(Fd, Bytes.data(), Half))
        Fail("write", errno);
    Stage(How, TDurableStage::dsTempPartlyWritten);
    if (!WriteAll(Fd, Bytes.data() + Half, Bytes.size() - Half))
        Fail("write", errno);
    // A reused file may be longer than the new bytes.
    if (Reused && ftruncate(Fd, static_cast<off_t>(Bytes.size())) != 0)
        Fail("write", errno);
    if (fchmod(Fd, NewMode(Existed, Old)) != 0 || fsync(Fd) != 0)
        Fail("write", errno);
    Stage(How, TDurableStage::dsTempSynced);
    const int Closed = close(Fd);
    Fd = -1;
    if (Closed != 0)
        Fail("write", errno);

    const bool Keep = Reused && Existed && S_ISREG(Old.st_mode) && link(Native.c_str(), Kept.c_str()) == 0;
    if (rename(Temporary.c_str(), Native.c_str()) != 0) {
        const int Code = errno;
        if (Keep)
            unlink(Kept.c_str());
        Fail("write", Code);
    }
    Stage(How, TDurableStage::dsRenamed);
    // The replaced file only saves the next write some work: when it cannot be kept it goes.
    if (Keep && rename(Kept.c_str(), Temporary.c_str()) != 0)
        unlink(Kept.c_str());
    if (const int Code = SyncFolder(FolderOf(Native)); Code != 0)
        Raise("write", Path, Code);
}

bool DeleteFileDurably(const std::string& Path) {
    const std::string Native = ResolvePath(Path);
    if (unlink(Native.c_str()) != 0) {
        if (errno == ENOENT)
            return false;
        Raise("delete", Path, errno);
    }
    if (const int Code = SyncFolder(FolderOf(Native)); Code != 0)
        Raise("delete", Path, Code);
    return true;
}

namespace {

// What a write in place would refuse: a folder, or a file this process may not write.
void RefuseInPlaceFailures(const std::string& Native, const std::string& Path) {
    struct stat Old;
    if (lstat(Native.c_str(), &Old) == 0) {
        if (S_ISDIR(Old.st_mode))
            Raise("create", Path, EISDIR);
        if (S_ISREG(Old.st_mode) && access(Native.c_str(), W_OK) != 0)
            Raise("create", Path, errno);
    }
}

} // namespace

// The file layer's whole-file writes are this write, with the refusals a write in place would give.
void WriteFileWhole(const std::string& Path, const std::string& Bytes) {
    RefuseInPlaceFailures(ResolvePath(Path), Path);
    WriteFileDurably(Path, Bytes);
}

TDurableBatch::~TDurableBatch() {
    Discard();
}

void TDurableBatch::Discard() {
    for (const TStaged& File : FStaged)
        unlink(File.Temporary.c_str());
    FStaged.clear();
}

void TDurableBatch::Write(const std::string& Path, std::string_view Bytes) {
    const std::string Native = ResolvePath(Path);
    RefuseInPlaceFailures(Native, Path);
    struct stat Old {};
    const bool Existed = lstat(Native.c_str(), &Old) == 0;
    TFileSizeSignalIgnored SizeLimit;
    std::string Temporary;
    const int Fd = OpenTemporary(Native, Path, TTemporaryFile::tfFresh, Temporary);
    // Listed at once, so that the batch removes it whatever fails next.
    FStaged.push_back({Path, Native, Temporary});
    const bool Written = WriteAll(Fd, Bytes.data(), Bytes.size()) && fchmod(Fd, NewMode(Existed, Old)) == 0;
    const int Code = errno;
    if (close(Fd) != 0 || !Written)
        Raise("write", Path, Written ? errno : Code);
}

void TDurableBatch::WriteText(const std::string& Path, const std::vector<std::string>& Lines) {
    Write(Path, CrlfText(Lines));
}

void TDurableBatch::Commit() {
    for (const TStaged& File : FStaged) {
        const int Fd = open(File.Temporary.c_str(), O_RDONLY | O_CLOEXEC);
        if (Fd < 0 || fsync(Fd) != 0) {
            const int Code = errno;
            if (Fd >= 0)
                close(Fd);
            Discard();
            Raise("write", File.Path, Code);
        }
        close(Fd);
    }
    std::vector<TStaged> Staged = std::move(FStaged);
    FStaged.clear();
    std::vector<std::string> Folders;
    int Failed = 0;
    std::size_t I = 0;
    for (; I < Staged.size(); ++I) {
        if (rename(Staged[I].Temporary.c_str(), Staged[I].Target.c_str()) != 0) {
            Failed = errno;
            for (std::size_t Rest = I; Rest < Staged.size(); ++Rest)
                unlink(Staged[Rest].Temporary.c_str());
            break;
        }
        std::string Folder = FolderOf(Staged[I].Target);
        if (std::find(Folders.begin(), Folders.end(), Folder) == Folders.end())
            Folders.push_back(std::move(Folder));
    }
    // The renames made before a failure are kept as well.
    for (const std::string& Folder : Folders)
        if (const int Code = SyncFolder(Folder); Code != 0 && !Failed)
            Raise("write", Folder, Code);
    if (Failed)
        Raise("write", Staged[I].Path, Failed);
}

void WriteTextFile(const std::string& Path, const std::vector<std::string>& Lines) {
    WriteFileWhole(Path, CrlfText(Lines));
}
