/*
 * Builds the text of the project files that go beside a Delphi package source and saves them. The
 * Build functions turn their arguments into a list of lines and touch no disk. The Write functions
 * derive the path and base name from the version code, package and kind, fetch the lines and hand
 * both to WriteIdeTextFile, which converts them and writes them at once or stages them in a batch.
 * The ".bdsproj" and ".RC" files also take their description from the ".dpk" in the same folder.
 * No state is kept between calls.
 */
#include "install/ProjectFiles.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/InstallerUtils.h"
#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

#include <ctime>
#include <initializer_list>
#include <iterator>

namespace {

// Gathers the lines of one file in the order they are added. Nothing checks that tags or BEGIN and
// END pairs match, so each Build function closes what it opens.
class TLineWriter {
public:
    // Blanks must not be negative: it is converted to an unsigned length, and -1 would ask for a
    // string too long to create. Line(4, "<Linker>") stores four blanks and the tag.
    void Line(int Blanks, const std::string& Text) { FLines.push_back(std::string(Blanks, ' ') + Text); }
    // Moves the lines out instead of copying them, which leaves the writer spent; the Build
    // functions call it as their last step.
    std::vector<std::string> Take() { return std::move(FLines); }

private:
    std::vector<std::string> FLines;
};

// The IDE's tools read these files as 8-bit text in the system's code page, whatever the XML header
// of a ".bdsproj" declares.
void WriteIdeTextFile(const std::string& Path, std::vector<std::string> Lines, TDurableBatch* Batch) {
    // Lines was passed by value, so the conversion changes a private copy and the caller's list
    // stays UTF-8. Path is not converted here; it goes on as it came.
    for (std::string& Line : Lines)
        Line = Utf8ToAnsi(Line);
    // With a batch the file is not yet in its place on return, so nothing should read it back
    // before the batch commits.
    if (Batch)
        Batch->WriteText(Path, Lines);
    else
        WriteTextFile(Path, Lines);
}

// Drops one backslash at most: "C:\Out\" gives "C:\Out", while "C:\Out" and an empty path come
// back unchanged.
std::string WithoutTrailingBackslash(const std::string& Path) {
    if (!Path.empty() && Path.back() == '\\')
        return Path.substr(0, Path.size() - 1);
    return Path;
}

// One row of an option table. The members are plain pointers that own nothing, which suits the
// string literals used here; text known at run time, such as the GUID or the description, goes
// straight to OptionLine instead.
struct TOption {
    const char* Name;
    const char* Type;
    const char* Value;
};

// "<Element Name="N" Type="T">V</Element>", one option of a project section.
std::string OptionLine(const std::string& Element, const std::string& Name, const std::string& Type,
                       const std::string& Value) {
    // OptionLine("Linker", "MapFile", "Integer", "0") gives <Linker Name="MapFile"
    // Type="Integer">0</Linker>. An empty Type still writes the attribute, which is why the
    // version lines are not made here.
    return "<" + Element + " Name=\"" + Name + "\" Type=\"" + Type + "\">" + Value + "</" + Element + ">";
}

// Element is both the section's name and the tag of each of its options. The six blanks are the
// depth of an option: root 0, personality 2, section 4, option 6.
void Options(TLineWriter& Out, const std::string& Element, std::initializer_list<TOption> List) {
    for (const TOption& Option : List)
        Out.Line(6, OptionLine(Element, Option.Name, Option.Type, Option.Value));
}

// The single-letter switches A to Z of the compiler section, in alphabetical order.
constexpr const char* SwitchValues[26] = {"8", "0", "0", "0", "0", "0", "1", "1", "1", "1", "0", "0", "0",
                                          "1", "1", "1", "0", "1", "0", "0", "0", "1", "0", "1", "0", "1"};

// Names for the compiler section, written in this order and each set to "True" by
// BuildBdsprojLines.
constexpr const char* WarningSwitches[] = {
    "SymbolDeprecated",
    "SymbolLibrary",
    "SymbolPlatform",
    "SymbolExperimental",
    "UnitLibrary",
    "UnitPlatform",
    "UnitDeprecated",
    "UnitExperimental",
    "HResultCompat",
    "HidingMember",
    "HiddenVirtual",
    "Garbage",
    "BoundsError",
    "ZeroNilCompat",
    "StringConstTruncated",
    "ForLoopVarVarPar",
    "TypedConstVarPar",
    "AsgToTypedConst",
    "CaseLabelRange",
    "ForVariable",
    "ConstructingAbstract",
    "ComparisonFalse",
    "ComparisonTrue",
    "ComparingSignedUnsigned",
    "CombiningSignedUnsigned",
    "UnsupportedConstruct",
    "FileOpen",
    "FileOpenUnitSrc",
    "BadGlobalSymbol",
    "DuplicateConstructorDestructor",
    "InvalidDirective",
    "PackageNoLink",
    "PackageThreadVar",
    "ImplicitImport",
    "HPPEMITIgnored",
    "NoRetVal",
    "UseBeforeDef",
    "ForLoopVarUndef",
    "UnitNameMismatch",
    "NoCFGFileFound",
    "MessageDirective",
    "ImplicitVariants",
    "UnicodeToLocale",
    "LocaleToUnicode",
    "ImagebaseMultiple",
    "SuspiciousTypecast",
    "PrivatePropAccessor",
    "UnsafeType",
    "UnsafeCode",
    "UnsafeCast",
    "OptionTruncated",
    "WideCharReduced",
    "DuplicatesIgnored",
};
// Catches a slip in the list at compile time: a forgotten comma would join two neighbouring
// literals into one name and leave 52. Adding or removing a name means changing this number too.
static_assert(std::size(WarningSwitches) == 53);

// Type stays empty in these rows because the loop that writes them uses Name and Value alone.
constexpr TOption VersionInfo[] = {
    {"IncludeVerInfo", "", "True"}, {"AutoIncBuild", "", "False"}, {"MajorVer", "", "3"},
    {"MinorVer", "", "40"},         {"Release", "", "0"},          {"Build", "", "0"},
    {"Debug", "", "False"},         {"PreRelease", "", "False"},   {"Special", "", "False"},
    {"Private", "", "False"},       {"DLL", "", "False"},          {"Locale", "", "1053"},
    {"CodePage", "", "1252"},
};

std::string RcValueLine(const std::string& Key, const std::string& Value) {
    return "VALUE \"" + Key + "\", \"" + Value + "\\0\"";
}

// tm_year counts from 1900, so 126 becomes 2026. localtime_r fills the local struct instead of the
// library's shared one, and around New Year the result follows the local time zone, not UTC.
int CurrentLocalYear() {
    std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return Local.tm_year + 1900;
}

// The text is looked up in the package's ".dpk" at each call, so a description changed there shows
// in the next files written. The last argument tells the reader whether this is the runtime
// package.
std::string DescriptionOf(const std::string& ExeDir, int Version, const std::string& Package,
                          TPackageKind Kind) {
    return ReadPackageDescription(ProjectFilePath(ExeDir, Version, Package, Kind, ".dpk"),
                                  Kind == TPackageKind::pkRuntime);
}

} // namespace

// The Write functions do not consult this test: whoever calls them picks WriteDofFile or
// WriteBdsprojFile by it.
bool UsesDofFiles(int Version) {
    return Version == 60 || Version == 70;
}

std::vector<std::string> BuildDofLines(int Version) {
    TLineWriter Out;
    // These three warnings came with Delphi 7, so the section is left out for Delphi 6, whose file
    // then starts at [Directories].
    if (Version == 70) {
        Out.Line(0, "[Compiler]");
        Out.Line(0, "UnsafeType=0");
        Out.Line(0, "UnsafeCode=0");
        Out.Line(0, "UnsafeCast=0");
    }
    Out.Line(0, "[Directories]");
    // Relative to the package folder, unlike the ".cfg", whose unit output folder is built from
    // ExeDir.
    Out.Line(0, "UnitOutputDir=..\\..\\Libs\\" + VersionFolder(Version));
    Out.Line(0, "SearchPath=..\\..\\Source;..\\..\\Resources");
    return Out.Take();
}

std::vector<std::string> BuildCfgLines(int Version, const std::string& ExeDir,
                                       const std::string& BplOutputDir) {
    return BuildCfgLines(Version, ExeDir, BplOutputDir, BplOutputDir);
}

std::vector<std::string> BuildCfgLines(int Version, const std::string& ExeDir,
                                       const std::string& BplOutputDir, const std::string& DcpOutputDir) {
    // Fixed for all versions; what depends on the version or on the folders is appended below. The
    // last two entries give the same stack limits and image base as the Linker section of the
    // ".bdsproj": hexadecimal 00400000 is 4194304. Change them in both places.
    static constexpr const char* Switches[] = {
        "-$A8",
        "-$B-",
        "-$C+",
        "-$D+",
        "-$E-",
        "-$F-",
        "-$G+",
        "-$H+",
        "-$I+",
        "-$J-",
        "-$K-",
        "-$L+",
        "-$M-",
        "-$N+",
        "-$O+",
        "-$P+",
        "-$Q-",
        "-$R-",
        "-$S-",
        "-$T-",
        "-$U-",
        "-$V+",
        "-$W-",
        "-$X+",
        "-$YD",
        "-$Z1",
        "-cg",
        "-H+",
        "-W+",
        "-M",
        "-$M16384,1048576",
        "-K$00400000",
    };
    TLineWriter Out;
    for (const char* Switch : Switches)
        Out.Line(0, Switch);
    // From XE3 on "-N" alone no longer names the unit output folder.
    Out.Line(0, std::string(Version >= 170 ? "-NU" : "-N") + "\"" +
                    UnitOutputFolder(ExeDir, VersionFolder(Version)) + "\"");
    // An output folder of "C:\Bpl\" becomes -LE"C:\Bpl"; the quotes keep a folder name with blanks
    // in one piece.
    Out.Line(0, "-LE\"" + WithoutTrailingBackslash(BplOutputDir) + "\"");
    Out.Line(0, "-LN\"" + WithoutTrailingBackslash(DcpOutputDir) + "\"");
    Out.Line(0, "-Z");
    // Delphi 7 gets the same three warnings switched off through its ".dof", and Delphi 6 does not
    // know them, so the switches start with the version after 70.
    if (Version > 70) {
        Out.Line(0, "-w-UNSAFE_TYPE");
        Out.Line(0, "-w-UNSAFE_CODE");
        Out.Line(0, "-w-UNSAFE_CAST");
    }
    // From XE2 on the run-time library's units carry scopes ("Winapi.Windows"); the scopes a VCL
    // project gets by default let the library's sources name them without.
    if (Version >= 160)
        Out.Line(0, std::string("-NS") + VclUnitScopeNames);
    return Out.Take();
}

// The lines follow the nesting of the XML, two blanks per level. BaseName goes into MainSource,
// which must match the ".dpk" beside the file, and Description into the linker's ExeDescription;
// apart from these and Guid, the content is the same for all packages.
std::vector<std::string> BuildBdsprojLines(const std::string& BaseName, const std::string& Guid,
                                           const std::string& Description) {
    TLineWriter Out;
    Out.Line(0, "<?xml version=\"1.0\" encoding=\"utf-8\"?>");
    Out.Line(0, "<BorlandProject>");
    Out.Line(2, "<PersonalityInfo>");
    Out.Line(4, "<Option>");
    Options(Out, "Option",
            {{"Personality", "String", "Delphi.Personality"},
             {"ProjectType", "String", ""},
             {"Version", "String", "1.0"}});
    Out.Line(6, OptionLine("Option", "GUID", "String", Guid));
    Out.Line(4, "</Option>");
    Out.Line(2, "</PersonalityInfo>");
    Out.Line(2, "<Delphi.Personality>");
    Out.Line(4, "<Source>");
    Out.Line(6, OptionLine("Source", "MainSource", "String", BaseName + ".dpk"));
    Out.Line(4, "</Source>");
    Out.Line(4, "<FileVersion>");
    Out.Line(6, OptionLine("FileVersion", "Version", "String", "9.0"));
    Out.Line(4, "</FileVersion>");

    Out.Line(4, "<Compiler>");
    // Pairs each letter with its place in SwitchValues: 0 gives "A" with "8", 25 gives "Z" with
    // "1". The table must keep its 26 entries in letter order.
    for (int Letter = 0; Letter < 26; ++Letter)
        Out.Line(6,
                 OptionLine("Compiler", std::string(1, char('A' + Letter)), "Integer", SwitchValues[Letter]));
    Options(Out, "Compiler",
            {{"ShowHints", "Boolean", "True"},
             {"ShowWarnings", "Boolean", "True"},
             {"UnitAliases", "String",
              "WinTypes=Windows;WinProcs=Windows;DbiTypes=BDE;DbiProcs=BDE;DbiErrs=BDE;"},
             {"NamespacePrefix", "String", ""},
             {"GenerateDocumentation", "Boolean", "False"},
             {"DefaultNamespace", "String", ""}});
    for (const char* Warning : WarningSwitches)
        Out.Line(6, OptionLine("Compiler", Warning, "Boolean", "True"));
    Out.Line(4, "</Compiler>");

    Out.Line(4, "<Linker>");
    Options(Out, "Linker",
            {{"MapFile", "Integer", "0"},
             {"OutputObjs", "Integer", "0"},
             {"ConsoleApp", "Integer", "1"},
             {"DebugInfo", "Boolean", "False"},
             {"RemoteSymbols", "Boolean", "False"},
             {"GenerateDRC", "Boolean", "False"},
             {"MinStackSize", "Integer", "16384"},
             {"MaxStackSize", "Integer", "1048576"},
             {"ImageBase", "Integer", "4194304"}});
    Out.Line(6, OptionLine("Linker", "ExeDescription", "String", Description));
    Out.Line(4, "</Linker>");

    // The folders are left empty here; the ones to build with stand in the ".cfg" lines.
    Out.Line(4, "<Directories>");
    Options(Out, "Directories",
            {{"OutputDir", "String", ""},
             {"UnitOutputDir", "String", ""},
             {"PackageDLLOutputDir", "String", ""},
             {"PackageDCPOutputDir", "String", ""},
             {"SearchPath", "String", ""},
             {"Packages", "String", ""},
             {"Conditionals", "String", ""},
             {"DebugSourceDirs", "String", ""},
             {"UsePackages", "Boolean", "False"}});
    Out.Line(4, "</Directories>");

    Out.Line(4, "<Parameters>");
    Options(Out, "Parameters",
            {{"RunParams", "String", ""},
             {"HostApplication", "String", ""},
             {"Launcher", "String", ""},
             {"UseLauncher", "Boolean", "False"},
             {"DebugCWD", "String", ""},
             {"RemoteHost", "String", ""},
             {"RemotePath", "String", ""},
             {"RemoteLauncher", "String", ""},
             {"RemoteCWD", "String", ""},
             {"RemoteDebug", "Boolean", "False"}});
    Out.Line(4, "</Parameters>");

    Out.Line(4, "<Language>");
    Options(
        Out, "Language",
        {{"ActiveLang", "String", ""}, {"ProjectLang", "String", "$00000000"}, {"RootDir", "String", ""}});
    Out.Line(4, "</Language>");

    // Version lines carry a name and no type.
    Out.Line(4, "<VersionInfo>");
    for (const TOption& Option : VersionInfo)
        Out.Line(6,
                 std::string("<VersionInfo Name=\"") + Option.Name + "\">" + Option.Value + "</VersionInfo>");
    Out.Line(4, "</VersionInfo>");
    Out.Line(2, "</Delphi.Personality>");
    Out.Line(0, "</BorlandProject>");
    return Out.Take();
}

std::vector<std::string> BuildRcLines(const std::string& BaseName, const std::string& Description, int Year) {
    TLineWriter Out;
    Out.Line(0, "VS_VERSION_INFO VERSIONINFO");
    Out.Line(0, "FILEVERSION 0,8,0,0");
    Out.Line(0, "PRODUCTVERSION 0,8,0,0");
    Out.Line(1, "FILEFLAGSMASK VS_FFI_FILEFLAGSMASK");
    // These directives are plain text to this program: the resource compiler evaluates them when
    // it reads the script.
    Out.Line(0, "#ifdef _DEBUG");
    Out.Line(1, "FILEFLAGS VS_FF_DEBUG");
    Out.Line(0, "#else");
    Out.Line(1, "FILEFLAGS 0x0L");
    Out.Line(0, "#endif");
    Out.Line(1, "FILEOS VOS__WINDOWS32");
    Out.Line(1, "FILETYPE VFT_DLL");
    Out.Line(1, "FILESUBTYPE 0x0L");
    Out.Line(0, "BEGIN");
    Out.Line(4, "BLOCK \"StringFileInfo\"");
    Out.Line(4, "BEGIN");
    // Language 0409 followed by code page 04E4, hexadecimal for 1252. The Translation value below
    // names the same pair, and Windows uses it to find this block, so the two must agree.
    Out.Line(9, "BLOCK \"040904E4\"");
    Out.Line(9, "BEGIN");
    Out.Line(14, RcValueLine("CompanyName", "Orvalis Project"));
    Out.Line(14, RcValueLine("FileDescription", Description));
    Out.Line(14, RcValueLine("FileVersion", "0.8.0.0"));
    Out.Line(14, RcValueLine("InternalName", BaseName));
    Out.Line(
        14, RcValueLine("LegalCopyright", "Copyright (C) 2009-" + std::to_string(Year) + " Orvalis Project"));
    Out.Line(14, RcValueLine("OriginalFilename", BaseName + ".bpl"));
    Out.Line(14, RcValueLine("ProductName", "Orvalis Visual Component Library"));
    Out.Line(14, RcValueLine("ProductVersion", "0.0 Build 0"));
    Out.Line(9, "END");
    Out.Line(4, "END");
    Out.Line(4, "BLOCK \"VarFileInfo\" ");
    Out.Line(4, "BEGIN");
    Out.Line(9, "VALUE \"Translation\", 0x0409, 1252");
    Out.Line(4, "END");
    Out.Line(0, "END");
    return Out.Take();
}

std::string ProjectFilePath(const std::string& ExeDir, int Version, const std::string& Package,
                            TPackageKind Kind, const std::string& Extension) {
    // An unknown code is turned down here, before a folder or suffix is derived from it.
    CheckKnownVersion(Version);
    // Nothing is put between folder and name, so PackageFolder has to return its path with the
    // trailing backslash.
    return PackageFolder(ExeDir, VersionFolder(Version)) +
           PackageBaseName(Package, PackageSuffix(Version), Kind) + Extension;
}

void WriteDofFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                  TPackageKind Kind, TDurableBatch* Batch) {
    WriteIdeTextFile(ProjectFilePath(ExeDir, Ide.Version, Package, Kind, ".dof"), BuildDofLines(Ide.Version),
                     Batch);
}

// The ".bpl" and ".dcp" folders are taken separately from the compiler entry, so they may differ.
void WriteCfgFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                  TPackageKind Kind, TDurableBatch* Batch) {
    WriteIdeTextFile(ProjectFilePath(ExeDir, Ide.Version, Package, Kind, ".cfg"),
                     BuildCfgLines(Ide.Version, ExeDir, Ide.BplOutputDir, Ide.DcpOutputDir), Batch);
}

void WriteBdsprojFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                      TPackageKind Kind, TDurableBatch* Batch) {
    // Composed with the same call as in ProjectFilePath, so that MainSource names the ".dpk" in
    // whose folder the file is saved.
    const std::string BaseName = PackageBaseName(Package, PackageSuffix(Ide.Version), Kind);
    WriteIdeTextFile(
        ProjectFilePath(ExeDir, Ide.Version, Package, Kind, ".bdsproj"),
        BuildBdsprojLines(BaseName, NewGuidText(), DescriptionOf(ExeDir, Ide.Version, Package, Kind)), Batch);
}

void WriteRcFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                 TPackageKind Kind, TDurableBatch* Batch) {
    // The same base name as in the path, so the internal and original file names in the version
    // data match the package that is built.
    const std::string BaseName = PackageBaseName(Package, PackageSuffix(Ide.Version), Kind);
    WriteIdeTextFile(
        ProjectFilePath(ExeDir, Ide.Version, Package, Kind, ".RC"),
        BuildRcLines(BaseName, DescriptionOf(ExeDir, Ide.Version, Package, Kind), CurrentLocalYear()), Batch);
}
