#pragma once

// The per-user settings key and the file naming of each IDE the detection finds, written out as the
// IDE has them, so that the registration and uninstall tests check the installer's own tables.
struct TIdeNaming {
    int Version;
    const char* BaseKey;
    const char* Folder; // VersionFolder
    const char* Suffix; // PackageSuffix
};

inline constexpr TIdeNaming IdeNamings[] = {
    {60, "Software\\Borland\\Delphi\\6.0\\", "D6", "D6"},
    {70, "Software\\Borland\\Delphi\\7.0\\", "D7", "D7"},
    {90, "Software\\Borland\\BDS\\3.0\\", "D2005", "D9"},
    {100, "Software\\Borland\\BDS\\4.0\\", "D2006", "D10"},
    {110, "Software\\Borland\\BDS\\5.0\\", "D2007", "D11"},
};
