#include "platform/os/Files.h"

#include "platform/os/FileDeleteObserver.h"
#include "platform/os/FilesCommon.h"
#include "platform/os/OsError.h"
#include "platform/os/win32/Win32Text.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <direct.h>
#include <io.h>
#include <string>
#include <windows.h>

// The layer's DeleteFile is ours; windows.h makes the name a macro for its own.
#undef DeleteFile

namespace {

std::wstring NativeWide(const std::string& Path) {
    return Widen(ResolvePath(Path));
}

DWORD Attributes(const std::string& Path) {
    return GetFileAttributesW(NativeWide(Path).c_str());
}

// Length of the part of a path that names its root and cannot be made: "C:\" 3, "\\server\share\"
// up to and with its delimiter, "\" 1, a relative path 0.
std::size_t RootLength(const std::string& Native) {
    if (Native.size() >= 2 && Native[1] == ':')
        return Native.size() >= 3 && Native[2] == '\\' ? 3 : 2;
    if (Native.rfind("\\\\", 0) == 0) {
        std::size_t Server = Native.find('\\', 2);
        if (Server == std::string::npos)
            return Native.size();
        std::size_t Share = Native.find('\\', Server + 1);
        return Share == std::string::npos ? Native.size() : Share + 1;
    }
    return !Native.empty() && Native[0] == '\\' ? 1 : 0;
}

[[noreturn]] void RaiseOpen(const std::string& What, const std::string& Path, DWORD Code) {
    throw EFOpenError("Cannot " + What + " file \"" + Path + "\". " + SystemErrorText(Code));
}

// Closes a handle when it goes out of scope.
class THandleGuard {
public:
    explicit THandleGuard(HANDLE Handle) : FHandle(Handle) {}
    ~THandleGuard() {
        if (FHandle != INVALID_HANDLE_VALUE)
            CloseHandle(FHandle);
    }
    THandleGuard(const THandleGuard&) = delete;
    THandleGuard& operator=(const THandleGuard&) = delete;
    // Closes now; false when closing failed (a write that the system could not finish).
    bool Close() {
        HANDLE Handle = FHandle;
        FHandle = INVALID_HANDLE_VALUE;
        return CloseHandle(Handle) != 0;
    }

private:
    HANDLE FHandle;
};

} // namespace

std::string ResolvePath(const std::string& Path) {
    std::string Native = Path;
    std::replace(Native.begin(), Native.end(), '/', '\\');
    return Native;
}

bool FileExists(const std::string& Path) {
    DWORD Found = Attributes(Path);
    return Found != INVALID_FILE_ATTRIBUTES && !(Found & FILE_ATTRIBUTE_DIRECTORY);
}

bool DirectoryExists(const std::string& Path) {
    DWORD Found = Attributes(Path);
    return Found != INVALID_FILE_ATTRIBUTES && (Found & FILE_ATTRIBUTE_DIRECTORY);
}

bool IsLink(const std::string& Path) {
    const DWORD Found = Attributes(ExcludeTrailingPathDelimiter(Path));
    return Found != INVALID_FILE_ATTRIBUTES && (Found & FILE_ATTRIBUTE_REPARSE_POINT);
}

// The C runtime's wide calls set errno, as the header promises.
bool DeleteFile(const std::string& Path) {
    if (DirectoryExists(Path)) {
        errno = EISDIR;
        return false;
    }
    const bool Deleted = _wunlink(NativeWide(Path).c_str()) == 0;
    const int Code = errno;
    NotifyFileDelete(Path, Deleted, Deleted ? std::string() : std::strerror(Code));
    errno = Code;
    return Deleted;
}

// Without MOVEFILE_REPLACE_EXISTING the move fails on an existing target; a reparse point is moved
// itself.
bool RenameFileNoReplace(const std::string& From, const std::string& To) {
    if (MoveFileExW(NativeWide(From).c_str(), NativeWide(To).c_str(), 0))
        return true;
    switch (GetLastError()) {
    case ERROR_ALREADY_EXISTS:
    case ERROR_FILE_EXISTS:
        errno = EEXIST;
        break;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        errno = ENOENT;
        break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        errno = EACCES;
        break;
    default:
        errno = EIO;
    }
    return false;
}

bool CreateDir(const std::string& Path) {
    return _wmkdir(Widen(ExcludeTrailingPathDelimiter(ResolvePath(Path))).c_str()) == 0;
}

bool ForceDirectories(const std::string& Path) {
    std::string Native = ResolvePath(Path);
    while (Native.size() > RootLength(Native) && Native.back() == '\\')
        Native.pop_back();
    if (Native.empty())
        return false;
    if (DirectoryExists(Native))
        return true;
    for (std::size_t Pos = RootLength(Native) + 1; Pos <= Native.size(); ++Pos) {
        if (Pos < Native.size() && Native[Pos] != '\\')
            continue;
        std::string Prefix = Native.substr(0, Pos);
        DWORD Found = Attributes(Prefix);
        if (Found != INVALID_FILE_ATTRIBUTES) {
            if (!(Found & FILE_ATTRIBUTE_DIRECTORY)) {
                errno = ENOTDIR;
                return false;
            }
            continue;
        }
        if (_wmkdir(Widen(Prefix).c_str()) != 0 && errno != EEXIST)
            return false;
    }
    return DirectoryExists(Native);
}

bool RemoveDir(const std::string& Path) {
    return _wrmdir(Widen(ExcludeTrailingPathDelimiter(ResolvePath(Path))).c_str()) == 0;
}

std::vector<TFileEntry> ListFolder(const std::string& Folder, const std::string& Mask) {
    std::vector<TFileEntry> Result;
    std::wstring Pattern =
        Widen(IncludeTrailingPathDelimiter(ResolvePath(Folder.empty() ? "." : Folder)) + "*");
    WIN32_FIND_DATAW Data;
    HANDLE Find =
        FindFirstFileExW(Pattern.c_str(), FindExInfoBasic, &Data, FindExSearchNameMatch, nullptr, 0);
    if (Find == INVALID_HANDLE_VALUE)
        return Result;
    // The system's own wildcards also match the short 8.3 names ("*.dcu" would find "a.dcux"), so
    // every name is listed and the layer's mask decides.
    do {
        std::string Name = Narrow(Data.cFileName);
        if (Name == "." || Name == ".." || !MatchesMask(Name, Mask))
            continue;
        TFileEntry Item;
        Item.Name = Name;
        Item.IsFolder = (Data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        Item.IsLink = (Data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
        Item.IsHidden = Name.front() == '.' || (Data.dwFileAttributes & FILE_ATTRIBUTE_HIDDEN) != 0;
        Item.Size = Item.IsFolder ? 0 : (std::uint64_t{Data.nFileSizeHigh} << 32 | Data.nFileSizeLow);
        Result.push_back(std::move(Item));
    } while (FindNextFileW(Find, &Data));
    FindClose(Find);
    SortByName(Result);
    return Result;
}

namespace {

// Opens a file to read; a folder is refused in words, as the system's own error would not say why.
HANDLE OpenToRead(const std::string& Path) {
    if (DirectoryExists(Path))
        throw EFOpenError("Cannot open file \"" + Path + "\". It is a folder.");
    HANDLE File = CreateFileW(NativeWide(Path).c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        RaiseOpen("open", Path, GetLastError());
    return File;
}

// Hands the file's bytes to Visit in 64 KB pieces until the end or until Visit returns false.
void ReadPieces(HANDLE File, const std::string& Path,
                const std::function<bool(std::string_view Piece)>& Visit) {
    char Buffer[65536];
    for (;;) {
        DWORD Count = 0;
        if (!ReadFile(File, Buffer, sizeof Buffer, &Count, nullptr))
            RaiseOpen("read", Path, GetLastError());
        if (Count == 0 || !Visit(std::string_view(Buffer, Count)))
            break;
    }
}

} // namespace

std::string ReadFileBytes(const std::string& Path) {
    HANDLE File = OpenToRead(Path);
    THandleGuard Guard(File);
    std::string Bytes;
    LARGE_INTEGER Size;
    if (GetFileSizeEx(File, &Size) && Size.QuadPart > 0)
        Bytes.reserve(static_cast<std::size_t>(Size.QuadPart));
    ReadPieces(File, Path, [&Bytes](std::string_view Piece) {
        Bytes.append(Piece);
        return true;
    });
    return Bytes;
}

void ReadFilePieces(const std::string& Path, const std::function<bool(std::string_view Piece)>& Visit) {
    HANDLE File = OpenToRead(Path);
    THandleGuard Guard(File);
    ReadPieces(File, Path, Visit);
}
