#pragma once

#include <string>

// Shell folder ids, with the classic values.
constexpr int CSIDL_DESKTOPDIRECTORY = 0x0010;
constexpr int CSIDL_PERSONAL = 0x0005;
constexpr int CSIDL_APPDATA = 0x001a;
constexpr int CSIDL_PROFILE = 0x0028;
constexpr int CSIDL_COMMON_DOCUMENTS = 0x002e;

// The file-system path of a special folder, without trailing delimiter, as the shell gives it:
// CSIDL_PERSONAL is the documents folder of the xdg-user-dirs file ($XDG_CONFIG_HOME/user-dirs.dirs,
// XDG_DOCUMENTS_DIR), else $HOME/Documents; CSIDL_DESKTOPDIRECTORY likewise with XDG_DESKTOP_DIR and
// $HOME/Desktop; CSIDL_APPDATA is $XDG_CONFIG_HOME or $HOME/.config; CSIDL_PROFILE is $HOME.
// CSIDL_COMMON_DOCUMENTS, the documents that all users share, has no freedesktop counterpart: it is
// $ORVL_COMMON_DOCUMENTS when that names an absolute path, else /home/Public/Documents (the place of
// the system's C:\Users\Public\Documents).
// On Windows the shell gives each of them (SHGetSpecialFolderLocation). Whether the folder exists is
// not checked. Returns false for an id it does not know or when the home folder cannot be found;
// Path is then unchanged.
bool GetSpecialFolderPath(int FolderId, std::string& Path);
