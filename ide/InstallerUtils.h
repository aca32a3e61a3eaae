#pragma once

#include "platform/os/WindowSearch.h"

#include <string>

// The file-system path of the shell special folder FolderId (a CSIDL_ value of
// platform/os/SpecialFolders.h), as the shell gives it, without a trailing delimiter. Path becomes
// empty when the shell knows no path for the folder. OwnerWindow would parent any dialog the shell
// shows; none is shown here.
void GetSpecialFolder(TWindowHandle OwnerWindow, int FolderId, std::string& Path);
