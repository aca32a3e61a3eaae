#include "platform/os/DurableFile.h"

#include "platform/os/Files.h"
#include "platform/os/FilesCommon.h"
#include "platform/os/OsError.h"
#include "platform/os/win32/Win32Text.h"

#include <algorithm>
#include <windows.h>

namespace {

[[noreturn]] void Raise(const char* What, const std::string& Path, DWORD Code) {
    throw EFCreateError(std::string("Cannot ") + What + " file \"" + Path + "\". " + SystemErrorText(Code));
}

void Stage(const TDurableWrite& How, TDurableStage Reached) {
    if (How.Stage)
        How.Stage(Reached);
}

// Writes Bytes to File; the system's error code, or 0. A write that moves nothing without an error
// of its own leaves the last error of some earlier call behind, so it gets a code of its own.
DWORD WriteAll(HANDLE File, std::string_view Bytes) {
    std::size_t Done = 0;
    while (Done < Bytes.size()) {
        const DWORD Chunk = static_cast<DWORD>(std::min<std::size_t>(Bytes.size() - Done, 1 << 20));
        DWORD Written = 0;
        if (!WriteFile(File, Bytes.data() + Done, Chunk, &Written, nullptr))
            return GetLastError();
        if (Written == 0)
            return ERROR_WRITE_FAULT;
        Done += Written;
    }
    return 0;
}

} // namespace

// Every temporary file is a fresh one: the system's registry is no file of ours, so no writer needs
// the reused one.
void WriteFileDurably(const std::string& Path, std::string_view Bytes, const TDurableWrite& How) {
    const std::string Native = ResolvePath(Path);
    const std::wstring Target = Widen(Native);
    const std::size_t Slash = Native.find_last_of('\\');
    const std::string Folder = Slash == std::string::npos ? std::string() : Native.substr(0, Slash + 1);
    const std::string Name = Slash == std::string::npos ? Native : Native.substr(Slash + 1);
    std::wstring Temporary;
    HANDLE File = INVALID_HANDLE_VALUE;
    for (unsigned Attempt = 0; File == INVALID_HANDLE_VALUE && Attempt < 100; ++Attempt) {
        Temporary = Widen(Folder + "~" + Name + "." + std::to_string(GetCurrentProcessId()) + "-" +
                          std::to_string(GetTickCount64() + Attempt) + ".tmp");
        File = CreateFileW(Temporary.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
        if (File == INVALID_HANDLE_VALUE && GetLastError() != ERROR_FILE_EXISTS)
            Raise("create", Path, GetLastError());
    }
    if (File == INVALID_HANDLE_VALUE)
        Raise("create", Path, ERROR_FILE_EXISTS);
    auto Fail = [&](const char* What, DWORD Code) {
        if (File != INVALID_HANDLE_VALUE)
            CloseHandle(File);
        DeleteFileW(Temporary.c_str());
        Raise(What, Path, Code);
    };
    const std::size_t Half = Bytes.size() / 2;
    if (const DWORD Code = WriteAll(File, Bytes.substr(0, Half)); Code != 0)
        Fail("write", Code);
    Stage(How, TDurableStage::dsTempPartlyWritten);
    if (const DWORD Code = WriteAll(File, Bytes.substr(Half)); Code != 0)
        Fail("write", Code);
    if (!FlushFileBuffers(File))
        Fail("write", GetLastError());
    Stage(How, TDurableStage::dsTempSynced);
    const HANDLE Written = File;
    File = INVALID_HANDLE_VALUE;
    if (!CloseHandle(Written))
        Fail("write", GetLastError());
    // The rename replaces a link at the target itself, never what it points to, and is on disk when
    // it returns.
    if (!MoveFileExW(Temporary.c_str(), Target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        Fail("write", GetLastError());
    Stage(How, TDurableStage::dsRenamed);
}

bool DeleteFileDurably(const std::string& Path) {
    if (DeleteFileW(Widen(ResolvePath(Path)).c_str()))
        return true;
    const DWORD Code = GetLastError();
    if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND)
        return false;
    Raise("delete", Path, Code);
}

// The file layer's whole-file writes are this write, with the refusals a write in place would give.
namespace {

void RefuseInPlaceFailures(const std::string& Path, DWORD Old) {
    const bool Plain = Old != INVALID_FILE_ATTRIBUTES && !(Old & FILE_ATTRIBUTE_REPARSE_POINT);
    if (Plain && (Old & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)))
        Raise("create", Path, ERROR_ACCESS_DENIED);
}

} // namespace

void WriteFileWhole(const std::string& Path, const std::string& Bytes) {
    RefuseInPlaceFailures(Path, GetFileAttributesW(Widen(ResolvePath(Path)).c_str()));
    WriteFileDurably(Path, Bytes);
}

TDurableBatch::~TDurableBatch() = default;

void TDurableBatch::Discard() {
    FStaged.clear();
}

// Kept in memory until Commit: each write is then the whole durable write, whose write-through rename
// leaves no folder to flush.
void TDurableBatch::Write(const std::string& Path, std::string_view Bytes) {
    RefuseInPlaceFailures(Path, GetFileAttributesW(Widen(ResolvePath(Path)).c_str()));
    FStaged.push_back({Path, Path, std::string(Bytes)});
}

void TDurableBatch::WriteText(const std::string& Path, const std::vector<std::string>& Lines) {
    Write(Path, CrlfText(Lines));
}

void TDurableBatch::Commit() {
    std::vector<TStaged> Staged = std::move(FStaged);
    Discard();
    for (const TStaged& File : Staged)
        WriteFileDurably(File.Path, File.Temporary);
}

void WriteTextFile(const std::string& Path, const std::vector<std::string>& Lines) {
    WriteFileWhole(Path, CrlfText(Lines));
}
