#include "platform/os/SpecialFolders.h"

#include "platform/os/Files.h"

#include <cstdlib>
#include <fstream>
#include <pwd.h>
#include <unistd.h>

namespace {

std::string HomeFolder() {
    const char* Home = std::getenv("HOME");
    if (Home && *Home)
        return ExcludeTrailingPathDelimiter(Home);
    if (passwd* Entry = getpwuid(getuid()))
        if (Entry->pw_dir && *Entry->pw_dir)
            return ExcludeTrailingPathDelimiter(Entry->pw_dir);
    return std::string();
}

std::string ConfigFolder(const std::string& Home) {
    const char* Config = std::getenv("XDG_CONFIG_HOME");
    if (Config && *Config == '/')
        return ExcludeTrailingPathDelimiter(Config);
    return Home + "/.config";
}

// The folder that user-dirs.dirs gives for Name ("XDG_DOCUMENTS_DIR"): a shell-quoted value that is
// either "$HOME/..." or an absolute path. Empty when the file or the line is missing or malformed.
std::string UserDir(const std::string& Home, const std::string& Name) {
    std::ifstream File(ConfigFolder(Home) + "/user-dirs.dirs");
    std::string Line, Result;
    while (std::getline(File, Line)) {
        std::size_t Pos = Line.find_first_not_of(" \t");
        if (Pos == std::string::npos || Line[Pos] == '#')
            continue;
        if (Line.compare(Pos, Name.size() + 1, Name + "=") != 0)
            continue;
        Pos += Name.size() + 1;
        if (Pos >= Line.size() || Line[Pos] != '"')
            continue;
        std::string Value;
        bool Closed = false;
        for (++Pos; Pos < Line.size(); ++Pos) {
            char C = Line[Pos];
            if (C == '\\' && Pos + 1 < Line.size()) {
                Value += Line[++Pos];
            } else if (C == '"') {
                Closed = true;
                break;
            } else {
                Value += C;
            }
        }
        if (!Closed)
            continue;
        if (Value.rfind("$HOME", 0) == 0 && (Value.size() == 5 || Value[5] == '/'))
            Result = Home + Value.substr(5);
        else if (!Value.empty() && Value.front() == '/')
            Result = Value;
        // The last valid line wins, as when the shell sources the file.
    }
    return Result.empty() ? Result : ExcludeTrailingPathDelimiter(Result);
}

} // namespace

bool GetSpecialFolderPath(int FolderId, std::string& Path) {
    if (FolderId == CSIDL_COMMON_DOCUMENTS) {
        const char* Common = std::getenv("ORVL_COMMON_DOCUMENTS");
        Path = Common && *Common == '/' ? ExcludeTrailingPathDelimiter(Common) : "/home/Public/Documents";
        return true;
    }
    std::string Home = HomeFolder();
    if (Home.empty())
        return false;
    std::string Result;
    switch (FolderId) {
    case CSIDL_PERSONAL:
        Result = UserDir(Home, "XDG_DOCUMENTS_DIR");
        if (Result.empty())
            Result = Home + "/Documents";
        break;
    case CSIDL_DESKTOPDIRECTORY:
        Result = UserDir(Home, "XDG_DESKTOP_DIR");
        if (Result.empty())
            Result = Home + "/Desktop";
        break;
    case CSIDL_APPDATA:
        Result = ConfigFolder(Home);
        break;
    case CSIDL_PROFILE:
        Result = Home;
        break;
    default:
        return false;
    }
    Path = Result;
    return true;
}
