#include "tools/ide-sim/CommandLineCompiler.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"
#include "tools/ide-sim/CompilerOptions.h"
#include "tools/ide-sim/DpkSource.h"
#include "tools/ide-sim/PeImageWriter.h"
#include "tools/ide-sim/ResFile.h"
#include "tools/ide-sim/ToolMessages.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <ostream>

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

} // namespace

TCommandLineCompiler::TCommandLineCompiler(TToolProfile Profile, std::string ToolFolder, std::ostream& Out)
    : FProfile(Profile), FToolFolder(std::move(ToolFolder)), FOut(Out) {}

void TCommandLineCompiler::Line(const std::string& Text) {
    FOut << Text << "\r\n";
    FOut.flush();
}

void TCommandLineCompiler::Usage() {
    Line("Syntax: dcc32 [options] filename [options]");
    Line("");
    Line("  -U<paths> = Unit directories        -I<paths> = Include directories");
    Line("  -N<path>  = DCU output directory    -LE<path> = package .bpl output directory");
    Line("  -LN<path> = package .dcp output directory");
    Line("  -H+/-H-   = hints on/off            -W+/-W-   = warnings on/off");
    Line("  -Q = Quiet compile                  -K<addr>  = Set image base address");
}

int TCommandLineCompiler::Run(const std::vector<std::string>& Arguments) {
    const auto Started = std::chrono::steady_clock::now();
    Line(CompilerBanner(FProfile.Version));
    Line(CompilerCopyright(FProfile.Version));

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
        return 1;
    }
    TToolLanguage Language = FProfile.Language;
    const int Version = FProfile.Version;
    auto Message = [&](const std::string& Position, TMessageKind Kind, TMessageId Id,
                       const std::string& Argument) {
        Line((Position.empty() ? "" : Position + " ") + MessageText(Language, Version, Kind, Id, Argument));
    };
    if (Projects.size() > 1) {
        Message("", TMessageKind::mkFatal, TMessageId::miSetup, "Too many project files: " + Projects[1]);
        return 1;
    }

    std::string Project = Projects[0];
    if (ExtractFileExt(Project).empty())
        Project += ".dpk";
    const std::string ProjectName = ExtractFileName(Project);
    if (Lower(ExtractFileExt(Project)) != ".dpk") {
        Message("", TMessageKind::mkFatal, TMessageId::miSetup,
                "Only packages (.dpk) can be compiled by this compiler: '" + ProjectName + "'");
        return 1;
    }
    std::string SourceText;
    try {
        SourceText = ReadFileBytes(Project);
    } catch (const EOSError&) {
        Message("", TMessageKind::mkFatal, TMessageId::miFileNotFound, ProjectName);
        return 1;
    }
    if (!IsValidUtf8(SourceText))
        SourceText = Cp1252ToUtf8(SourceText);
    const std::string ProjectFolder = ExtractFilePath(Project);
    const std::string BaseName = ChangeFileExt(ProjectName, "");

    TDpkSource Source;
    try {
        Source = ParseDpkSource(SourceText);
    } catch (const EDpkSyntaxError& Error) {
        Message(ProjectName + "(" + std::to_string(Error.Line()) + ")", TMessageKind::mkError,
                TMessageId::miSyntax, Error.what());
        return 1;
    }
    for (const TSimMarker& Marker : Source.Markers)
        if (Marker.Kind == "language" && !ParseToolLanguage(Marker.Text, Language)) {
            Message(ProjectName + "(" + std::to_string(Marker.Line) + ")", TMessageKind::mkFatal,
                    TMessageId::miSetup, "Unknown language '" + Marker.Text + "' in an ide-sim marker");
            return 1;
        }

    TCompilerOptions Options;
    std::string Error;
    const std::string GlobalConfig = JoinPath(FToolFolder, "dcc32.cfg");
    const std::string ProjectConfig = ChangeFileExt(Project, ".cfg");
    for (const std::string& Config : {GlobalConfig, ProjectConfig})
        if (FileExists(Config) && !ApplyConfigFile(Options, Config, Error)) {
            Message("", TMessageKind::mkFatal, TMessageId::miSetup, Error);
            return 1;
        }
    for (const std::string& Switch : Switches)
        if (!ApplyCompilerSwitch(Options, Switch, Error)) {
            Message("", TMessageKind::mkFatal, TMessageId::miSetup, Error);
            return 1;
        }

    if (!SameFileName(Source.Name, BaseName)) {
        Message(ProjectName + "(" + std::to_string(Source.NameLine) + ")", TMessageKind::mkError,
                TMessageId::miNameMismatch, ProjectName);
        return 1;
    }

    auto Progress = [&](const std::string& File, int Lines) {
        if (!Options.Quiet)
            Line(File + "(" + std::to_string(Lines) + ")");
    };
    auto At = [](const std::string& File, int L) { return File + "(" + std::to_string(L) + ")"; };

    Progress(ProjectName, Source.ContainsLine ? Source.ContainsLine : Source.LineCount);

    // Required packages: their symbol files must be found.
    std::vector<std::string> PackageFolders{Options.DcpOutputDir};
    PackageFolders.insert(PackageFolders.end(), Options.UnitPaths.begin(), Options.UnitPaths.end());
    PackageFolders.push_back(ProjectFolder);
    for (const std::string& Required : Source.Requires) {
        bool Found = false;
        for (const std::string& Folder : PackageFolders)
            if (FileExists(JoinPath(Folder, Required + ".dcp"))) {
                Found = true;
                break;
            }
        if (!Found) {
            Message(At(ProjectName, Source.RequiresLine), TMessageKind::mkFatal,
                    TMessageId::miRequiredPackage, Required);
            return 1;
        }
    }

    // Markers of the package source itself, at their lines.
    auto Report = [&](const std::string& File, const TSimMarker& Marker, const std::string& UnitName,
                      bool& Failed) -> bool {
        const std::string Position = At(File, Marker.Line);
        if (Marker.Kind == "hint") {
            if (!Options.Hints)
                return true;
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkHint, TMessageId::miUnusedVariable, UnitName);
            else
                Line(Position + " " + CustomMessageText(Language, TMessageKind::mkHint, Marker.Text));
        } else if (Marker.Kind == "warning") {
            std::string Text = Marker.Text;
            if (!Text.empty() && Text[0] == '[') {
                const std::size_t Close = Text.find(']');
                const std::string Id =
                    Text.substr(1, Close == std::string::npos ? std::string::npos : Close - 1);
                if (Options.DisabledWarnings.count(Id))
                    return true;
                Text = Close == std::string::npos ? "" : Text.substr(Close + 1);
                const std::size_t First = Text.find_first_not_of(' ');
                Text = First == std::string::npos ? "" : Text.substr(First);
            }
            if (!Options.Warnings)
                return true;
            if (Text.empty())
                Message(Position, TMessageKind::mkWarning, TMessageId::miUndefinedResult, UnitName);
            else
                Line(Position + " " + CustomMessageText(Language, TMessageKind::mkWarning, Text));
        } else if (Marker.Kind == "error") {
            Failed = true;
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkError, TMessageId::miUndeclaredIdentifier, UnitName);
            else
                Line(Position + " " + CustomMessageText(Language, TMessageKind::mkError, Marker.Text));
        } else if (Marker.Kind == "fatal") {
            if (Marker.Text.empty())
                Message(Position, TMessageKind::mkFatal, TMessageId::miInternalError, UnitName);
            else
                Line(Position + " " + CustomMessageText(Language, TMessageKind::mkFatal, Marker.Text));
            return false;
        }
        return true;
    };

    // Units, in the order the package lists them.
    long TotalLines = 0;
    std::vector<std::pair<std::string, std::string>> UnitFiles; // path, content
    for (const TContainedUnit& Unit : Source.Contains) {
        std::string Display = Unit.InPath.empty() ? Unit.Name + ".pas" : Unit.InPath;
        std::string Path;
        if (!Unit.InPath.empty()) {
            Path = JoinPath(ProjectFolder, Unit.InPath);
        } else {
            std::vector<std::string> Folders{ProjectFolder};
            Folders.insert(Folders.end(), Options.UnitPaths.begin(), Options.UnitPaths.end());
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
            Message(At(ProjectName, Unit.Line), TMessageKind::mkFatal, TMessageId::miFileNotFound, Display);
            return 1;
        }
        bool Failed = false;
        int Reported = 0;
        for (const TSimMarker& Marker : FindSimMarkers(Lines)) {
            for (int Step = Reported + ProgressStep; Step < Marker.Line; Step += ProgressStep)
                Progress(Display, Reported = Step);
            if (!Report(Display, Marker, Unit.Name, Failed))
                return 1;
        }
        for (int Step = Reported + ProgressStep; Step < int(Lines.size()); Step += ProgressStep)
            Progress(Display, Step);
        Progress(Display, int(Lines.size()));
        if (Failed) {
            Message(At(ProjectName, Unit.Line), TMessageKind::mkFatal, TMessageId::miUsedUnit, Display);
            return 1;
        }
        TotalLines += long(Lines.size());
        UnitFiles.emplace_back(JoinPath(Options.UnitOutputDir, Unit.Name + ".dcu"),
                               UnitFileText(Unit.Name, int(Lines.size())));
    }
    {
        bool Failed = false;
        for (const TSimMarker& Marker : Source.Markers)
            if (Marker.Kind != "language" && !Report(ProjectName, Marker, Source.Name, Failed))
                return 1;
        if (Failed)
            return 1;
    }

    // Resources to link: the description first, then every {$R} file in order.
    std::vector<TResource> Resources;
    if (Source.HasDescription) {
        TResource Description;
        Description.Type = TResourceId::FromNumber(RT_RCDATA_RES);
        Description.Name = TResourceId::FromText("DESCRIPTION");
        Description.Data = Utf8ToUtf16Le(Source.Description) + std::string(2, '\0');
        Resources.push_back(std::move(Description));
    }
    for (std::string File : Source.ResourceFiles) {
        if (File.rfind("*", 0) == 0)
            File = BaseName + File.substr(1);
        if (ExtractFileExt(File).empty())
            File += ".res";
        std::string Path = JoinPath(ProjectFolder, File);
        if (!FileExists(Path))
            for (const std::string& Folder : Options.ResourcePaths)
                if (FileExists(JoinPath(Folder, File))) {
                    Path = JoinPath(Folder, File);
                    break;
                }
        std::vector<TResource> Linked;
        try {
            Linked = ReadResFile(ReadFileBytes(Path), File);
        } catch (const EOSError&) {
            Message("", TMessageKind::mkFatal, TMessageId::miFileNotFound, File);
            return 1;
        } catch (const EResFileError& Failure) {
            Message("", TMessageKind::mkFatal, TMessageId::miInvalidResourceFile, Failure.what());
            return 1;
        }
        for (TResource& Resource : Linked) {
            bool Duplicate = false;
            for (const TResource& Kept : Resources)
                Duplicate = Duplicate || (Kept.Type == Resource.Type && Kept.Name == Resource.Name &&
                                          Kept.Language == Resource.Language);
            if (Duplicate) {
                if (Options.Warnings)
                    Message("", TMessageKind::mkWarning, TMessageId::miDuplicateResource,
                            DescribeResourceId(Resource.Type) + "/" + DescribeResourceId(Resource.Name) +
                                " in " + File);
                continue;
            }
            Resources.push_back(std::move(Resource));
        }
    }

    // Output: units, then the package and its symbol file. Folders are not created.
    for (const auto& [Path, Content] : UnitFiles)
        if (!WriteBinaryFile(Path, Content)) {
            Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, Path);
            return 1;
        }
    TPackageImageOptions ImageOptions;
    ImageOptions.ImageBase = Options.ImageBase;
    ImageOptions.StackCommit = Options.MinStack;
    ImageOptions.StackReserve = Options.MaxStack;
    ImageOptions.TimeDateStamp = std::uint32_t(std::time(nullptr));
    const std::string Image = BuildPackageImage(ImageOptions, Resources);
    const std::string PackagePath = JoinPath(Options.PackageOutputDir, BaseName + ".bpl");
    const std::string SymbolPath = JoinPath(Options.DcpOutputDir, BaseName + ".dcp");
    if (!WriteBinaryFile(PackagePath, Image)) {
        Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, PackagePath);
        return 1;
    }
    if (!WriteBinaryFile(SymbolPath, SymbolFileText(BaseName, Source))) {
        Message("", TMessageKind::mkFatal, TMessageId::miCreateOutput, SymbolPath);
        return 1;
    }

    TotalLines += Source.LineCount;
    Progress(ProjectName, Source.LineCount);
    const double Seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - Started).count();
    Line(SummaryText(Language, TotalLines, Seconds, TotalLines * 23 + 512, TotalLines * 2 + 64));
    return 0;
}
