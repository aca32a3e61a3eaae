#include "platform/os/SpecialFolders.h"

#include "platform/os/Files.h"
#include "platform/os/win32/Win32Text.h"

#include <shlobj.h>
#include <windows.h>

// SpecialFolders.h gives the ids the shell's values; from here on the names are the shell's macros.
bool GetSpecialFolderPath(int FolderId, std::string& Path) {
    if (FolderId != CSIDL_PERSONAL && FolderId != CSIDL_DESKTOPDIRECTORY && FolderId != CSIDL_APPDATA &&
        FolderId != CSIDL_PROFILE && FolderId != CSIDL_COMMON_DOCUMENTS)
        return false;
    LPITEMIDLIST Item = nullptr;
    if (SHGetSpecialFolderLocation(nullptr, FolderId, &Item) != S_OK || !Item)
        return false;
    wchar_t Buffer[MAX_PATH] = {};
    BOOL Found = SHGetPathFromIDListW(Item, Buffer);
    CoTaskMemFree(Item);
    if (!Found || !Buffer[0])
        return false;
    Path = ExcludeTrailingPathDelimiter(Narrow(Buffer));
    return true;
}
