/*
 * Carries out file and folder operations with POSIX calls for paths written the Windows way. A
 * path is first passed through ResolvePath, which turns backslashes into slashes and looks for
 * case variants, and the result goes to the system call. Failures come back as false or as an
 * empty listing, while the reading functions raise EFOpenError. Reading has two steps: OpenToRead
 * yields a descriptor, and ReadPieces consumes and closes it.
 */
#include "platform/os/Files.h"

#include "platform/os/FileDeleteObserver.h"
#include "platform/os/FilesCommon.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string WithSlashes(const std::string& Path) {
    std::string Result = Path;
    std::replace(Result.begin(), Result.end(), '\\', '/');
    return Result;
}

// lstat does not follow links, so a link whose target is gone still counts as existing.
// ResolvePath then keeps its name, and RenameFileNoReplace treats that name as taken.
bool Exists(const std::string& Path) {
    struct stat Info;
    return lstat(Path.c_str(), &Info) == 0;
}

// Name of an entry of Folder equal to Name without regard to case; the first in byte order when
// several are, so the choice does not depend on the order the folder lists them.
bool FindCaseVariant(const std::string& Folder, const std::string& Name, std::string& Found) {
    DIR* Dir = opendir(Folder.empty() ? "." : Folder.c_str());
    if (!Dir)
        return false;
    bool Any = false;
    while (dirent* Entry = readdir(Dir)) {
        std::string Candidate = Entry->d_name;
        if (Candidate == "." || Candidate == "..")
            continue;
        if (SameTextFolded(Candidate, Name) && (!Any || Candidate < Found)) {
            Found = Candidate;
            Any = true;
        }
    }
    closedir(Dir);
    return Any;
}

std::string ErrnoText(int Code) {
    return std::strerror(Code);
}

} // namespace

std::string ResolvePath(const std::string& Path) {
    std::string Native = WithSlashes(Path);
    // An exact match wins over any case variant and costs no folder scan.
    if (Native.empty() || Exists(Native))
        return Native;

    bool Trailing = Native.size() > 1 && Native.back() == '/';
    std::string Result = Native.front() == '/' ? "/" : "";
    std::size_t Pos = 0;
    bool Searching = true;
    // Rebuilds the path one component at a time, each looked up in the folder already corrected.
    // With "data/log.txt" on disk, "Data\LOG.txt" first becomes "data", and then LOG.txt is sought
    // in "data/" and gives "data/log.txt".
    while (Pos < Native.size()) {
        std::size_t Next = Native.find('/', Pos);
        if (Next == std::string::npos)
            Next = Native.size();
        std::string Component = Native.substr(Pos, Next - Pos);
        Pos = Next + 1;
        // Leading and doubled slashes leave empty components; the root slash is already in Result,
        // and "a//b" becomes "a/b".
        if (Component.empty())
            continue;
        if (!Result.empty() && Result.back() != '/')
            Result += '/';
        // FindCaseVariant passes over "." and "..", so they are copied as they stand.
        if (Searching && Component != "." && Component != ".." && !Exists(Result + Component)) {
            std::string Found;
            std::string Folder = Result.empty() ? "." : Result;
            if (FindCaseVariant(Folder, Component, Found))
                Component = Found;
            else
                Searching = false; // nothing below a missing component can exist
        }
        Result += Component;
    }
    if (Trailing && (Result.empty() || Result.back() != '/'))
        Result += '/';
    return Result;
}

bool FileExists(const std::string& Path) {
    struct stat Info;
    return stat(ResolvePath(Path).c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

bool DirectoryExists(const std::string& Path) {
    struct stat Info;
    return stat(ResolvePath(Path).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool IsLink(const std::string& Path) {
    struct stat Info;
    // With a trailing slash lstat would follow the link and describe its target, so the slash is
    // cut first.
    return lstat(ExcludeTrailingPathDelimiter(ResolvePath(Path)).c_str(), &Info) == 0 &&
           S_ISLNK(Info.st_mode);
}

bool DeleteFile(const std::string& Path) {
    std::string Native = ResolvePath(Path);
    struct stat Info;
    // Refusing folders here gives the caller EISDIR whatever unlink itself would report for one.
    // lstat keeps a link to a folder from being taken for the folder.
    if (lstat(Native.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    const bool Deleted = unlink(Native.c_str()) == 0;
    // The observer may make calls that change errno, so the value left by unlink is saved before
    // it runs and put back afterwards.
    const int Code = errno;
    NotifyFileDelete(Path, Deleted, Deleted ? std::string() : ErrnoText(Code));
    errno = Code;
    return Deleted;
}

bool RenameFileNoReplace(const std::string& From, const std::string& To) {
    const std::string Target = ResolvePath(To);
    // rename would silently replace an existing file, hence the check before it. Target is already
    // resolved, so an entry that differs only in case counts as existing too.
    if (Exists(Target)) {
        errno = EEXIST;
        return false;
    }
    return rename(ResolvePath(From).c_str(), Target.c_str()) == 0;
}

bool CreateDir(const std::string& Path) {
    return mkdir(ExcludeTrailingPathDelimiter(ResolvePath(Path)).c_str(), 0777) == 0;
}

bool ForceDirectories(const std::string& Path) {
    std::string Native = ExcludeTrailingPathDelimiter(ResolvePath(Path));
    if (Native.empty())
        return false;
    struct stat Info;
    if (stat(Native.c_str(), &Info) == 0)
        return S_ISDIR(Info.st_mode);
    // Stops at each slash and at the end: "a/b/c" gives the prefixes "a", "a/b" and "a/b/c".
    // Starting at 1 keeps the leading slash of an absolute path from yielding an empty prefix.
    for (std::size_t Pos = 1; Pos <= Native.size(); ++Pos) {
        if (Pos < Native.size() && Native[Pos] != '/')
            continue;
        std::string Prefix = Native.substr(0, Pos);
        if (stat(Prefix.c_str(), &Info) == 0) {
            if (!S_ISDIR(Info.st_mode))
                return false;
            continue;
        }
        // EEXIST is accepted because another process may create the folder between stat and mkdir;
        // the stat at the end decides whether a folder really stands there.
        if (mkdir(Prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return stat(Native.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool RemoveDir(const std::string& Path) {
    return rmdir(ExcludeTrailingPathDelimiter(ResolvePath(Path)).c_str()) == 0;
}

std::vector<TFileEntry> ListFolder(const std::string& Folder, const std::string& Mask) {
    std::vector<TFileEntry> Result;
    // The trailing delimiter lets entry names be appended directly in the loop below.
    std::string Native = IncludeTrailingPathDelimiter(ResolvePath(Folder.empty() ? "." : Folder));
    DIR* Dir = opendir(Native.c_str());
    if (!Dir)
        return Result;
    while (dirent* Entry = readdir(Dir)) {
        std::string Name = Entry->d_name;
        if (Name == "." || Name == ".." || !MatchesMask(Name, Mask))
            continue;
        TFileEntry Item;
        Item.Name = Name;
        Item.IsHidden = Name.front() == '.';
        struct stat Info;
        // Info is filled twice, first for the entry itself and then for what it leads to. A link
        // without a target fails the second call and stays in the listing as a non-folder of size
        // 0.
        Item.IsLink = lstat((Native + Name).c_str(), &Info) == 0 && S_ISLNK(Info.st_mode);
        if (stat((Native + Name).c_str(), &Info) == 0) {
            Item.IsFolder = S_ISDIR(Info.st_mode);
            Item.Size = Item.IsFolder ? 0 : static_cast<std::uint64_t>(Info.st_size);
        }
        Result.push_back(std::move(Item));
    }
    closedir(Dir);
    SortByName(Result);
    return Result;
}

namespace {

// Opens a file to read, refusing a folder with the same words as a file that cannot be opened; its size
// lets a caller reserve room for it.
int OpenToRead(const std::string& Path, off_t& Size) {
    const std::string Native = ResolvePath(Path);
    const int Fd = open(Native.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw EFOpenError("Cannot open file \"" + Path + "\". " + ErrnoText(errno));
    struct stat Info;
    Size = 0;
    // open succeeds on a folder when only reading is asked for, so the folder is refused here,
    // before any read. If fstat fails, Size stays 0 and the caller merely reserves nothing.
    if (fstat(Fd, &Info) == 0) {
        if (S_ISDIR(Info.st_mode)) {
            close(Fd);
            throw EFOpenError("Cannot open file \"" + Path + "\". " + ErrnoText(EISDIR));
        }
        Size = Info.st_size;
    }
    return Fd;
}

// Hands the file's bytes to Visit in 64 KB pieces until the end or until Visit returns false, then
// closes the file, also when the read fails.
void ReadPieces(int Fd, const std::string& Path, const std::function<bool(std::string_view Piece)>& Visit) {
    char Buffer[65536];
    for (;;) {
        const ssize_t Count = read(Fd, Buffer, sizeof Buffer);
        // A signal that arrived before any data is no failure; the read is simply repeated.
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            // Saved first because close may change errno.
            const int Code = errno;
            close(Fd);
            throw EFOpenError("Cannot read file \"" + Path + "\". " + ErrnoText(Code));
        }
        // The end is tested before Visit is called, so Visit never gets an empty piece and is not
        // called at all for an empty file.
        if (Count == 0 || !Visit(std::string_view(Buffer, static_cast<std::size_t>(Count))))
            break;
    }
    close(Fd);
}

} // namespace

std::string ReadFileBytes(const std::string& Path) {
    off_t Size = 0;
    const int Fd = OpenToRead(Path, Size);
    std::string Bytes;
    // Size is only a hint for the reservation. The pieces are read until the end, so a file that
    // grew meanwhile, or one under /proc that reports size 0, still comes whole.
    if (Size > 0)
        Bytes.reserve(static_cast<std::size_t>(Size));
    ReadPieces(Fd, Path, [&Bytes](std::string_view Piece) {
        Bytes.append(Piece);
        return true;
    });
    return Bytes;
}

void ReadFilePieces(const std::string& Path, const std::function<bool(std::string_view Piece)>& Visit) {
    off_t Size = 0;
    ReadPieces(OpenToRead(Path, Size), Path, Visit);
}
