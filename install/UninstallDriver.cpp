#include "install/UninstallDriver.h"

#include "catalogue/IniStringList.h"
#include "catalogue/StringList.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/InstallReport.h"
#include "install/InstallerUtils.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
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

bool EndsWith(const std::string& Text, const std::string& End) {
    return Text.size() >= End.size() && Text.compare(Text.size() - End.size(), End.size(), End) == 0;
}

std::string RemoveAllExact(std::string Text, const std::string& Part) {
    for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At))
        Text.erase(At, Part.size());
    return Text;
}

// Cuts Entry out of Text when Text holds it in any letter case; only exact-case occurrences go, but
// the value is written back all the same. Returns whether it was found.
bool CutSearchPathEntry(std::string& Text, const std::string& Entry) {
    if (FoldCase(Text).find(FoldCase(Entry)) == std::string::npos)
        return false;
    Text = RemoveAllExact(Text, Entry);
    return true;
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
        for (const char* Ending : {"R.bpl", "R.dcp", "Dsgn.bpl", "Dsgn.dcp"}) {
            const std::string& Folder = EndsWith(Ending, ".dcp") ? Ide.DcpOutputDir : Ide.BplOutputDir;
            DeleteIfThere(Folder + Package + Suffix + Ending, Package + Suffix + Ending);
        }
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

    // The registry's changes are worked out first, under the registry's lock, and made all or
    // nothing; the log and the bar then tell them in their usual order.
    const std::string LibraryKey = IdeLibraryKey(Ide.Version);
    const std::string KnownKey = BaseKey + "Known Packages";
    const std::string PaletteKey = BaseKey + "Palette";
    bool ResourcesCut = false;
    std::vector<bool> KnownDeleted, PaletteDeleted;
    TStringList Titles;
    {
        TRegistryBatch Batch;
        TRegEditPlan Plan;
        Plan.Subject = Ide.Name;

        Plan.CreateKey(LibraryKey);
        const TRegValueState SearchPath = ReadRegValue(LibraryKey, "Search Path");
        if (SearchPath.Exists && (SearchPath.Type == REG_SZ || SearchPath.Type == REG_EXPAND_SZ)) {
            std::string Text = RegStateText(SearchPath);
            if (CutSearchPathEntry(Text, ";" + UnitFolder))
                Plan.SetValue(LibraryKey, "Search Path", SearchPath.Type, Text);
            ResourcesCut = CutSearchPathEntry(Text, ";" + ExeDir + "Resources");
            if (ResourcesCut)
                Plan.SetValue(LibraryKey, "Search Path", SearchPath.Type, Text);
        }

        Plan.CreateKey(KnownKey);
        for (const std::string& Package : Packages) {
            const std::string Name = Ide.BplOutputDir + Package + Suffix + "Dsgn.bpl";
            const bool There = !IsCorePackage(Package) && ReadRegValue(KnownKey, Name).Exists;
            if (There)
                Plan.DeleteValue(KnownKey, Name);
            KnownDeleted.push_back(There);
        }

        Plan.CreateKey(PaletteKey);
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
            const bool There = !Title.empty() && ReadRegValue(PaletteKey, Title).Exists;
            if (There)
                Plan.DeleteValue(PaletteKey, Title);
            Titles.Add(Title);
            PaletteDeleted.push_back(There);
        }
        ApplyRegistryPlan(Batch, Plan, Report.OnRegistryEdit);
    }

    Report.Advance();
    if (ResourcesCut)
        Report.Log("Deleting 'Search Path' Registry Entry...");
    Report.Advance();
    for (std::size_t I = 0; I < Packages.size(); ++I) {
        if (IsCorePackage(Packages[I]))
            continue;
        if (KnownDeleted[I])
            Report.Log("Deleting 'Known Packages' Value Entry (" + Packages[I] + Suffix + "Dsgn.bpl)...");
        Report.Advance();
    }
    for (std::size_t I = 0; I < PaletteDeleted.size(); ++I) {
        if (PaletteDeleted[I])
            Report.Log("Deleting 'Palette' Value Entry (" + Titles.Strings(int(I)) + ")...");
        Report.Advance();
    }

    Report.Progress().SetPosition(Report.Progress().Max());
    if (FilesLeft > 0)
        Report.LogError(std::to_string(FilesLeft) + (FilesLeft == 1 ? " file" : " files") +
                        " could not be deleted: the uninstall is incomplete");
    return FilesLeft;
}
