#include "platform/os/Files.h"

#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cerrno>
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
    if (Native.empty() || Exists(Native))
        return Native;

    bool Trailing = Native.size() > 1 && Native.back() == '/';
    std::string Result = Native.front() == '/' ? "/" : "";
    std::size_t Pos = 0;
    bool Searching = true;
    while (Pos < Native.size()) {
        std::size_t Next = Native.find('/', Pos);
        if (Next == std::string::npos)
            Next = Native.size();
        std::string Component = Native.substr(Pos, Next - Pos);
        Pos = Next + 1;
        if (Component.empty())
            continue;
        if (!Result.empty() && Result.back() != '/')
            Result += '/';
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

std::string IncludeTrailingPathDelimiter(const std::string& Path) {
    if (!Path.empty() && IsPathDelimiter(Path.back()))
        return Path;
    return Path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& Path) {
    if (Path.size() > 1 && IsPathDelimiter(Path.back()))
        return Path.substr(0, Path.size() - 1);
    return Path;
}

std::string ExtractFilePath(const std::string& Path) {
    std::size_t Pos = Path.find_last_of("/\\");
    return Pos == std::string::npos ? std::string() : Path.substr(0, Pos + 1);
}

std::string ExtractFileName(const std::string& Path) {
    std::size_t Pos = Path.find_last_of("/\\");
    return Pos == std::string::npos ? Path : Path.substr(Pos + 1);
}

std::string ExtractFileExt(const std::string& Path) {
    std::string Name = ExtractFileName(Path);
    std::size_t Dot = Name.rfind('.');
    return Dot == std::string::npos ? std::string() : Name.substr(Dot);
}

std::string ChangeFileExt(const std::string& Path, const std::string& Ext) {
    std::size_t NameStart = Path.find_last_of("/\\");
    NameStart = NameStart == std::string::npos ? 0 : NameStart + 1;
    std::size_t Dot = Path.rfind('.');
    if (Dot == std::string::npos || Dot < NameStart)
        return Path + Ext;
    return Path.substr(0, Dot) + Ext;
}

bool SameFileName(const std::string& A, const std::string& B) {
    return SameTextFolded(A, B);
}

bool FileExists(const std::string& Path) {
    struct stat Info;
    return stat(ResolvePath(Path).c_str(), &Info) == 0 && !S_ISDIR(Info.st_mode);
}

bool DirectoryExists(const std::string& Path) {
    struct stat Info;
    return stat(ResolvePath(Path).c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool DeleteFile(const std::string& Path) {
    std::string Native = ResolvePath(Path);
    struct stat Info;
    if (lstat(Native.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode)) {
        errno = EISDIR;
        return false;
    }
    return unlink(Native.c_str()) == 0;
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
    for (std::size_t Pos = 1; Pos <= Native.size(); ++Pos) {
        if (Pos < Native.size() && Native[Pos] != '/')
            continue;
        std::string Prefix = Native.substr(0, Pos);
        if (stat(Prefix.c_str(), &Info) == 0) {
            if (!S_ISDIR(Info.st_mode))
                return false;
            continue;
        }
        if (mkdir(Prefix.c_str(), 0777) != 0 && errno != EEXIST)
            return false;
    }
    return stat(Native.c_str(), &Info) == 0 && S_ISDIR(Info.st_mode);
}

bool RemoveDir(const std::string& Path) {
    return rmdir(ExcludeTrailingPathDelimiter(ResolvePath(Path)).c_str()) == 0;
}

namespace {

bool MatchFrom(const std::u32string& Name, std::size_t N, const std::u32string& Mask, std::size_t M) {
    // Iterative wildcard match: remember the last '*' and retry from one character further on.
    std::size_t StarMask = std::u32string::npos, StarName = 0;
    while (N < Name.size()) {
        if (M < Mask.size() && (Mask[M] == U'?' || Mask[M] == Name[N])) {
            ++N, ++M;
        } else if (M < Mask.size() && Mask[M] == U'*') {
            StarMask = M++;
            StarName = N;
        } else if (StarMask != std::u32string::npos) {
            M = StarMask + 1;
            N = ++StarName;
        } else {
            return false;
        }
    }
    while (M < Mask.size() && Mask[M] == U'*')
        ++M;
    return M == Mask.size();
}

std::u32string FoldedCodePoints(const std::string& Text) {
    std::u32string Result;
    std::size_t Pos = 0;
    while (Pos < Text.size())
        Result += static_cast<char32_t>(FoldCase(NextCodePoint(Text, Pos)));
    return Result;
}

} // namespace

bool MatchesMask(const std::string& Name, const std::string& Mask) {
    if (Mask == "*" || Mask == "*.*" || Mask.empty())
        return true;
    std::u32string FoldedMask = FoldedCodePoints(Mask);
    std::u32string FoldedName = FoldedCodePoints(Name);
    if (MatchFrom(FoldedName, 0, FoldedMask, 0))
        return true;
    // As on Windows, a mask ending in a dot also stands for names without an extension ("*." or "a.").
    if (FoldedMask.back() == U'.' && FoldedName.find(U'.') == std::u32string::npos)
        return MatchFrom(FoldedName, 0, FoldedMask.substr(0, FoldedMask.size() - 1), 0);
    return false;
}

std::vector<TFileEntry> ListFolder(const std::string& Folder, const std::string& Mask) {
    std::vector<TFileEntry> Result;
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
        if (stat((Native + Name).c_str(), &Info) == 0) {
            Item.IsFolder = S_ISDIR(Info.st_mode);
            Item.Size = Item.IsFolder ? 0 : static_cast<std::uint64_t>(Info.st_size);
        }
        Result.push_back(std::move(Item));
    }
    closedir(Dir);
    std::vector<std::pair<std::string, std::size_t>> Keys;
    Keys.reserve(Result.size());
    for (std::size_t I = 0; I < Result.size(); ++I)
        Keys.emplace_back(FoldText(Result[I].Name), I);
    std::sort(Keys.begin(), Keys.end(), [&](const auto& A, const auto& B) {
        return A.first != B.first ? A.first < B.first : Result[A.second].Name < Result[B.second].Name;
    });
    std::vector<TFileEntry> Sorted;
    Sorted.reserve(Result.size());
    for (const auto& Key : Keys)
        Sorted.push_back(std::move(Result[Key.second]));
    return Sorted;
}

void WriteTextFile(const std::string& Path, const std::vector<std::string>& Lines) {
    std::string Text;
    std::size_t Total = 0;
    for (const std::string& Line : Lines)
        Total += Line.size() + 2;
    Text.reserve(Total);
    for (const std::string& Line : Lines) {
        Text += Line;
        Text += "\r\n";
    }
    std::string Native = ResolvePath(Path);
    int Fd = open(Native.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (Fd < 0)
        throw EFCreateError("Cannot create file \"" + Path + "\". " + ErrnoText(errno));
    std::size_t Done = 0;
    while (Done < Text.size()) {
        ssize_t Count = write(Fd, Text.data() + Done, Text.size() - Done);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0) {
            int Code = Count < 0 ? errno : ENOSPC;
            close(Fd);
            throw EFCreateError("Cannot write file \"" + Path + "\". " + ErrnoText(Code));
        }
        Done += static_cast<std::size_t>(Count);
    }
    if (close(Fd) != 0)
        throw EFCreateError("Cannot write file \"" + Path + "\". " + ErrnoText(errno));
}

std::string ReadFileBytes(const std::string& Path) {
    std::string Native = ResolvePath(Path);
    int Fd = open(Native.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0)
        throw EFOpenError("Cannot open file \"" + Path + "\". " + ErrnoText(errno));
    struct stat Info;
    if (fstat(Fd, &Info) == 0 && S_ISDIR(Info.st_mode)) {
        close(Fd);
        throw EFOpenError("Cannot open file \"" + Path + "\". " + ErrnoText(EISDIR));
    }
    std::string Bytes;
    if (Info.st_size > 0)
        Bytes.reserve(static_cast<std::size_t>(Info.st_size));
    char Buffer[65536];
    for (;;) {
        ssize_t Count = read(Fd, Buffer, sizeof Buffer);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0) {
            int Code = errno;
            close(Fd);
            throw EFOpenError("Cannot read file \"" + Path + "\". " + ErrnoText(Code));
        }
        if (Count == 0)
            break;
        Bytes.append(Buffer, static_cast<std::size_t>(Count));
    }
    close(Fd);
    return Bytes;
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0, Pos = 0;
    while (Pos < Text.size()) {
        char C = Text[Pos];
        if (C == '\r' || C == '\n') {
            Lines.push_back(Text.substr(Start, Pos - Start));
            Pos += (C == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') ? 2 : 1;
            Start = Pos;
        } else {
            ++Pos;
        }
    }
    if (Start < Text.size())
        Lines.push_back(Text.substr(Start));
    return Lines;
}

std::vector<std::string> ReadTextLines(const std::string& Path) {
    std::string Bytes = ReadFileBytes(Path);
    std::string Text;
    if (Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        Text = Bytes.substr(3);
    else if (Bytes.size() >= 2 && Bytes.compare(0, 2, "\xFF\xFE") == 0 &&
             Utf16LeToUtf8(std::string_view(Bytes).substr(2), Text))
        ;
    else if (IsValidUtf8(Bytes))
        Text = std::move(Bytes);
    else
        Text = Cp1252ToUtf8(Bytes);
    return SplitLines(Text);
}
