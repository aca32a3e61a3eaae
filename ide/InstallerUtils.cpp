#include "ide/InstallerUtils.h"

#include "platform/os/SpecialFolders.h"

void GetSpecialFolder(TWindowHandle /*OwnerWindow*/, int FolderId, std::string& Path) {
    std::string found;
    if (!GetSpecialFolderPath(FolderId, found))
        found.clear();
    Path = found;
}
