#include "install/UninstallDriver.h"

#include "catalogue/IniStringList.h"
#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/InstallReport.h"
#include "install/InstallerUtils.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/Registry.h"

#include <cerrno>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace {

// Lower case for the letters of ASCII and of Latin-1 in UTF-8 (C3 80 .. C3 9E); both keep their byte
// length, so positions found in the folded text hold in the original.
std::string FoldCase(std::string Text) {
    for (size_t I = 0; I < Text.size(); ++I) {
        unsigned char C = static_cast<unsigned char>(Text[I]);
        if (C >= 'A' && C <= 'Z')
            Text[I] = char(C + 32);
        else if (C == 0xC3 && I + 1 < Text.size()) {
            unsigned char Next = static_cast<unsigned char>(Text[I + 1]);
            if (Next >= 0x80 && Next <= 0x9E && Next != 0x97)
                Text[I + 1] = char(Next + 0x20);
            ++I;
        }
    }
    return Text;
}

std::string RemoveAllExact(std::string Text, const std::string& Part) {
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At))
        Text.erase(At, Part.size());
    return Text;
}

// Cuts Entry out of the library key's "Search Path" when the value holds it in any letter case; only
// exact-case occurrences go, but the value is written back all the same. Returns whether it was found.
bool CutSearchPathEntry(TRegistry& Registry, const std::string& LibraryKey, const std::string& Entry) {
    if (!Registry.OpenKey(LibraryKey, TRegOpen::roCreate))
        return false;
    bool Found = false;
    const TRegDataType Type = Registry.GetDataType("Search Path");
    if (Type == TRegDataType::rdString || Type == TRegDataType::rdExpandString) {
        const std::string Value = Registry.ReadString("Search Path");
        if (FoldCase(Value).find(FoldCase(Entry)) != std::string::npos) {
            Registry.WriteString("Search Path", RemoveAllExact(Value, Entry));
            Found = true;
        }
    }
    Registry.CloseKey();
    return Found;
}

// True when a folder on the way from Root down to Relative (backslash-separated) is a link.
bool LinkBelow(const std::string& Root, const std::string& Relative) {
    std::string Path = ExcludeTrailingPathDelimiter(Root);
    std::size_t Start = 0;
    while (Start < Relative.size()) {
        std::size_t End = Relative.find('\\', Start);
        if (End == std::string::npos)
            End = Relative.size();
        Path += "\\" + Relative.substr(Start, End - Start);
        if (IsLink(Path))
            return true;
        Start = End + 1;
    }
    return false;
}

} // namespace

int UninstallPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                       const TStringList& OriginalPackageList, const TStringList& CatalogueLines,
                       TStringList& SelectedPackageList, TInstallReport& Report) {
    const std::string BaseKey = IdeBaseKey(Ide.Version);
    if (BaseKey.empty())
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    SelectedPackageList.Clear();
    SelectedPackageList.AddStrings(OriginalPackageList);
    const std::vector<std::string>& Packages = SelectedPackageList.Lines();
    const int N = SelectedPackageList.Count();
    const std::string Folder = VersionFolder(Ide.Version);
    const std::string Suffix = PackageSuffix(Ide.Version);
    const std::string UnitFolder = UnitOutputFolder(ExeDir, Folder);

    // Only the distribution's own folders and the IDE's package output folder are cleaned: a linked
    // folder below the distribution is not entered, and a link among the files is left alone, so the
    // uninstall never deletes what lies elsewhere.
    const std::string Packs = PackageFolder(ExeDir, Folder);
    const bool UnitsLinked = LinkBelow(ExeDir, "Libs\\" + Folder);
    const bool PacksLinked = LinkBelow(ExeDir, "Packages\\" + Folder);

    std::vector<std::string> Units;
    if (!UnitsLinked)
        FindFiles(UnitFolder, Units, false, ".dcu", "*.*");
    Report.Progress().SetMax(14 * N + int(Units.size()) + 2);

    int FilesLeft = 0;
    // Deletes one file; a failure is logged with the system's reason and counted.
    auto Delete = [&](const std::string& Path, const std::string& Shown) {
        if (DeleteFile(Path))
            return;
        const int Code = errno;
        ++FilesLeft;
        Report.LogError("Could not delete File: " + Shown + " (" + std::strerror(Code) + ")");
    };
    auto DeleteIfThere = [&](const std::string& Path, const std::string& Shown) {
        if (IsLink(Path)) {
            Report.Log("Leaving link alone: " + Shown);
        } else if (FileExists(Path)) {
            Report.Log("Deleting File: " + Shown + "...");
            Delete(Path, Shown);
        }
    };

    Report.Log("Deleting compiled package files...");
    for (const std::string& Package : Packages) {
        for (const char* Ending : {"R.bpl", "R.dcp", "Dsgn.bpl", "Dsgn.dcp"})
            DeleteIfThere(Ide.BplOutputDir + Package + Suffix + Ending, Package + Suffix + Ending);
        Report.Advance(4);
    }

    // Listed afresh: the count above only sized the bar.
    Report.Log("Deleting compiled library files (dcu)...");
    Units.clear();
    if (UnitsLinked)
        Report.Log("Leaving linked folder alone: " + UnitFolder);
    else
        FindFiles(UnitFolder, Units, false, ".dcu", "*.*");
    for (const std::string& Unit : Units) {
        const std::string Path = UnitFolder + "\\" + Unit + ".dcu";
        if (IsLink(Path)) {
            Report.Log("Leaving link alone: " + Unit + ".dcu");
        } else {
            Report.Log("Deleting File: " + Unit + ".dcu");
            Delete(Path, Unit + ".dcu");
        }
        Report.Advance();
    }

    Report.Log("Deleting package files...");
    if (PacksLinked)
        Report.Log("Leaving linked folder alone: " + ExcludeTrailingPathDelimiter(Packs));
    for (const std::string& Package : Packages) {
        if (!PacksLinked) {
            for (const char* Ending : {"R.cfg", "R.dof", "R.RC", "R.RES"})
                DeleteIfThere(Packs + Package + Suffix + Ending, Package + Suffix + Ending);
            if (!IsCorePackage(Package))
                for (const char* Ending : {"Dsgn.cfg", "Dsgn.dof", "Dsgn.RC", "Dsgn.RES"})
                    DeleteIfThere(Packs + Package + Suffix + Ending, Package + Suffix + Ending);
        }
        Report.Advance(8);
    }

    TRegistry Registry;
    CutSearchPathEntry(Registry, BaseKey + "Library", ";" + UnitFolder);
    Report.Advance();
    if (CutSearchPathEntry(Registry, BaseKey + "Library", ";" + ExeDir + "Resources"))
        Report.Log("Deleting 'Search Path' Registry Entry...");
    Report.Advance();

    const bool KnownOpen = Registry.OpenKey(BaseKey + "Known Packages", TRegOpen::roCreate);
    for (const std::string& Package : Packages) {
        if (IsCorePackage(Package))
            continue;
        const std::string Name = Package + Suffix + "Dsgn.bpl";
        if (KnownOpen && Registry.ValueExists(Ide.BplOutputDir + Name)) {
            Registry.DeleteValue(Ide.BplOutputDir + Name);
            Report.Log("Deleting 'Known Packages' Value Entry (" + Name + ")...");
        }
        Report.Advance();
    }
    Registry.CloseKey();

    const bool PaletteOpen = Registry.OpenKey(BaseKey + "Palette", TRegOpen::roCreate);
    TIniStringList Catalogue;
    {
        std::stringstream Stream;
        CatalogueLines.SaveToStream(Stream);
        Stream.seekg(0);
        Catalogue.LoadFromStream(Stream);
    }
    TStringList Sections;
    Catalogue.ReadSections(Sections);
    for (const std::string& Section : Sections.Lines()) {
        const std::string Title = Catalogue.ReadString(Section, "title", "");
        if (PaletteOpen && !Title.empty() && Registry.ValueExists(Title)) {
            Registry.DeleteValue(Title);
            Report.Log("Deleting 'Palette' Value Entry (" + Title + ")...");
        }
        Report.Advance();
    }
    Registry.CloseKey();

    Report.Progress().SetPosition(Report.Progress().Max());
    if (FilesLeft > 0)
        Report.LogError(std::to_string(FilesLeft) + (FilesLeft == 1 ? " file" : " files") +
                        " could not be deleted: the uninstall is incomplete");
    return FilesLeft;
}
