#include "tools/ide-sim/ToolProfile.h"

#include "catalogue/IniStringList.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"

#include <cctype>
#include <cstdlib>

bool ParseToolLanguage(const std::string& Text, TToolLanguage& Language) {
    std::string Lower;
    for (char C : Text)
        Lower += char(std::tolower(static_cast<unsigned char>(C)));
    if (Lower == "en" || Lower == "english")
        Language = TToolLanguage::tlEnglish;
    else if (Lower == "de" || Lower == "german")
        Language = TToolLanguage::tlGerman;
    else if (Lower == "fr" || Lower == "french")
        Language = TToolLanguage::tlFrench;
    else
        return false;
    return true;
}

const char* ToolLanguageCode(TToolLanguage Language) {
    switch (Language) {
    case TToolLanguage::tlGerman:
        return "de";
    case TToolLanguage::tlFrench:
        return "fr";
    default:
        return "en";
    }
}

bool IsPlayableVersion(int Version) {
    for (int Playable : PlayableVersions)
        if (Version == Playable)
            return true;
    return false;
}

TToolProfile LoadToolProfile(const std::string& ToolFolder) {
    TToolProfile Profile;
    const std::string Path = IncludeTrailingPathDelimiter(ToolFolder) + ToolProfileFileName;
    if (FileExists(Path)) {
        TIniStringList Ini;
        try {
            Ini.LoadFromFile(Path);
        } catch (const EOSError& Error) {
            throw EProfileError(Error.what());
        }
        const std::string Version = Ini.ReadString("IDE", "Version", "110");
        char* End = nullptr;
        const long Code = std::strtol(Version.c_str(), &End, 10);
        if (Version.empty() || *End != '\0' || !IsPlayableVersion(int(Code)))
            throw EProfileError(Path + ": Version=" + Version + " is not one of " + PlayableVersionList);
        Profile.Version = int(Code);
        const std::string Language = Ini.ReadString("IDE", "Language", "en");
        if (!ParseToolLanguage(Language, Profile.Language))
            throw EProfileError(Path + ": Language=" + Language + " is not one of en, de, fr");
        const std::string MakeLines = Ini.ReadString("IDE", "MakeLines", "0");
        if (MakeLines != "0" && MakeLines != "1")
            throw EProfileError(Path + ": MakeLines=" + MakeLines + " is not 0 or 1");
        Profile.MakeLines = MakeLines == "1";
        const std::string CommandLine = Ini.ReadString("IDE", "CommandLine", "1");
        if (CommandLine != "0" && CommandLine != "1")
            throw EProfileError(Path + ": CommandLine=" + CommandLine + " is not 0 or 1");
        Profile.CommandLine = CommandLine == "1";
    }
    if (const char* Override = std::getenv(LanguageVariable); Override && *Override)
        if (!ParseToolLanguage(Override, Profile.Language))
            throw EProfileError(std::string(LanguageVariable) + "=" + Override + " is not one of en, de, fr");
    if (const char* Override = std::getenv(MakeLinesVariable); Override && *Override) {
        if (std::string(Override) != "0" && std::string(Override) != "1")
            throw EProfileError(std::string(MakeLinesVariable) + "=" + Override + " is not 0 or 1");
        Profile.MakeLines = std::string(Override) == "1";
    }
    if (const char* Override = std::getenv(ExtraLinesVariable); Override && *Override) {
        char* End = nullptr;
        const long Count = std::strtol(Override, &End, 10);
        if (*End != '\0' || Count < 0)
            throw EProfileError(std::string(ExtraLinesVariable) + "=" + Override +
                                " is not a count of lines");
        Profile.ExtraLines = Count;
    }
    return Profile;
}
