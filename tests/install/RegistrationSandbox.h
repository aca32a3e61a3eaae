#pragma once

#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/IdeRegistration.h"
#include "install/ProcessLogReporter.h"
#include "install/UninstallDriver.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"
#include "platform/ui/Label.h"
#include "platform/ui/RichEdit.h"
#include "tests/install/RegistryFixture.h"

#include <cstdio>
#include <string>

// Delphi 2007 with nineteen compiled design-time packages besides the core, and a registry as a user
// of the IDE has it: a search path, the IDE's own known package and palette pages, one of them named
// like a page of the library.
struct TRegistrationSandbox {
    static constexpr int DesignPackages = 19;
    static inline const std::string Base = "Software\\Borland\\BDS\\5.0\\";

    explicit TRegistrationSandbox(DWORD SearchPathType = REG_SZ) {
        Ide.Version = 110;
        Ide.Name = "Delphi 2007";
        Ide.BplOutputDir = Folder.Dir() + "Bpl\\";
        ExeDir = Folder.Dir() + "Dist\\";
        Selection.Add("OrvCore");
        Catalogue.Add("[OrvCore]");
        Catalogue.Add("title=");
        for (int I = 1; I <= DesignPackages; ++I) {
            char Name[16];
            std::snprintf(Name, sizeof Name, "Orv%02d", I);
            Selection.Add(Name);
            Catalogue.Add(std::string("[") + Name + "]");
            Catalogue.Add(std::string("title=Orv Page ") + (Name + 3));
        }
        PutPackages();
        TRegistry Registry;
        Registry.OpenKey(Base + "Library", TRegOpen::roCreate);
        const std::string Path = "$(BDS)\\lib;$(BDS)\\Imports";
        if (SearchPathType == REG_EXPAND_SZ)
            Registry.WriteExpandString("Search Path", Path);
        else
            Registry.WriteString("Search Path", Path);
        Registry.WriteString("Browsing Path", "$(BDS)\\source");
        Registry.OpenKey("\\" + Base + "Known Packages", TRegOpen::roCreate);
        Registry.WriteString("$(BDS)\\Bin\\dclstd100.bpl", "Borland Standard Components");
        Registry.OpenKey("\\" + Base + "Palette", TRegOpen::roCreate);
        Registry.WriteString("Standard", "TMainMenu;TPopupMenu");
        Registry.WriteString("Orv Page 07", "TOrvSeven");
        Registry.WriteString("Win32", "TTabControl");
    }

    // The compiled design-time packages, which an uninstall deletes.
    void PutPackages() const {
        const std::string Described =
            ReadFileBytes(std::string(ORVL_INSTALL_FIXTURES) + "/packages/WithDescription.bpl");
        for (int I = 1; I <= DesignPackages; ++I)
            Folder.Put("Bpl/" + Selection.Strings(I) + "D11Dsgn.bpl", Described);
    }

    void Register() {
        TProcessLogReporter Report(
            Log, Bar, [] {}, &Info);
        RegisterPackages(Ide, ExeDir, "D2007", "D11", Selection.Lines(), Report);
    }
    void Uninstall() {
        TProcessLogReporter Report(Log, Bar, [] {});
        TStringList Selected;
        UninstallPackages(Ide, ExeDir, Selection, Catalogue, Selected, Report);
    }
    std::string RegistryBytes() const { return ReadFileBytes(RegistryFile.FileName()); }
    std::string Journal() const { return RegistryFile.FileName() + ".journal"; }

    TTempFolder Folder;
    TScopedRegistryFile RegistryFile{Folder};
    TDelphiCompiler Ide;
    std::string ExeDir;
    TStringList Selection;
    TStringList Catalogue;
    TRichEdit Log{nullptr};
    TLabel Info{nullptr};
    TFakeBar Bar;
};
