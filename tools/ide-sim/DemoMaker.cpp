#include "tools/ide-sim/DemoMaker.h"

#include "catalogue/Catalogue.h"
#include "catalogue/CommaText.h"
#include "catalogue/IniStringList.h"
#include "ide/Win64Platform.h"
#include "install/PackageNames.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegFile.h"
#include "tools/ide-sim/ByteBuffer.h"
#include "tools/ide-sim/ResFile.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <sstream>

namespace fs = std::filesystem;

namespace {

// One release of the IDE, as the layout code needs it. Paths use '/' and are converted where they
// are used, while registry keys already use backslashes. CommonDir and ProjectsFolder also act as
// switches: MakeDemo tests CommonDir first, then ProjectsFolder, and falls back to Projects below
// RootDir when both are empty. They must therefore be empty strings, not null, since their first
// character is read.
struct TDemoIde {
    int Version;
    const char* Name;
    const char* Folder;     // below the sandbox
    const char* ProductKey; // below HKEY_CURRENT_USER
    const char* LibraryKey; // below the product key
    const char* Macro;
    const char* ProjectsFolder; // below the sandbox; empty for the releases that use RootDir\Projects
    const char* CommonDir;      // $(BDSCOMMONDIR) below the sandbox, for the releases that have it
    const char* LibFolder;      // the IDE's own symbol files, below RootDir
    const char* IdeProgram;
};

// Found by Version through a linear search, so the order of the rows does not matter but a Version
// must appear once, or the later row is never reached. Folder, ProductKey and CommonDir do not
// follow from one another: release 110 lies below CodeGear on disk but below Borland in the
// registry. From 160 on, the library key and the symbol folder both carry the Win32 platform.
constexpr TDemoIde DemoIdes[] = {
    {60, "Delphi 6", "IDE/Borland/Delphi6", "Software\\Borland\\Delphi\\6.0", "Library", "$(DELPHI)", "", "",
     "Lib", "delphi32.exe"},
    {70, "Delphi 7", "IDE/Borland/Delphi7", "Software\\Borland\\Delphi\\7.0", "Library", "$(DELPHI)", "", "",
     "Lib", "delphi32.exe"},
    {90, "Delphi 2005", "IDE/Borland/BDS/3.0", "Software\\Borland\\BDS\\3.0", "Library", "$(BDS)",
     "Documents/Borland Studio Projects", "", "Lib", "bds.exe"},
    {100, "Delphi 2006", "IDE/Borland/BDS/4.0", "Software\\Borland\\BDS\\4.0", "Library", "$(BDS)",
     "Documents/Borland Studio Projects", "", "Lib", "bds.exe"},
    {110, "Delphi 2007", "IDE/CodeGear/RAD Studio/5.0", "Software\\Borland\\BDS\\5.0", "Library", "$(BDS)",
     "Documents/RAD Studio/Projects", "", "Lib", "bds.exe"},
    {120, "Delphi 2009", "IDE/CodeGear/RAD Studio/6.0", "Software\\CodeGear\\BDS\\6.0", "Library", "$(BDS)",
     "", "Public Documents/RAD Studio/6.0", "Lib", "bds.exe"},
    {140, "Delphi 2010", "IDE/Embarcadero/RAD Studio/7.0", "Software\\CodeGear\\BDS\\7.0", "Library",
     "$(BDS)", "", "Public Documents/RAD Studio/7.0", "Lib", "bds.exe"},
    {150, "Delphi XE", "IDE/Embarcadero/RAD Studio/8.0", "Software\\Embarcadero\\BDS\\8.0", "Library",
     "$(BDS)", "", "Public Documents/RAD Studio/8.0", "Lib", "bds.exe"},
    {160, "Delphi XE2", "IDE/Embarcadero/RAD Studio/9.0", "Software\\Embarcadero\\BDS\\9.0", "Library\\Win32",
     "$(BDS)", "", "Public Documents/RAD Studio/9.0", "Lib/Win32/Release", "bds.exe"},
    {170, "Delphi XE3", "IDE/Embarcadero/RAD Studio/10.0", "Software\\Embarcadero\\BDS\\10.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/RAD Studio/10.0", "Lib/Win32/Release", "bds.exe"},
    {180, "Delphi XE4", "IDE/Embarcadero/RAD Studio/11.0", "Software\\Embarcadero\\BDS\\11.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/RAD Studio/11.0", "Lib/Win32/Release", "bds.exe"},
    {190, "Delphi XE5", "IDE/Embarcadero/RAD Studio/12.0", "Software\\Embarcadero\\BDS\\12.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/RAD Studio/12.0", "Lib/Win32/Release", "bds.exe"},
    {200, "Delphi XE6", "IDE/Embarcadero/Studio/14.0", "Software\\Embarcadero\\BDS\\14.0", "Library\\Win32",
     "$(BDS)", "", "Public Documents/Embarcadero/Studio/14.0", "Lib/Win32/Release", "bds.exe"},
    {210, "Delphi XE7", "IDE/Embarcadero/Studio/15.0", "Software\\Embarcadero\\BDS\\15.0", "Library\\Win32",
     "$(BDS)", "", "Public Documents/Embarcadero/Studio/15.0", "Lib/Win32/Release", "bds.exe"},
    {220, "Delphi XE8", "IDE/Embarcadero/Studio/16.0", "Software\\Embarcadero\\BDS\\16.0", "Library\\Win32",
     "$(BDS)", "", "Public Documents/Embarcadero/Studio/16.0", "Lib/Win32/Release", "bds.exe"},
    {230, "Delphi 10 Seattle", "IDE/Embarcadero/Studio/17.0", "Software\\Embarcadero\\BDS\\17.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/17.0", "Lib/Win32/Release",
     "bds.exe"},
    {240, "Delphi 10.1 Berlin", "IDE/Embarcadero/Studio/18.0", "Software\\Embarcadero\\BDS\\18.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/18.0", "Lib/Win32/Release",
     "bds.exe"},
    {250, "Delphi 10.2 Tokyo", "IDE/Embarcadero/Studio/19.0", "Software\\Embarcadero\\BDS\\19.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/19.0", "Lib/Win32/Release",
     "bds.exe"},
    {260, "Delphi 10.3 Rio", "IDE/Embarcadero/Studio/20.0", "Software\\Embarcadero\\BDS\\20.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/20.0", "Lib/Win32/Release",
     "bds.exe"},
    {270, "Delphi 10.4 Sydney", "IDE/Embarcadero/Studio/21.0", "Software\\Embarcadero\\BDS\\21.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/21.0", "Lib/Win32/Release",
     "bds.exe"},
    {280, "Delphi 11 Alexandria", "IDE/Embarcadero/Studio/22.0", "Software\\Embarcadero\\BDS\\22.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/22.0", "Lib/Win32/Release",
     "bds.exe"},
    {290, "Delphi 12 Athens", "IDE/Embarcadero/Studio/23.0", "Software\\Embarcadero\\BDS\\23.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/23.0", "Lib/Win32/Release",
     "bds.exe"},
    {370, "Delphi 13 Florence", "IDE/Embarcadero/Studio/37.0", "Software\\Embarcadero\\BDS\\37.0",
     "Library\\Win32", "$(BDS)", "", "Public Documents/Embarcadero/Studio/37.0", "Lib/Win32/Release",
     "bds.exe"},
};

// Returns a reference into the constant table, so it stays valid for the whole run. An unknown
// version throws, which lets MakeDemo use a bare call as its check of the options and lets later
// calls rely on a hit.
const TDemoIde& FindIde(int Version) {
    for (const TDemoIde& Ide : DemoIdes)
        if (Ide.Version == Version)
            return Ide;
    throw EDemoError("IDE version " + std::to_string(Version) + " cannot be installed in the demo (use " +
                     PlayableVersionList + ")");
}

// The IDE's own packages that every library package requires; their symbol files lie in Lib. The
// 64-bit platform has designide only with the 64-bit IDE.
constexpr const char* IdePackages[] = {"rtl", "vcl", "vclx", "designide"};
constexpr const char* DesignIdePackage = "designide";

bool Holds(const std::vector<int>& Versions, int Version) {
    return std::find(Versions.begin(), Versions.end(), Version) != Versions.end();
}

// The 64-bit choices must name IDEs of the demo that can have them.
void CheckWin64Options(const TDemoOptions& Options) {
    // Applied to both 64-bit lists. Membership is tested before age, so a version missing from the
    // demo gets that message even when it is also too old. With First at 160, a chosen 150 that is
    // in the demo is refused by the second test and 160 passes.
    auto check = [&](const std::vector<int>& Chosen, int First, const char* What) {
        for (int Version : Chosen) {
            if (!Holds(Options.Versions, Version))
                throw EDemoError(std::string(What) + " for IDE " + std::to_string(Version) +
                                 ", which is not among the demo's IDEs");
            if (Version < First)
                throw EDemoError(std::string(What) + " for IDE " + std::to_string(Version) +
                                 ": only the releases from " + std::to_string(First) + " on have it");
        }
    };
    // The two lists are independent: a version may be in Ide64Versions without being in
    // Win64Versions, since MakeDemo lays out the 64-bit compiler for either.
    check(Options.Win64Versions, FirstWin64Version, "The 64-bit compiler");
    check(Options.Ide64Versions, FirstIde64Version, "The 64-bit IDE");
}

// One catalogue section. Components feed the palette bitmaps and the RegisterComponents call,
// Units feed the source files and the contains clause of the runtime package.
struct TPackage {
    std::string Name;
    std::string Title;
    std::vector<std::string> Components;
    std::vector<std::string> Units; // the runtime package's units, in order
};

// Passes the catalogue's lines through a stream into the ini reader and makes one package per
// section, in the order ReadSections gives. That order matters to the OtherCopy layout in
// MakeDemo, which picks a package by its position.
std::vector<TPackage> ReadCatalogue() {
    std::istringstream Text(ComponentListLines().Text());
    TIniStringList Ini;
    Ini.LoadFromStream(Text);
    TStringList Sections;
    Ini.ReadSections(Sections);
    std::vector<TPackage> Packages;
    for (const std::string& Section : Sections.Lines()) {
        TPackage Package;
        Package.Name = Section;
        Package.Title = Ini.ReadString(Section, "title", "");
        Package.Components = SplitCommaText(Ini.ReadString(Section, "cpts", ""));
        // The core package has two fixed units whatever its component list says. Any other package
        // has one unit per component, with the same name, and that is why "T" plus a unit name and
        // "T" plus a component name give the same class.
        Package.Units = IsCorePackage(Section) ? std::vector<std::string>{"OrvConsts", "OrvCoreUtils"}
                                               : Package.Components;
        Packages.push_back(std::move(Package));
    }
    return Packages;
}

// The words of the descriptions: "Orv Bars - Panels" gives "Bars - Panels".
std::string DescriptionWords(const TPackage& Package) {
    if (IsCorePackage(Package.Name))
        return "Core";
    const std::string& Title = Package.Title;
    // rfind with position 0 can match only at the start, so this is a prefix test. The 4 is the
    // length of "Orv " with its space; a title without the prefix is returned whole.
    return Title.rfind("Orv ", 0) == 0 ? Title.substr(4) : Title;
}

// Turns the file layer's EOSError into EDemoError, so that callers of MakeDemo meet one kind of
// error for a failed text file.
void WriteLines(const std::string& Path, const std::vector<std::string>& Lines) {
    try {
        WriteTextFile(Path, Lines);
    } catch (const EOSError& Error) {
        throw EDemoError(Error.what());
    }
}

void WriteBytes(const std::string& Path, const std::string& Bytes) {
    // Binary mode keeps bytes equal to a line feed from being expanded on Windows, which would
    // corrupt a resource file.
    std::ofstream File(Path, std::ios::binary | std::ios::trunc);
    File.write(Bytes.data(), std::streamsize(Bytes.size()));
    File.close();
    // Tested after close, because buffered data may reach the disk only then. The stream keeps its
    // failed state, so this one test also covers a failed open or write.
    if (!File)
        throw EDemoError("Cannot write " + Path);
}

void MakeFolder(const std::string& Path) {
    if (!ForceDirectories(Path))
        throw EDemoError("Cannot create the folder " + Path);
}

// A small stable number per name, so that the sources differ in length from one unit to the next
// and the demo is the same every time it is made.
unsigned NameHash(const std::string& Name) {
    // The 32-bit FNV-1a hash. The arithmetic is unsigned, so overflow wraps in a defined way, and
    // the cast to unsigned char keeps bytes above 127 from being sign-extended where char is
    // signed. Changing it alters the length of the generated units and the bitmap colours.
    unsigned Hash = 2166136261u;
    for (char C : Name)
        Hash = (Hash ^ static_cast<unsigned char>(C)) * 16777619u;
    return Hash;
}

// Markers that give the demo's builds the hints and warnings of a real build. The UNSAFE_CODE
// warning shows only where the configuration does not silence it (Delphi 6 and 7).
std::string UnitMarker(const std::string& Unit) {
    // Matches the exact unit name, so a marker appears only while the catalogue yields a unit so
    // called. An empty result means no marker, and UnitSource then adds no line for it.
    if (Unit == "OrvLed")
        return "{ide-sim: hint}";
    if (Unit == "OrvThreadTimer")
        return "{ide-sim: warning [SYMBOL_DEPRECATED] Symbol 'Resume' is deprecated}";
    if (Unit == "OrvHidDeviceController")
        return "{ide-sim: warning [UNSAFE_CODE] Unsafe code '@ operator'}";
    if (Unit == "OrvDigitalClock")
        return "{ide-sim: hint Value assigned to 'Elapsed' never used}";
    return "";
}

// Builds a complete Pascal unit with one class whose Run calls a series of small Step methods.
// Core units use only the run-time units and derive from TObject; the others use OrvCoreUtils,
// which is why PackageSource makes their packages require the core package.
std::vector<std::string> UnitSource(const std::string& Unit, const TPackage& Package,
                                    const std::string& Marker) {
    const std::string Class = "T" + Unit;
    const bool Core = IsCorePackage(Package.Name);
    // Gives 4 to 63 steps. The remainder is taken while the value is still unsigned, so the
    // conversion to int cannot go negative. A hash of 125 gives 4 + 5 = 9 steps.
    const int Steps = 4 + int(NameHash(Unit) % 60);
    std::vector<std::string> L;
    L.push_back("unit " + Unit + ";");
    L.push_back("");
    L.push_back("{ Orvalis Visual Component Library - " + (Core ? std::string("core") : Package.Title) +
                " }");
    L.push_back("{ Demo source laid out by make-demo for the IDE stand-in. }");
    L.push_back("");
    L.push_back("interface");
    L.push_back("");
    L.push_back("uses");
    L.push_back(Core ? "  SysUtils, Classes;"
                     : "  Windows, Messages, SysUtils, Classes, Controls, OrvCoreUtils;");
    L.push_back("");
    L.push_back("type");
    L.push_back("  " + Class + " = class(" + (Core ? "TObject" : "TCustomControl") + ")");
    L.push_back("  private");
    L.push_back("    FStep: Integer;");
    for (int Step = 1; Step <= Steps; ++Step)
        L.push_back("    procedure Step" + std::to_string(Step) + ";");
    L.push_back("  public");
    L.push_back("    procedure Run;");
    L.push_back("  end;");
    L.push_back("");
    L.push_back("implementation");
    L.push_back("");
    for (int Step = 1; Step <= Steps; ++Step) {
        L.push_back("procedure " + Class + ".Step" + std::to_string(Step) + ";");
        L.push_back("begin");
        L.push_back("  Inc(FStep, " + std::to_string(Step) + ");");
        // Puts the marker inside one method body, about halfway down. With at least 4 steps, Steps
        // / 2 is always one of the step numbers, so a marker appears exactly once: 9 steps put it
        // in Step4.
        if (Step == Steps / 2 && !Marker.empty())
            L.push_back("  " + Marker);
        L.push_back("end;");
        L.push_back("");
    }
    L.push_back("procedure " + Class + ".Run;");
    L.push_back("begin");
    for (int Step = 1; Step <= Steps; ++Step)
        L.push_back("  Step" + std::to_string(Step) + ";");
    L.push_back("end;");
    L.push_back("");
    L.push_back("end.");
    return L;
}

// Builds the only unit of a design-time package. Its file name, the package's contains clause and
// the unit header all use the package name plus "Reg" and must stay in step.
std::vector<std::string> RegistrationUnit(const TPackage& Package) {
    std::vector<std::string> L;
    L.push_back("unit " + Package.Name + "Reg;");
    L.push_back("");
    L.push_back("interface");
    L.push_back("");
    L.push_back("procedure Register;");
    L.push_back("");
    L.push_back("implementation");
    L.push_back("");
    L.push_back("uses");
    // Starting with Classes means every further unit can be added with a leading comma. The class
    // list below starts empty instead, so its first entry is told apart: components A and B become
    // "TA, TB".
    std::string Uses = "  Classes";
    for (const std::string& Unit : Package.Units)
        Uses += ", " + Unit;
    L.push_back(Uses + ";");
    L.push_back("");
    L.push_back("procedure Register;");
    L.push_back("begin");
    std::string Classes;
    for (const std::string& Component : Package.Components)
        Classes += (Classes.empty() ? "T" : ", T") + Component;
    L.push_back("  RegisterComponents('" + Package.Title + "', [" + Classes + "]);");
    L.push_back("end;");
    L.push_back("");
    L.push_back("end.");
    return L;
}

// Builds the .dpk text for one package, release and kind. Names come from PackageBaseName with the
// release's suffix, the same call that names the file in MakeDemo, so the package clause and the
// file name agree. It must not be asked for a design-time core package: no registration unit or
// palette resource is written for that one.
std::vector<std::string> PackageSource(const TPackage& Package, int Version, TPackageKind Kind) {
    const std::string Suffix = PackageSuffix(Version);
    const bool Runtime = Kind == TPackageKind::pkRuntime;
    std::vector<std::string> L;
    L.push_back("package " + PackageBaseName(Package.Name, Suffix, Kind) + ";");
    L.push_back("");
    L.push_back("{$R *.res}");
    if (!Runtime)
        L.push_back("{$R '..\\..\\Resources\\" + Package.Name + ".dcr'}");
    for (const char* Switch :
         {"{$ALIGN 8}",           "{$ASSERTIONS ON}",      "{$BOOLEVAL OFF}",       "{$DEBUGINFO ON}",
          "{$EXTENDEDSYNTAX ON}", "{$IMPORTEDDATA ON}",    "{$IOCHECKS ON}",        "{$LOCALSYMBOLS ON}",
          "{$LONGSTRINGS ON}",    "{$OPENSTRINGS ON}",     "{$OPTIMIZATION ON}",    "{$OVERFLOWCHECKS OFF}",
          "{$RANGECHECKS OFF}",   "{$REFERENCEINFO ON}",   "{$SAFEDIVIDE OFF}",     "{$STACKFRAMES OFF}",
          "{$TYPEDADDRESS OFF}",  "{$VARSTRINGCHECKS ON}", "{$WRITEABLECONST OFF}", "{$MINENUMSIZE 1}",
          "{$IMAGEBASE $400000}"})
        L.push_back(Switch);
    L.push_back("{$DESCRIPTION 'ORVL " + DescriptionWords(Package) +
                (Runtime ? " Components Runtime Package'}" : " Components'}"));
    L.push_back(Runtime ? "{$RUNONLY}" : "{$DESIGNONLY}");
    L.push_back("{$IMPLICITBUILD OFF}");
    L.push_back("");
    L.push_back("requires");
    // A runtime package other than the core adds the core's runtime package. A design-time package
    // adds designide and its own runtime package, and does not name the core itself. The core
    // runtime package is left with just these two entries.
    std::vector<std::string> Requires{"rtl", "vcl"};
    if (Runtime && !IsCorePackage(Package.Name))
        Requires.push_back(PackageBaseName(CorePackageName, Suffix, TPackageKind::pkRuntime));
    if (!Runtime) {
        Requires.push_back("designide");
        Requires.push_back(PackageBaseName(Package.Name, Suffix, TPackageKind::pkRuntime));
    }
    for (std::size_t I = 0; I < Requires.size(); ++I)
        L.push_back("  " + Requires[I] + (I + 1 < Requires.size() ? "," : ";"));
    L.push_back("");
    L.push_back("contains");
    const std::vector<std::string> Units =
        Runtime ? Package.Units : std::vector<std::string>{Package.Name + "Reg"};
    for (std::size_t I = 0; I < Units.size(); ++I)
        L.push_back("  " + Units[I] + " in '..\\..\\Source\\" + Units[I] + ".pas'" +
                    (I + 1 < Units.size() ? "," : ";"));
    L.push_back("");
    L.push_back("end.");
    return L;
}

// A 24 by 24 palette bitmap, as the resource holds it: the information header and bottom-up rows.
std::string PaletteBitmap(const std::string& Component) {
    // A row takes 24 * 3 = 72 bytes, already a multiple of 4 as the bitmap format demands, so no
    // padding is written. Another size may need it. The data comes to 40 header bytes plus 24 * 72
    // = 1728 bytes of pixels, 1768 in all.
    constexpr int Size = 24;
    TByteWriter Out;
    Out.Put32(40);
    Out.Put32(Size);
    // A positive height declares the rows to be stored bottom-up, which is why the loop below runs
    // from the last row to the first.
    Out.Put32(Size);
    Out.Put16(1);
    Out.Put16(24);
    Out.Put32(0);
    Out.Put32(Size * Size * 3);
    Out.Put32(0);
    Out.Put32(0);
    Out.Put32(0);
    Out.Put32(0);
    const unsigned Hash = NameHash(Component);
    // Takes three base-160 digits of the hash, each moved into 64 to 223 so that no channel is
    // near black or white. A hash of 170 gives red 64 + 10 = 74, green 64 + 1 = 65 and blue 64.
    const std::uint8_t Red = std::uint8_t(64 + Hash % 160), Green = std::uint8_t(64 + Hash / 160 % 160),
                       Blue = std::uint8_t(64 + Hash / 25600 % 160);
    for (int Row = Size - 1; Row >= 0; --Row)
        for (int Column = 0; Column < Size; ++Column) {
            const bool Border = Row == 3 || Row == Size - 4 || Column == 3 || Column == Size - 4;
            // Covers rows and columns 4 to 19, the 16 by 16 field that gets the component's colour
            // and, where row equals column, a white diagonal.
            const bool Inside = Row > 3 && Row < Size - 4 && Column > 3 && Column < Size - 4;
            // The bottom-left pixel's colour is the palette's transparent colour: keep the margin in it.
            std::uint8_t B = 0xC0, G = 0xC0, R = 0xC0;
            if (Border)
                B = G = R = 0x40;
            else if (Inside)
                B = Blue, G = Green, R = Red;
            if (Inside && Row == Column)
                B = G = R = 0xFF;
            // A 24-bit bitmap stores each pixel as blue, green, red.
            Out.Put8(B);
            Out.Put8(G);
            Out.Put8(R);
        }
    return Out.Take();
}

// A path with the system's own delimiters, for the values the IDE's set-up would have written.
std::string NativePath(std::string Path) {
    std::replace(Path.begin(), Path.end(), '/', PathDelim);
    return Path;
}

// A folder below a macro, written as the IDE writes it whatever the system.
std::string NativeToBackslash(std::string Path) {
    std::replace(Path.begin(), Path.end(), '/', '\\');
    return Path;
}

// Adds one string value below HKEY_CURRENT_USER in the registry image held in memory; nothing
// reaches the disk until MakeDemo serializes it. Key is given without the root.
void SetString(TRegFile& Registry, const std::string& Key, const std::string& Name,
               const std::string& Value) {
    bool Created = false;
    TRegFileKey& Entry = Registry.CreateKey("HKEY_CURRENT_USER\\" + Key, Created);
    // REG_SZ data carries its terminating null as part of the value, so it is appended explicitly.
    Registry.SetValue(Entry, Name, REG_SZ, Value + '\0');
}

void CopyProgram(const std::string& From, const std::string& To) {
    std::error_code Error;
    fs::copy_file(From, To, fs::copy_options::overwrite_existing, Error);
    if (Error)
        throw EDemoError("Cannot copy " + From + " to " + To + ": " + Error.message());
    // Sets the mode to exactly these bits, 0755 in octal, so the copy can be started even if the
    // source file lacked the execute bits. The outcome is not examined; only a failed copy stops
    // the demo.
    fs::permissions(To,
                    fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                        fs::perms::others_read | fs::perms::others_exec,
                    Error);
}

// The 64-bit compiler beside the 32-bit one, its own symbol files and library settings, and, with
// Ide64, the 64-bit IDE's program, its designide and its Known Packages x64. The IDE's common folder
// gets the platform's package folders.
void LayOutWin64(const TDemoOptions& Options, const TDemoIde& Ide, const std::string& Root,
                 const std::string& RootDir, bool Ide64, TRegFile& Registry) {
    // The Bin folder must exist already; MakeDemo creates it before calling this. Ide must also
    // have a CommonDir, as the table's rows from 120 on do, because the package folders below are
    // placed in it.
    const std::string Bin = RootDir + "/Bin/";
    const std::string Lib = NativePath(RootDir + "/Lib/Win64/Release");
    MakeFolder(Lib);
    CopyProgram(Options.ToolProgram, Bin + "dcc64.exe");
    WriteLines(Bin + "dcc64.cfg",
               {"-aWinTypes=Windows;WinProcs=Windows;DbiProcs=BDE;DbiTypes=BDE;DbiErrs=BDE",
                "-U\"" + Lib + "\"", "-R\"" + Lib + "\""});
    for (const char* Package : IdePackages)
        if (Ide64 || std::string(Package) != DesignIdePackage)
            WriteLines(Lib + "/" + Package + ".dcp",
                       {"ide-sim package symbols", std::string("package ") + Package, "platform Win64"});
    const std::string CommonDir = NativePath(Root + "/" + Ide.CommonDir);
    MakeFolder(CommonDir + "/Bpl/Win64");
    MakeFolder(CommonDir + "/Dcp/Win64");

    const std::string Key = Ide.ProductKey;
    const std::string Macro = Ide.Macro;
    const std::string Library = Key + "\\Library\\" + Win64PlatformName;
    SetString(Registry, Library, "Search Path",
              Macro + "\\Lib\\Win64\\Release;" + Macro + "\\Imports;$(BDSCOMMONDIR)\\Dcp\\Win64");
    SetString(Registry, Library, "Browsing Path", Macro + "\\Source\\Vcl;" + Macro + "\\Source\\Rtl\\Common");
    SetString(Registry, Library, "Package DPL Output", "$(BDSCOMMONDIR)\\Bpl\\Win64");
    SetString(Registry, Library, "Package DCP Output", "$(BDSCOMMONDIR)\\Dcp\\Win64");
    // What follows belongs to the 64-bit IDE itself. A version with only the 64-bit compiler gets
    // neither "App x64" nor the x64 list of known packages.
    if (!Ide64)
        return;
    // The program only needs to be there: nothing starts it.
    MakeFolder(RootDir + "/bin64");
    WriteLines(RootDir + "/bin64/" + Ide.IdeProgram, {"stand-in of the 64-bit IDE's program"});
    SetString(Registry, Key, "App x64", NativePath(RootDir + "/bin64/" + Ide.IdeProgram));
    SetString(Registry, Key + "\\Known Packages x64",
              Macro + "\\bin64\\dclstd" + std::to_string(Ide.Version) + ".bpl",
              "Embarcadero Standard Components");
}

// Removes what an earlier run made; refuses a folder that holds anything else without the mark.
void PrepareSandbox(const std::string& Sandbox) {
    std::error_code Error;
    const fs::path Root(Sandbox);
    if (fs::exists(Root, Error) && !fs::is_directory(Root, Error))
        throw EDemoError(Sandbox + " exists and is not a folder");
    if (fs::is_directory(Root, Error) && !fs::is_empty(Root, Error)) {
        // The mark is what permits deletion below. An empty or absent folder needs none, but a
        // folder with contents and no mark is left untouched.
        if (!fs::exists(Root / DemoMarkFileName, Error))
            throw EDemoError(Sandbox +
                             " is not empty and was not made by make-demo; choose a new or empty folder");
        // The registry layer's copies of the old file go too; its lock file stays.
        for (const char* Part : {"ORVL", "IDE", "Documents", "Public Documents", "OtherCopy", "HKCU.reg",
                                 "HKCU.reg.tmp", "HKCU.reg.prev"}) {
            // Only the named parts go, so other files in a marked folder survive. A part that does
            // not exist is no error for remove_all. The mark is not in the list, so a run that
            // fails here can simply be repeated.
            fs::remove_all(Root / Part, Error);
            if (Error)
                throw EDemoError("Cannot remove " + (Root / Part).string() + ": " + Error.message());
        }
    }
    MakeFolder(Sandbox);
    // Written before any of the demo's contents, so that a run which stops halfway still leaves a
    // folder the next run will accept.
    WriteLines((Root / DemoMarkFileName).string(), {"made by make-demo"});
}

} // namespace

// Gives the folder relative to the sandbox, with '/' as delimiter. Like DemoIdeName, it throws
// EDemoError for a version the table lacks.
std::string DemoIdeFolder(int Version) {
    return FindIde(Version).Folder;
}

std::string DemoIdeName(int Version) {
    return FindIde(Version).Name;
}

void MakeDemo(const TDemoOptions& Options, std::ostream& Log) {
    // Called only for its exception. This and the other option checks come before PrepareSandbox,
    // so a wrong option leaves an earlier demo in place.
    for (int Version : Options.Versions)
        FindIde(Version);
    CheckWin64Options(Options);
    if (Options.ToolProgram.empty() || !FileExists(Options.ToolProgram))
        throw EDemoError("The tool program " + Options.ToolProgram + " does not exist");
    if (!Options.Installer.empty() && !FileExists(Options.Installer))
        throw EDemoError("The installer program " + Options.Installer + " does not exist");
    const std::vector<TPackage> Packages = ReadCatalogue();
    // Points into Packages, which is const and outlives its use, so comparing addresses later
    // identifies the package. Null means either that no error package was asked for or that the
    // name is unknown; the test below separates the two.
    const TPackage* Failing = nullptr;
    for (const TPackage& Package : Packages)
        if (Package.Name == Options.ErrorPackage)
            Failing = &Package;
    if (!Options.ErrorPackage.empty() && !Failing)
        throw EDemoError("There is no package " + Options.ErrorPackage + " in the catalogue");

    // Made absolute because these paths end up in registry values and compiler configurations that
    // are read from other working directories. The trailing delimiter is removed since every use
    // adds its own: "demo/" in /work becomes /work/demo.
    const std::string Sandbox = fs::absolute(Options.Sandbox).lexically_normal().string();
    const std::string Root = ExcludeTrailingPathDelimiter(Sandbox);
    PrepareSandbox(Root);

    // The distribution.
    const std::string Dist = Root + "/ORVL/";
    MakeFolder(Dist + "Source");
    MakeFolder(Dist + "Resources");
    for (const TPackage& Package : Packages) {
        for (const std::string& Unit : Package.Units) {
            std::string Marker = UnitMarker(Unit);
            // The error marker replaces any hint or warning the unit would have had, and goes into
            // the first unit only, so one unit of the chosen package fails.
            if (Failing == &Package && Unit == Package.Units.front())
                Marker = "{ide-sim: error}";
            WriteLines(Dist + "Source/" + Unit + ".pas", UnitSource(Unit, Package, Marker));
        }
        // The core package has no design-time side, so it gets no registration unit and no palette
        // resource. The .dpk loop below skips its design kind for the same reason.
        if (IsCorePackage(Package.Name))
            continue;
        WriteLines(Dist + "Source/" + Package.Name + "Reg.pas", RegistrationUnit(Package));
        std::vector<TResource> Bitmaps;
        for (const std::string& Component : Package.Components) {
            TResource Bitmap;
            Bitmap.Type = TResourceId::FromNumber(RT_BITMAP_ID);
            // The bitmap is named after the component class, which is how the IDE matches a
            // palette picture to a component.
            Bitmap.Name = TResourceId::FromText(ResourceNameText("T" + Component));
            Bitmap.Language = 0x0409;
            Bitmap.Data = PaletteBitmap(Component);
            Bitmaps.push_back(std::move(Bitmap));
        }
        WriteBytes(Dist + "Resources/" + Package.Name + ".dcr", WriteResFile(Bitmaps));
    }
    // The distribution has a package folder for every IDE of the naming table.
    for (int Version : KnownVersions()) {
        const std::string Folder = Dist + "Packages/" + VersionFolder(Version) + "/";
        MakeFolder(Folder);
        MakeFolder(Dist + "Libs/" + VersionFolder(Version));
        for (const TPackage& Package : Packages)
            for (TPackageKind Kind : {TPackageKind::pkRuntime, TPackageKind::pkDesign}) {
                // A catalogue of the core and three other packages therefore gives 1 + 3 * 2 = 7
                // .dpk files in each version folder.
                if (Kind == TPackageKind::pkDesign && IsCorePackage(Package.Name))
                    continue;
                WriteLines(Folder + PackageBaseName(Package.Name, PackageSuffix(Version), Kind) + ".dpk",
                           PackageSource(Package, Version, Kind));
            }
    }
    if (!Options.Installer.empty())
        CopyProgram(Options.Installer, Dist + "ORVLInstaller.exe");

    // The IDEs and their registry settings.
    TRegFile Registry;
    for (int Version : Options.Versions) {
        const TDemoIde& Ide = FindIde(Version);
        const std::string RootDir = NativePath(Root + "/" + Ide.Folder);
        const std::string Bin = RootDir + "/Bin/";
        // Lib is the real folder, for files and the compiler configuration. LibMacro further down
        // is the same place written with the IDE's macro, for the library settings:
        // "$(BDS)\Lib\Win32\Release" from 160 on.
        const std::string Lib = NativePath(RootDir + "/" + Ide.LibFolder);
        MakeFolder(Bin);
        MakeFolder(Lib);
        MakeFolder(RootDir + "/Imports");
        MakeFolder(RootDir + "/Source/Vcl");
        MakeFolder(RootDir + "/Source/Rtl/Common");
        // NoCompiler leaves out just DCC32.EXE. Its configuration, the symbol files, the resource
        // compiler and the registry entries are still written, so the IDE looks installed but
        // cannot compile for 32 bits.
        if (!Holds(Options.NoCompiler, Version))
            CopyProgram(Options.ToolProgram, Bin + "DCC32.EXE");
        CopyProgram(Options.ToolProgram, Bin + "brcc32.exe");
        WriteLines(Bin + "dcc32.cfg",
                   {"-aWinTypes=Windows;WinProcs=Windows;DbiProcs=BDE;DbiTypes=BDE;DbiErrs=BDE",
                    "-U\"" + Lib + "\"", "-R\"" + Lib + "\""});
        std::vector<std::string> Profile = {"[IDE]", "Version=" + std::to_string(Version),
                                            std::string("Language=") + ToolLanguageCode(Options.Language)};
        if (Holds(Options.NoCommandLine, Version))
            Profile.push_back("CommandLine=0");
        WriteLines(Bin + ToolProfileFileName, Profile);
        for (const char* Package : IdePackages)
            WriteLines(Lib + "/" + Package + ".dcp",
                       {"ide-sim package symbols", std::string("package ") + Package});

        const std::string Key = Ide.ProductKey;
        const std::string Macro = Ide.Macro;
        const std::string LibMacro = Macro + "\\" + NativeToBackslash(Ide.LibFolder);
        SetString(Registry, Key, "RootDir", RootDir);
        SetString(Registry, Key, "App", NativePath(Bin + Ide.IdeProgram));
        const std::string Library = Key + "\\" + Ide.LibraryKey;
        // The values for releases with neither a common nor a projects folder: both outputs go to
        // Projects\Bpl below the macro. The branches below replace them and create the matching
        // folders, and only the common-folder layout keeps .bpl and .dcp apart.
        std::string Bpl = Macro + "\\Projects\\Bpl";
        std::string Dcp = Bpl;
        if (*Ide.CommonDir) {
            // The shared package folders, moved into the sandbox the way a user moves them: with the
            // IDE's own environment variable.
            const std::string CommonDir = NativePath(Root + "/" + Ide.CommonDir);
            MakeFolder(CommonDir + "/Bpl");
            MakeFolder(CommonDir + "/Dcp");
            SetString(Registry, Key + "\\Environment Variables", "BDSCOMMONDIR", CommonDir);
            Bpl = "$(BDSCOMMONDIR)\\Bpl";
            Dcp = "$(BDSCOMMONDIR)\\Dcp";
        } else if (*Ide.ProjectsFolder) {
            const std::string Projects = NativePath(Root + "/" + Ide.ProjectsFolder);
            MakeFolder(Projects + "/Bpl");
            SetString(Registry, Key + "\\Globals", "DefaultProjectsDirectory", Projects);
            Bpl = Dcp = Projects + "\\Bpl";
        } else {
            MakeFolder(RootDir + "/Projects/Bpl");
        }
        SetString(Registry, Library, "Search Path", LibMacro + ";" + Macro + "\\Imports;" + Dcp);
        SetString(Registry, Library, "Browsing Path",
                  Macro + "\\Source\\Vcl;" + Macro + "\\Source\\Rtl\\Common");
        SetString(Registry, Library, "Package DPL Output", Bpl);
        SetString(Registry, Library, "Package DCP Output", Dcp);
        SetString(Registry, Key + "\\Known Packages",
                  Macro + "\\Bin\\dclstd" + std::to_string(Version) + ".bpl",
                  std::string(Version >= 140   ? "Embarcadero"
                              : Version >= 120 ? "CodeGear"
                                               : "Borland") +
                      " Standard Components");
        SetString(Registry, Key + "\\Palette", "Standard",
                  "TFrames;TMainMenu;TPopupMenu;TLabel;TEdit;TMemo;TButton;TCheckBox;TRadioButton");
        if (Holds(Options.OtherCopy, Version)) {
            // Another copy, laid out as a distribution of its own and registered as an older install
            // from that folder would have left it.
            const std::string Other = NativePath(Root + "/OtherCopy");
            const std::string Folder = VersionFolder(Version);
            const std::string Suffix = PackageSuffix(Version);
            MakeFolder(Other + "/Packages/" + Folder);
            MakeFolder(Other + "/Libs/" + Folder);
            MakeFolder(Other + "/Bpl");
            WriteLines(Other + "/Packages/" + Folder + "/" + CorePackageName + Suffix + "R.dpk",
                       {"package " + std::string(CorePackageName) + Suffix + "R;", "end."});
            // Takes the second package when there is one, on the expectation that the core comes
            // first and has no design-time package. The catalogue must hold at least one package.
            const std::string Design = Packages.size() > 1 ? Packages[1].Name : Packages[0].Name;
            // Hides the outer Bpl inside this block. The outer one, the release's output folder,
            // is what the PATH entry below uses.
            const std::string Bpl = NativePath(Other + "/Bpl/" + Design + Suffix + "Dsgn.bpl");
            WriteLines(Bpl, {"another copy's package"});
            SetString(Registry, Key + "\\Known Packages", Bpl, "Orvalis (another copy)");
            // Sets the search path a second time, now ending in the other copy's Libs folder, and
            // so relies on SetValue replacing a value of the same name.
            SetString(Registry, Library, "Search Path",
                      LibMacro + ";" + Macro + "\\Imports;" + Dcp + ";" +
                          NativePath(Other + "/Libs/" + Folder));
        }
        const bool Ide64 = Holds(Options.Ide64Versions, Version);
        if (!Holds(Options.BplOffPath, Version))
            SetString(Registry, Key + "\\Environment Variables", "PATH",
                      Bpl + (Ide64 ? ";" + Bpl + "\\Win64" : std::string()) + ";$(PATH)");
        if (Ide64 || Holds(Options.Win64Versions, Version))
            LayOutWin64(Options, Ide, Root, RootDir, Ide64, Registry);
        Log << Ide.Name << ": " << RootDir << (Ide64 ? " (with Win64 and the 64-bit IDE)" : "")
            << (!Ide64 && Holds(Options.Win64Versions, Version) ? " (with Win64)" : "") << "\n";
    }
    try {
        // The registry file is written last, when every IDE has added its keys, so a run that
        // fails earlier leaves no HKCU.reg behind. WriteBytes already throws EDemoError; the
        // handler converts an EOSError raised on the way.
        WriteBytes(Root + "/HKCU.reg", Registry.Serialize());
    } catch (const EOSError& Error) {
        throw EDemoError(Error.what());
    }
    Log << "Library distribution: " << NativePath(Dist) << " (" << Packages.size() << " packages, "
        << KnownVersions().size() << " IDE folders)\n";
    Log << "Registry: " << NativePath(Root + "/HKCU.reg") << "\n";
    if (!Options.Installer.empty())
        Log << "Start the installer with: ORVL_REGISTRY=\"" << Root << "/HKCU.reg\" \"" << Dist
            << "ORVLInstaller.exe\"\n";
}
