#include "install/UninstallDriver.h"

#include "catalogue/IniStringList.h"
#include "catalogue/StringList.h"
#include "compile/RunLog.h"
#include "ide/DelphiCompilersUtils.h"
#include "install/BuildPlatforms.h"
#include "install/FaultInjection.h"
#include "install/IdeLoadCheck.h"
#include "install/InstallerUtils.h"
#include "install/PackageNames.h"
#include "install/RegistryJournal.h"
#include "install/RunReporter.h"
#include "install/RunRequest.h"
#include "install/RunResult.h"
#include "install/Win64Registration.h"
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

// What the registry step removes, worked out under the registry's lock before anything changes, and
// told in the log afterwards in the usual order.
struct TRegistryRemoval {
    bool ResourcesCut = false;
    std::vector<bool> KnownDeleted;
    std::vector<bool> PaletteDeleted;
    std::vector<std::string> Titles;
    std::vector<std::string> Win64Lines;
    std::vector<std::string> PathLines;
};

// One uninstall, phase by phase.
class TUninstall {
public:
    TUninstall(const TDelphiCompiler& Ide, const std::string& ExeDir,
               const std::vector<std::string>& Packages, IRunReporter& Report, TRunJournal& Run)
        : FRun(Run), FIde(Ide), FExeDir(ExeDir), FPackages(Packages), FReport(Report),
          FFolder(VersionFolder(Ide.Version)), FSuffix(PackageSuffix(Ide.Version)),
          FUnitFolder(UnitOutputFolder(ExeDir, FFolder)), FUnitsLinked(LinkBelow(ExeDir, "Libs\\" + FFolder)),
          FPacksLinked(LinkBelow(ExeDir, "Packages\\" + FFolder)), FWin64(HasWin64Remains(Ide, ExeDir)),
          FUnit64Folder(Win64UnitFolder(ExeDir, FFolder)),
          FUnits64Linked(LinkBelow(ExeDir, "Libs\\" + FFolder + "\\" + Win64PlatformName)) {}

    void SizeBar();
    void DeleteCompiledPackages();
    void DeleteCompiledUnits();
    void DeleteProjectFiles();
    void DeleteWin64Files();
    TRegistryRemoval RemoveRegistration(const TStringList& CatalogueLines);
    void LogRegistration(const TRegistryRemoval& Removal);
    std::vector<std::string> PlanDeletions();
    void Finish();
    int FilesLeft() const { return FFilesLeft; }

private:
    void Say(const std::string& Line) {
        if (!FPlanning)
            FReport.Log(Line);
    }
    void Step(int Count = 1) {
        if (!FPlanning)
            FReport.Advance(Count);
    }
    std::vector<std::string> Units() const;
    std::vector<std::string> Units64() const;
    void Delete(const std::string& Path, const std::string& Shown);
    void DeleteIfThere(const std::string& Path, const std::string& Shown);

    // The registration goes first and the files after, so that a registered package is never missing:
    // the journal names the files beforehand, for the next start to finish a run killed in between.
    TRunJournal& FRun;
    // The file groups are first gone through without a change, to name every file in the journal.
    bool FPlanning = false;
    std::vector<std::string> FPlanned;
    const TDelphiCompiler& FIde;
    const std::string& FExeDir;
    const std::vector<std::string>& FPackages;
    IRunReporter& FReport;
    const std::string FFolder;
    const std::string FSuffix;
    const std::string FUnitFolder;
    // Only the distribution's own folders and the IDE's package output folder are cleaned: a linked
    // folder below the distribution is not entered, and a link among the files is left alone, so the
    // uninstall never deletes what lies elsewhere.
    const bool FUnitsLinked;
    const bool FPacksLinked;
    // What an install for the 64-bit platform left is removed as well, after the 32-bit files, with
    // lines and bar steps of its own; an IDE without any of it sees the uninstall it always had.
    const bool FWin64;
    const std::string FUnit64Folder;
    const bool FUnits64Linked;
    int FFilesLeft = 0;
};

std::vector<std::string> TUninstall::Units() const {
    std::vector<std::string> Found;
    if (!FUnitsLinked)
        FindFiles(FUnitFolder, Found, false, ".dcu", "*.*");
    return Found;
}

// A failure is logged with the system's reason and counted.
void TUninstall::Delete(const std::string& Path, const std::string& Shown) {
    if (FPlanning) {
        FPlanned.push_back(Path);
        return;
    }
    if (DeleteFile(Path)) {
        FReport.FileDeleted(Path);
        InjectFileFault("delete");
        return;
    }
    const int Code = errno;
    ++FFilesLeft;
    FReport.LogError("Could not delete File: " + Shown + " (" + std::strerror(Code) + ")");
}

void TUninstall::DeleteIfThere(const std::string& Path, const std::string& Shown) {
    if (IsLink(Path)) {
        Say("Leaving link alone: " + Shown);
    } else if (FileExists(Path)) {
        Say("Deleting File: " + Shown + "...");
        Delete(Path, Shown);
    }
}

std::vector<std::string> TUninstall::Units64() const {
    std::vector<std::string> Found;
    if (FWin64 && !FUnits64Linked && DirectoryExists(FUnit64Folder))
        FindFiles(FUnit64Folder, Found, false, ".dcu", "*.*");
    return Found;
}

// The 64-bit part moves the bar by 4 per package for its packages, 1 per unit, 1 for its search path
// and 1 per design-time package.
void TUninstall::SizeBar() {
    const int N = int(FPackages.size());
    const int Win64Steps = FWin64 ? 5 * N + int(Units64().size()) : 0;
    FReport.Progress().SetMax(14 * N + int(Units().size()) + 2 + Win64Steps);
}

void TUninstall::DeleteCompiledPackages() {
    Say("Deleting compiled package files...");
    for (const std::string& Package : FPackages) {
        for (const char* Ending : {"R.bpl", "R.dcp", "Dsgn.bpl", "Dsgn.dcp"}) {
            const std::string& Folder = EndsWith(Ending, ".dcp") ? FIde.DcpOutputDir : FIde.BplOutputDir;
            DeleteIfThere(Folder + Package + FSuffix + Ending, Package + FSuffix + Ending);
        }
        Step(4);
    }
}

// Listed afresh: the count that sized the bar may be stale by now.
void TUninstall::DeleteCompiledUnits() {
    Say("Deleting compiled library files (dcu)...");
    if (FUnitsLinked)
        Say("Leaving linked folder alone: " + FUnitFolder);
    for (const std::string& Unit : Units()) {
        const std::string Path = FUnitFolder + "\\" + Unit + ".dcu";
        if (IsLink(Path)) {
            Say("Leaving link alone: " + Unit + ".dcu");
        } else {
            Say("Deleting File: " + Unit + ".dcu");
            Delete(Path, Unit + ".dcu");
        }
        Step();
    }
}

void TUninstall::DeleteProjectFiles() {
    const std::string Packs = PackageFolder(FExeDir, FFolder);
    Say("Deleting package files...");
    if (FPacksLinked)
        Say("Leaving linked folder alone: " + ExcludeTrailingPathDelimiter(Packs));
    for (const std::string& Package : FPackages) {
        if (!FPacksLinked) {
            for (const char* Ending : {"R.cfg", "R.dof", "R.RC", "R.RES"})
                DeleteIfThere(Packs + Package + FSuffix + Ending, Package + FSuffix + Ending);
            if (!IsCorePackage(Package))
                for (const char* Ending : {"Dsgn.cfg", "Dsgn.dof", "Dsgn.RC", "Dsgn.RES"})
                    DeleteIfThere(Packs + Package + FSuffix + Ending, Package + FSuffix + Ending);
        }
        Step(8);
    }
}

// The Win64 packages and symbol files in the platform's own folders, then its units; the units'
// folder, which the install made, goes once it is empty.
void TUninstall::DeleteWin64Files() {
    if (!FWin64)
        return;
    Say("Deleting compiled Win64 package files...");
    for (const std::string& Package : FPackages) {
        for (const char* Ending : {"R.bpl", "R.dcp", "Dsgn.bpl", "Dsgn.dcp"}) {
            const std::string& Folder =
                EndsWith(Ending, ".dcp") ? FIde.Win64.DcpOutputDir : FIde.Win64.BplOutputDir;
            DeleteIfThere(Folder + Package + FSuffix + Ending,
                          Package + FSuffix + Ending + " (" + Win64PlatformName + ")");
        }
        Step(4);
    }
    Say("Deleting compiled Win64 library files (dcu)...");
    if (FUnits64Linked)
        Say("Leaving linked folder alone: " + FUnit64Folder);
    const std::vector<std::string> Found = Units64();
    for (const std::string& Unit : Found) {
        const std::string Path = FUnit64Folder + "\\" + Unit + ".dcu";
        const std::string Shown = Unit + ".dcu (" + Win64PlatformName + ")";
        if (IsLink(Path)) {
            Say("Leaving link alone: " + Shown);
        } else {
            Say("Deleting File: " + Shown);
            Delete(Path, Shown);
        }
        Step();
    }
}

std::vector<std::string> TUninstall::PlanDeletions() {
    FPlanning = true;
    DeleteCompiledPackages();
    DeleteCompiledUnits();
    DeleteProjectFiles();
    DeleteWin64Files();
    FPlanning = false;
    return std::move(FPlanned);
}

// The Win64 units' folder, which the install made, goes once it is empty.
void TUninstall::Finish() {
    for (const std::string& Line : FRun.Finish()) {
        ++FFilesLeft;
        FReport.LogError(Line);
    }
    if (!FWin64 || FUnits64Linked || !DirectoryExists(FUnit64Folder))
        return;
    std::vector<std::string> Left;
    FindFiles(FUnit64Folder, Left, false, "", "*.*");
    if (Left.empty())
        RemoveDir(FUnit64Folder);
}

// The registry's changes are worked out first, under the registry's lock, and made all or nothing.
TRegistryRemoval TUninstall::RemoveRegistration(const TStringList& CatalogueLines) {
    const std::string BaseKey = IdeBaseKey(FIde.Version);
    const std::string LibraryKey = IdeLibraryKey(FIde.Version);
    const std::string KnownKey = BaseKey + "Known Packages";
    const std::string PaletteKey = BaseKey + "Palette";
    TRegistryRemoval Removal;
    TRegistryBatch Batch;
    TRegEditPlan Plan;
    Plan.Subject = FIde.Name;

    Plan.CreateKey(LibraryKey);
    const TRegValueState SearchPath = ReadRegValue(LibraryKey, "Search Path");
    if (SearchPath.Exists && (SearchPath.Type == REG_SZ || SearchPath.Type == REG_EXPAND_SZ)) {
        std::string Text = RegStateText(SearchPath);
        if (CutSearchPathEntry(Text, ";" + FUnitFolder))
            Plan.SetValue(LibraryKey, "Search Path", SearchPath.Type, Text);
        Removal.ResourcesCut = CutSearchPathEntry(Text, ";" + FExeDir + "Resources");
        if (Removal.ResourcesCut)
            Plan.SetValue(LibraryKey, "Search Path", SearchPath.Type, Text);
    }

    Plan.CreateKey(KnownKey);
    for (const std::string& Package : FPackages) {
        const std::string Name = FIde.BplOutputDir + Package + FSuffix + "Dsgn.bpl";
        const bool There = !IsCorePackage(Package) && ReadRegValue(KnownKey, Name).Exists;
        if (There)
            Plan.DeleteValue(KnownKey, Name);
        Removal.KnownDeleted.push_back(There);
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
        Removal.Titles.push_back(Title);
        Removal.PaletteDeleted.push_back(There);
    }
    if (FWin64)
        Removal.Win64Lines = PlanWin64Removal(Plan, FIde, FExeDir, FPackages);
    // The install put the package folders on the IDE's PATH when they were missing there.
    Removal.PathLines = PlanPathOverrideRemoval(Plan, FIde);
    ApplyRegistryPlan(Batch, Plan, FReport.EditReport());
    return Removal;
}

void TUninstall::LogRegistration(const TRegistryRemoval& Removal) {
    Step();
    if (Removal.ResourcesCut)
        Say("Deleting 'Search Path' Registry Entry...");
    Step();
    for (std::size_t I = 0; I < FPackages.size(); ++I) {
        if (IsCorePackage(FPackages[I]))
            continue;
        if (Removal.KnownDeleted[I])
            Say("Deleting 'Known Packages' Value Entry (" + FPackages[I] + FSuffix + "Dsgn.bpl)...");
        Step();
    }
    for (std::size_t I = 0; I < Removal.PaletteDeleted.size(); ++I) {
        if (Removal.PaletteDeleted[I])
            Say("Deleting 'Palette' Value Entry (" + Removal.Titles[I] + ")...");
        Step();
    }
    for (const std::string& Line : Removal.PathLines)
        Say(Line);
    if (!FWin64)
        return;
    for (const std::string& Line : Removal.Win64Lines)
        Say(Line);
    Step(int(FPackages.size()));
}

} // namespace

int UninstallPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                      const TStringList& OriginalPackageList, const TStringList& CatalogueLines,
                      TStringList& SelectedPackageList, IRunReporter& Report) {
    if (IdeBaseKey(Ide.Version).empty())
        throw std::invalid_argument("No registry settings are known for the IDE version code " +
                                    std::to_string(Ide.Version));
    SelectedPackageList.Clear();
    SelectedPackageList.AddStrings(OriginalPackageList);
    TRunJournal Run(Ide.Name);
    TUninstall Uninstall(Ide, ExeDir, SelectedPackageList.Lines(), Report, Run);
    Uninstall.SizeBar();
    Run.ListDeletions(Uninstall.PlanDeletions());
    const TRegistryRemoval Removal = Uninstall.RemoveRegistration(CatalogueLines);
    Run.Commit();
    Uninstall.DeleteCompiledPackages();
    Uninstall.DeleteCompiledUnits();
    Uninstall.DeleteProjectFiles();
    Uninstall.DeleteWin64Files();
    Uninstall.LogRegistration(Removal);
    Uninstall.Finish();
    Report.Progress().SetPosition(Report.Progress().Max());
    const int FilesLeft = Uninstall.FilesLeft();
    if (FilesLeft > 0)
        Report.LogError(FilesLeftText(FilesLeft));
    return FilesLeft;
}

std::string FilesLeftText(int FilesLeft) {
    return std::to_string(FilesLeft) + (FilesLeft == 1 ? " file" : " files") +
           " could not be deleted: the uninstall is incomplete";
}

void RunUninstall(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result) {
    if (Request.Cancel.Requested()) {
        Result.Fail(TRunOutcome::roCancelled, StoppedText);
        return;
    }
    RunLogWrite("packages", "every catalogue package (the uninstall takes them all)");
    TStringList Original;
    for (const std::string& Package : Request.CataloguePackages)
        Original.Add(Package);
    TStringList Catalogue;
    for (const std::string& Line : Request.Catalogue)
        Catalogue.Add(Line);
    TStringList Selected;
    Result.FilesLeft =
        UninstallPackages(*Request.Ide, Request.ExeDir, Original, Catalogue, Selected, Reporter);
    Result.Selection = Selected.Lines();
    if (Result.FilesLeft > 0)
        Result.Fail(TRunOutcome::roFailed, FilesLeftText(Result.FilesLeft),
                    TFailureCause{TFailureKind::fkFilesLeft, {}, {}, {}, Result.FilesLeft});
}
