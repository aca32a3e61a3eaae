#include "platform/os/DurableFile.h"

#include "platform/os/OsError.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

namespace {

EFCreateError Failure(const char* What, const std::string& Path, DWORD Code) {
    return EFCreateError(std::string(What) + " \"" + Path + "\": " + SystemErrorText(Code));
}

} // namespace

void WriteFileDurably(const std::string& Path, const std::string& Bytes) {
    const std::string Temp = Path + ".tmp";
    HANDLE File = CreateFileW(Widen(Temp).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (File == INVALID_HANDLE_VALUE)
        throw Failure("Cannot create", Temp, GetLastError());
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    bool Written = true;
    while (Left > 0 && Written) {
        DWORD Count = 0;
        const DWORD Chunk = Left > 0x10000000 ? 0x10000000 : static_cast<DWORD>(Left);
        Written = WriteFile(File, Data, Chunk, &Count, nullptr) && Count > 0;
        Data += Count;
        Left -= Count;
    }
    if (!Written || !FlushFileBuffers(File)) {
        const DWORD Code = GetLastError();
        CloseHandle(File);
        DeleteFileW(Widen(Temp).c_str());
        throw Failure("Cannot write", Temp, Code);
    }
    CloseHandle(File);
    if (!MoveFileExW(Widen(Temp).c_str(), Widen(Path).c_str(),
                     MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        const DWORD Code = GetLastError();
        DeleteFileW(Widen(Temp).c_str());
        throw Failure("Cannot replace", Path, Code);
    }
}

bool DeleteFileDurably(const std::string& Path) {
    if (DeleteFileW(Widen(Path).c_str()))
        return true;
    const DWORD Code = GetLastError();
    if (Code == ERROR_FILE_NOT_FOUND || Code == ERROR_PATH_NOT_FOUND)
        return false;
    throw Failure("Cannot delete", Path, Code);
}
