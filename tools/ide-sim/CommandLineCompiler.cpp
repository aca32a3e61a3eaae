#include "tools/ide-sim/CommandLineCompiler.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"
#include "tools/ide-sim/CompilerOptions.h"
#include "tools/ide-sim/DpkSource.h"
#include "tools/ide-sim/PeImageWriter.h"
#include "tools/ide-sim/ResFile.h"
#include "tools/ide-sim/ToolMessages.h"
#include "tools/ide-sim/UnitScopes.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <ostream>
#include <stdexcept>

namespace {

// Progress lines come every this many source lines, and once at the end of each file.
constexpr int ProgressStep = 200;

bool IsAbsolute(const std::string& Path) {
    return !Path.empty() && (IsPathDelimiter(Path[0]) || (Path.size() > 1 && Path[1] == ':'));
}

std::string JoinPath(const std::string& Folder, const std::string& Name) {
    if (IsAbsolute(Name) || Folder.empty())
        return Name;
    return IncludeTrailingPathDelimiter(Folder) + Name;
}

// Writes a whole file; false when it cannot be created or written completely.
bool WriteBinaryFile(const std::string& Path, const std::string& Bytes) {
    const std::string Resolved = ResolvePath(Path);
    std::ofstream File(Resolved, std::ios::binary | std::ios::trunc);
    if (!File)
        return false;
    File.write(Bytes.data(), std::streamsize(Bytes.size()));
    File.close();
    return bool(File);
}

std::string Lower(std::string Text) {
    for (char& C : Text)
        if (C >= 'A' && C <= 'Z')
            C = char(C - 'A' + 'a');
    return Text;
}

std::string DescribeResourceId(const TResourceId& Id) {
    return Id.IsNumber ? std::to_string(Id.Number) : Id.Text;
}

// The symbol file: text for the stand-in only; the installer never reads it, only deletes it.
std::string SymbolFileText(const std::string& Package, const TDpkSource& Source) {
    std::string Text = "ide-sim package symbols\r\npackage " + Package + "\r\n";
    for (const std::string& Required : Source.Requires)
        Text += "requires " + Required + "\r\n";
    for (const TContainedUnit& Unit : Source.Contains)
        Text += "contains " + Unit.Name + "\r\n";
    return Text;
}

std::string UnitFileText(const std::string& Unit, int Lines) {
    return "ide-sim compiled unit\r\nunit " + Unit + "\r\nlines " + std::to_string(Lines) + "\r\n";
}

// One compiler run, phase by phase. Each phase prints what went wrong and returns false; the run then
// ends with exit status 1, having written nothing more.
class TBuild {
public:
    TBuild(const TToolProfile& Profile, const std::string& ToolFolder, TTargetPlatform Platform,
           std::function<void(const std::string&)> Line)
        : FVersion(Profile.Version), FLanguage(Profile.Language), FToolFolder(ToolFolder),
          FPlatform(Platform), FLine(std::move(Line)) {}

    const std::string& BaseName() const { return FBaseName; }

    bool ReadProject(std::string Project) {
        if (ExtractFileExt(Project).empty())
            Project += ".dpk";
        FProjectName = ExtractFileName(Project);
        FProjectFolder = ExtractFilePath(Project);
        FBaseName = ChangeFileExt(FProjectName, "");
        FConfigPath = ChangeFileExt(Project, ".cfg");
        if (Lower(ExtractFileExt(Project)) != ".dpk") {
            Message("", TMessageKind::mkFatal, TMessageId::miSetup,
                    "Only packages (.dpk) can be compiled by this compiler: '" + FProjectName + "'");
            return false;
        }
        std::string Text;
        try {
            Text = ReadFileBytes(Project);
        } catch (const EOSError&) {
            Message("", TMessageKind::mkFatal, TMessageId::miFileNotFound, FProjectName);
            return false;
        }
        // A package source is 8-bit text in the IDE's code page, as the installer reads it too.
        Text = AnsiToUtf8(Text);
        try {
            FSource = ParseDpkSource(Text);
        } catch (const EDpkSyntaxError& Error) {
            Message(At(FProjectName, Error.Line()), TMessageKind::mkError, TMessageId::miSyntax,
                    Error.what());
            return false;
        }
        for (const TSimMarker& Marker : FSource.Markers)
            if (Marker.Kind == "language" && !ParseToolLanguage(Marker.Text, FLanguage)) {
                Message(At(FProjectName, Marker.Line), TMessageKind::mkFatal, TMessageId::miSetup,
                        "Unknown language '" + Marker.Text + "' in an ide-sim marker");
                return false;
            }
        return true;
    }

    bool ReadOptions(const std::vector<std::string>& Switches) {
        std::string Error;
        const char* ToolConfig = FPlatform == TTargetPlatform::tpWin64 ? "dcc64.cfg" : "dcc32.cfg";
        for (const std::string& Config : {JoinPath(FToolFolder, ToolConfig), FConfigPath})
            if (FileExists(Config) && !ApplyConfigFile(FOptions, Config, Error)) {
                Message("", TMessageKind::mkFatal, TMessageId::miSetup, Error);
                return false;
            }
        for (const std::string& Switch : Switches)
            if (!ApplyCompilerSwitch(FOptions, Switch, Error)) {
                Message("", TMessageKind::mkFatal, TMessageId::miSetup, Error);
                return false;
            }
        // From XE3 on "-N" no longer names the unit output folder: the units would land elsewhere.
        if (FVersion >= 170 && FOptions.UnitOutputSwitch == "N") {
            Message("", TMessageKind::mkFatal, TMessageId::miSetup,
                    "Invalid switch -N" + FOptions.UnitOutputDir +
                        ": the unit output directory is given with -NU");
            return false;
        }
        if (!SameFileName(FSource.Name, FBaseName)) {
            Message(At(FProjectName, FSource.NameLine), TMessageKind::mkError, TMessageId::miNameMismatch,
                    FProjectName);
            return false;
        }
        return true;
    }

    // The symbol file of every required package must be there: in the symbol-file folder, on the unit
    // search path or beside the project.
    bool FindRequiredPackages() {
        Progress(FProjectName, FSource.ContainsLine ? FSource.ContainsLine : FSource.LineCount);
        std::vector<std::string> Folders{FOptions.DcpOutputDir};
        Folders.insert(Folders.end(), FOptions.UnitPaths.begin(), FOptions.UnitPaths.end());
        Folders.push_back(FProjectFolder);
        for (const std::string& Required : FSource.Requires) {
            const bool Found = std::any_of(Folders.begin(), Folders.end(), [&](const std::string& Folder) {
                return FileExists(JoinPath(Folder, Required + ".dcp"));
            });
            if (!Found) {
                if (FPlatform == TTargetPlatform::tpWin64)
                    Message(At(FProjectName, FSource.RequiresLine), TMessageKind::mkError,
                            TMessageId::miRequiredPackageError, Required);
                else
                    Message(At(FProjectName, FSource.RequiresLine), TMessageKind::mkFatal,
                            TMessageId::miRequiredPackage, Required);
                return false;
            }
        }
        return true;
    }

    // Units in the order the package lists them, then the package source's own markers.
    bool CompileUnits() {
        for (const TContainedUnit& Unit : FSource.Contains)
            if (!CompileUnit(Unit))
                return false;
        bool Failed = false;
        for (const TSimMarker& Marker : FSource.Markers)
            if (!ReportMarker(FProjectName, Marker, FSource.Name, Failed))
                return false;
        return !Failed;
    }

    // The description first, then every {$R} file in order; of two resources with one type, name and
    // language the first is kept, with a warning, as the linker does.
    bool CollectResources() {
        if (FSource.HasDescription) {
            TResource Description;
            Description.Type = TResourceId::FromNumber(RT_RCDATA_RES);
            Description.Name = TResourceId::FromText("DESCRIPTION");
            Description.Data = Utf8ToUtf16Le(FSource.Description) + std::string(2, '\0');
            FResources.push_back(std::move(Description));
        }
        for (std::string File : FSource.ResourceFiles) {
            if (File.rfind("*", 0) == 0)
                File = FBaseName + File.substr(1);
            if (ExtractFileExt(File).empty())
                File += ".res";
            std::string Path = JoinPath(FProjectFolder, File);
            if (!FileExists(Path))
                for (const std::string& Folder : FOptions.ResourcePaths)
                    if (FileExists(JoinPath(Folder, File))) {
                        Path = JoinPath(Folder, File);
                        break;
                    }
            std::vector<TResource> Linked;
            try {
                Linked = ReadResFile(ReadFileBytes(Path), File);
            } catch (const EOSError&) {
                Message("", TMessageKind::mkFatal, TMessageId::miFileNotFound, File);
                return false;
            } catch (const EResFileError& Failure) {
                Message("", TMessageKind::mkFatal, TMessageId::miInvalidResourceFile, Failure.what());
                return false;
            }
            for (TResource& Resource : Linked) {
                if (!Duplicate(Resource)) {
                    FResources.push_back(std::move(Resource));
                    continue;
                }
                if (FOptions.Warnings)
                    Message("", TMessageKind::mkWarning, TMessageId::miDuplicateResource,
                            DescribeResourceId(Resource.Type) + "/" + DescribeResourceId(Resource.Name) +
                                " in " + File);
            }
        }
        return true;
    }

    // Units, then the package and its symbol file. Folders are not created, as by the real compiler.
    bool WriteOutputs() {
        for (const auto& [Path, Content] : FUnitFiles)
            if (!WriteBinaryFile(Path, Content)) {
                Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, Path);
                return false;
            }
        TPackageImageOptions ImageOptions;
        ImageOptions.ImageBase = FOptions.ImageBase;
        ImageOptions.StackCommit = FOptions.MinStack;
        ImageOptions.StackReserve = FOptions.MaxStack;
        ImageOptions.TimeDateStamp = std::uint32_t(std::time(nullptr));
        ImageOptions.Pe32Plus = FPlatform == TTargetPlatform::tpWin64;
        std::string Image;
        try {
            Image = BuildPackageImage(ImageOptions, FResources);
        } catch (const std::invalid_argument& Error) {
            Message("", TMessageKind::mkFatal, TMessageId::miSetup, Error.what());
            return false;
        }
        const std::string PackagePath = JoinPath(FOptions.PackageOutputDir, FBaseName + ".bpl");
        const std::string SymbolPath = JoinPath(FOptions.DcpOutputDir, FBaseName + ".dcp");
        if (!WriteBinaryFile(PackagePath, Image)) {
            Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, PackagePath);
            return false;
        }
        if (!WriteBinaryFile(SymbolPath, SymbolFileText(FBaseName, FSource))) {
            Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, SymbolPath);
            return false;
        }
        return true;
    }

    // LinkerBanner, when given, comes after the project's own progress line: the linker runs once
    // everything is compiled.
    void Summary(double Seconds, const std::string& LinkerBanner) {
        const long Lines = FUnitLines + FSource.LineCount;
        Progress(FProjectName, FSource.LineCount);
        if (!LinkerBanner.empty())
            FLine(LinkerBanner);
        FLine(SummaryText(FLanguage, Lines, Seconds, Lines * 23 + 512, Lines * 2 + 64));
    }

    void Message(const std::string& Position, TMessageKind Kind, TMessageId Id, const std::string& Argument) {
        FLine((Position.empty() ? "" : Position + " ") +
              MessageText(FLanguage, FVersion, Kind, Id, Argument));
    }

private:
    static std::string At(const std::string& File, int LineNo) {
        return File + "(" + std::to_string(LineNo) + ")";
    }

    void Progress(const std::string& File, int Lines) {
        if (!FOptions.Quiet)
            FLine(At(File, Lines));
    }

    void Custom(const std::string& Position, TMessageKind Kind, const std::string& Text) {
        FLine(Position + " " + CustomMessageText(FLanguage, Kind, Text));
    }

    bool Duplicate(const TResource& Resource) const {
        auto Same = [](const TResourceId& A, const TResourceId& B) {
            return A.IsNumber == B.IsNumber &&
                   (A.IsNumber ? A.Number == B.Number : ResourceNameText(A.Text) == ResourceNameText(B.Text));
        };
        return std::any_of(FResources.begin(), FResources.end(), [&](const TResource& Kept) {
            return Same(Kept.Type, Resource.Type) && Same(Kept.Name, Resource.Name) &&
                   Kept.Language == Resource.Language;
        });
    }

    bool CompileUnit(const TContainedUnit& Unit) {
        const std::string Display = Unit.InPath.empty() ? Unit.Name + ".pas" : Unit.InPath;
        std::string Path;
        if (!Unit.InPath.empty()) {
            Path = JoinPath(FProjectFolder, Unit.InPath);
        } else {
            std::vector<std::string> Folders{FProjectFolder};
            Folders.insert(Folders.end(), FOptions.UnitPaths.begin(), FOptions.UnitPaths.end());
            for (const std::string& Folder : Folders)
                if (FileExists(JoinPath(Folder, Display))) {
                    Path = JoinPath(Folder, Display);
                    break;
                }
        }
        std::vector<std::string> Lines;
        try {
            if (Path.empty() || !FileExists(Path))
                throw EFOpenError(Display);
            Lines = ReadTextLines(Path);
        } catch (const EOSError&) {
            Message(At(FProjectName, Unit.Line), TMessageKind::mkFatal, TMessageId::miFileNotFound, Display);
            return false;
        }
        if (!FindScopedUnits(Display, Lines))
            return false;
        // Progress every ProgressStep lines, a message at its marker's line, the final count at the end.
        bool Failed = false;
        int Reported = 0;
        for (const TSimMarker& Marker : FindSimMarkers(Lines)) {
            for (int Step = Reported + ProgressStep; Step < Marker.Line; Step += ProgressStep)
                Progress(Display, Reported = Step);
            if (!ReportMarker(Display, Marker, Unit.Name, Failed))
                return false;
        }
        for (int Step = Reported + ProgressStep; Step < int(Lines.size()); Step += ProgressStep)
            Progress(Display, Step);
        Progress(Display, int(Lines.size()));
        if (Failed) {
            Message(At(FProjectName, Unit.Line), TMessageKind::mkFatal, TMessageId::miUsedUnit, Display);
            return false;
        }
        FUnitLines += long(Lines.size());
        FUnitFiles.emplace_back(JoinPath(FOptions.UnitOutputDir, Unit.Name + ".dcu"),
                                UnitFileText(Unit.Name, int(Lines.size())));
        return true;
    }

    // From XE2 on a run-time library unit named without its scope is found only through -NS.
    bool FindScopedUnits(const std::string& Display, const std::vector<std::string>& Lines) {
        if (FVersion < 160)
            return true;
        for (const TUsedUnit& Used : FindUsedUnits(Lines)) {
            const std::string Scope = UnitScopeOf(Used.Name);
            if (!Scope.empty() && !HasUnitScope(FOptions.UnitScopes, Scope)) {
                Message(At(Display, Used.Line), TMessageKind::mkFatal, TMessageId::miFileNotFound,
                        Used.Name + ".dcu");
                return false;
            }
        }
        return true;
    }

    // Prints a marker's message unless a switch silences it. An error sets Failed and the compile goes
    // on to the end of the file; a fatal error, or a marker the stand-in does not know, returns false.
    bool ReportMarker(const std::string& File, const TSimMarker& Marker, const std::string& UnitName,
                      bool& Failed) {
        const std::string Position = At(File, Marker.Line);
        if (Marker.Kind == "language")
            return true;
        if (Marker.Kind == "hint") {
            if (!FOptions.Hints)
                return true;
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkHint, TMessageId::miUnusedVariable, UnitName);
            else
                Custom(Position, TMessageKind::mkHint, Marker.Text);
        } else if (Marker.Kind == "warning") {
            std::string Text = Marker.Text;
            if (!Text.empty() && Text[0] == '[') {
                const std::size_t Close = Text.find(']');
                const std::string Id =
                    Text.substr(1, Close == std::string::npos ? std::string::npos : Close - 1);
                if (FOptions.DisabledWarnings.count(Id))
                    return true;
                Text = Close == std::string::npos ? "" : Text.substr(Close + 1);
                const std::size_t First = Text.find_first_not_of(' ');
                Text = First == std::string::npos ? "" : Text.substr(First);
            }
            if (!FOptions.Warnings)
                return true;
            if (Text.empty())
                Message(Position, TMessageKind::mkWarning, TMessageId::miUndefinedResult, UnitName);
            else
                Custom(Position, TMessageKind::mkWarning, Text);
        } else if (Marker.Kind == "error") {
            Failed = true;
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkError, TMessageId::miUndeclaredIdentifier, UnitName);
            else
                Custom(Position, TMessageKind::mkError, Marker.Text);
        } else if (Marker.Kind == "fatal") {
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkFatal, TMessageId::miInternalError, UnitName);
            else
                Custom(Position, TMessageKind::mkFatal, Marker.Text);
            return false;
        } else {
            Message(Position, TMessageKind::mkFatal, TMessageId::miSetup,
                    "Unknown ide-sim marker '" + Marker.Kind + "' (hint, warning, error, fatal, language)");
            return false;
        }
        return true;
    }

    int FVersion;
    TToolLanguage FLanguage;
    std::string FToolFolder;
    TTargetPlatform FPlatform;
    std::function<void(const std::string&)> FLine;
    std::string FProjectName, FProjectFolder, FBaseName, FConfigPath;
    TDpkSource FSource;
    TCompilerOptions FOptions;
    long FUnitLines = 0;
    std::vector<std::pair<std::string, std::string>> FUnitFiles; // path, content
    std::vector<TResource> FResources;
};

} // namespace

TCommandLineCompiler::TCommandLineCompiler(TToolProfile Profile, std::string ToolFolder, std::ostream& Out,
                                           TTargetPlatform Platform)
    : FProfile(Profile), FToolFolder(std::move(ToolFolder)), FOut(Out), FPlatform(Platform) {}

void TCommandLineCompiler::Line(const std::string& Text) {
    FOut << Text << "\r\n";
    FOut.flush();
}

const char* TCommandLineCompiler::ToolName() const {
    return FPlatform == TTargetPlatform::tpWin64 ? "dcc64" : "dcc32";
}

void TCommandLineCompiler::Usage() {
    Line(std::string("Syntax: ") + ToolName() + " [options] filename [options]");
    Line("");
    Line("  -U<paths> = Unit directories        -I<paths> = Include directories");
    if (FProfile.Version >= 170)
        Line("  -NU<path> = DCU output directory    -LE<path> = package .bpl output directory");
    else
        Line("  -N<path>  = DCU output directory    -LE<path> = package .bpl output directory");
    if (FProfile.Version >= 160)
        Line("  -NS<scopes> = unit scope names");
    Line("  -LN<path> = package .dcp output directory");
    Line("  -H+/-H-   = hints on/off            -W+/-W-   = warnings on/off");
    Line("  -Q = Quiet compile                  -K<addr>  = Set image base address");
}

int TCommandLineCompiler::Run(const std::vector<std::string>& Arguments) {
    const auto Started = std::chrono::steady_clock::now();
    std::string Project;
    for (const std::string& Argument : Arguments)
        if (!Argument.empty() && Argument[0] != '-' && Project.empty())
            Project = Argument;
    if (FProfile.MakeLines) {
        // What make prints before it runs the compiler for a target: its banner, the target marked
        // with the character of code 1 and in brackets, the command echoed with a tab.
        Line("MAKE Version 5.2  Copyright (c) 1987, 2007 CodeGear");
        Line("\x01"
             "Building " +
             Project);
        Line("[" + Project + "]");
        std::string Command = ToolName();
        for (const std::string& Argument : Arguments)
            Command += " " + Argument;
        Line("\t" + Command);
    }
    const bool Win64 = FPlatform == TTargetPlatform::tpWin64;
    Line(CompilerBanner(FProfile.Version, FPlatform));
    Line(CompilerCopyright(FProfile.Version));
    if (!FProfile.CommandLine) {
        Line("This version of the product does not support command line compiling.");
        return 1;
    }
    if (Win64 && FProfile.Version < 160) {
        // No release before XE2 has a 64-bit compiler: a demo laid out wrongly must not pass for one.
        Line(MessageText(FProfile.Language, FProfile.Version, TMessageKind::mkFatal, TMessageId::miSetup,
                         "This release has no 64-bit compiler"));
        return 1;
    }
    // Written in blocks, not flushed line by line: the flood is to test the reader, not the writer.
    for (long Count = 1; Count <= FProfile.ExtraLines; ++Count)
        FOut << "OrvalisFlood.pas(" << Count << ")\r\n";
    if (FProfile.ExtraLines > 0)
        FOut.flush();

    std::vector<std::string> Projects, Switches;
    for (const std::string& Argument : Arguments) {
        if (Argument.empty())
            continue;
        // Switches begin with '-' only: here a leading '/' is the root of an absolute path.
        if (Argument[0] == '-')
            Switches.push_back(Argument);
        else
            Projects.push_back(Argument);
    }
    if (Projects.empty()) {
        Usage();
        // The installer judges a run by its output alone: a run that built nothing must say so.
        Line(MessageText(FProfile.Language, FProfile.Version, TMessageKind::mkFatal, TMessageId::miSetup,
                         "No project file given"));
        return 1;
    }
    TBuild Build(FProfile, FToolFolder, FPlatform, [this](const std::string& Text) { Line(Text); });
    if (Projects.size() > 1) {
        Build.Message("", TMessageKind::mkFatal, TMessageId::miSetup,
                      "Too many project files: " + Projects[1]);
        return 1;
    }
    if (!Build.ReadProject(Projects[0]) || !Build.ReadOptions(Switches) || !Build.FindRequiredPackages())
        return 1;
    if (FProfile.MakeLines)
        Line("\tLoaded " + Build.BaseName() + ".dcp requirements");
    if (!Build.CompileUnits() || !Build.CollectResources())
        return 1;
    if (!Build.WriteOutputs())
        return 1;
    Build.Summary(std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count(),
                  FProfile.MakeLines ? "Turbo Incremental Link 5.69 Copyright (c) 1997-2005 Borland" : "");
    if (FProfile.MakeLines)
        Line("PackagesAreUpToDate");
    return 0;
}
