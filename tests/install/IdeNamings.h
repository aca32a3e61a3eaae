#pragma once

#include "ide/DelphiCompilersUtils.h"
#include "install/ProcessLogReporter.h"
#include "platform/ui/RichEdit.h"
#include "tests/install/RegistryFixture.h"

#include <string>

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

// One IDE of a given version with its package folder, a distribution folder, a registry file of its
// own and a report that only records.
struct TIdeSandbox {
    explicit TIdeSandbox(int Version) {
        Ide.Version = Version;
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        Ide.DcpOutputDir = Ide.BplOutputDir; // one folder for both, as detection gives these IDEs
        ExeDir = Folder.Dir() + "Dist\\";
    }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    TRichEdit Log{nullptr};
    TFakeBar Bar;
    TProcessLogReporter Report{Log, Bar, [] {}};
};
