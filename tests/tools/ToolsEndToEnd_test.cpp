// The real programs on a generated demo: make-demo lays it out, the tests write the project files the
// installer writes and run the tool stand-ins the way the installer runs them.
#include "ide/DelphiCompilersUtils.h"
#include "install/ProjectFiles.h"
#include "platform/os/PeResources.h"
#include "platform/os/Registry.h"
#include "platform/os/TextCodec.h"
#include "tests/tools/ToolTestSupport.h"

#include <sys/stat.h>

namespace {

const std::string IdeSim = IDE_SIM_PROGRAM;
const std::string MakeDemoProgram = MAKE_DEMO_PROGRAM;

struct TIde {
    int Version;
    std::string Folder; // VersionFolder
    std::string Suffix; // PackageSuffix
    std::string RootDir;
    std::string CompilerPath;
    std::string Bpl; // BplOutputDir without its trailing backslash
    std::string SearchPath;
    std::string BrowsingPath;
    TDelphiCompiler Record;
};

class DemoTest : public ::testing::Test {
protected:
    std::string Sandbox() const { return Temp / "sandbox"; }
    std::string Dist() const { return Sandbox() + "/ORVL/"; }

    TToolRunOutput MakeDemo(const std::string& Extra = "") {
        return RunTool("\"" + MakeDemoProgram + "\" \"" + Sandbox() + "\" " + Extra, "");
    }

    void SetUp() override { ASSERT_EQ(MakeDemo().ExitStatus, 0); }

    // The IDE as the installer's detection finds it in the demo's registry file.
    TIde ReadIde(int Version) {
        TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
        const TDelphiCompilers Compilers;
        TIde Ide;
        Ide.Version = Version;
        Ide.Folder = Version == 70 ? "D7" : "D2007";
        Ide.Suffix = Version == 70 ? "D7" : "D11";
        for (int I = 0; I < Compilers.Count(); ++I)
            if (Compilers.Items(I)->Version == Version) {
                const TDelphiCompiler& Found = *Compilers.Items(I);
                Ide.RootDir = Found.RootDir;
                Ide.CompilerPath = Found.CompilerPath;
                Ide.Bpl = ExcludeTrailingPathDelimiter(Found.BplOutputDir);
                Ide.SearchPath = Found.SearchPath;
                Ide.BrowsingPath = Found.BrowsingPath;
                Ide.Record = Found;
            }
        EXPECT_FALSE(Ide.RootDir.empty()) << "IDE " << Version << " not detected";
        return Ide;
    }

    std::string PackageFolder(const TIde& Ide) const { return Dist() + "Packages/" + Ide.Folder + "/"; }

    // The compiler configuration and version script, written by the installer's own writers.
    void WriteProjectFiles(const TIde& Ide, const std::string& Base) {
        const bool Design = Base.size() > 4 && Base.compare(Base.size() - 4, 4, "Dsgn") == 0;
        const std::string Package = Base.substr(0, Base.size() - (Design ? 4 : 1) - Ide.Suffix.size());
        const TPackageKind Kind = Design ? TPackageKind::pkDesign : TPackageKind::pkRuntime;
        WriteCfgFile(Ide.Record, Dist(), Package, Kind);
        WriteRcFile(Ide.Record, Dist(), Package, Kind);
    }

    TToolRunOutput ResourceCompile(const TIde& Ide, const std::string& Base) {
        return RunTool("\"" + Ide.RootDir + "\\Bin\\brcc32.exe\" -r " + Base + ".RC",
                       ExcludeTrailingPathDelimiter(PackageFolder(Ide)));
    }

    TToolRunOutput Compile(const TIde& Ide, const std::string& Base) {
        return RunTool("\"" + Ide.CompilerPath + "\" -U\"" + Ide.SearchPath + "\" -I\"" + Ide.BrowsingPath +
                           "\" " + Base + ".dpk",
                       ExcludeTrailingPathDelimiter(PackageFolder(Ide)));
    }

    // Project files, resource compiler and compiler, as the install does for one package file.
    TToolRunOutput Build(const TIde& Ide, const std::string& Base) {
        WriteProjectFiles(Ide, Base);
        EXPECT_EQ(ResourceCompile(Ide, Base).ExitStatus, 0) << Base;
        return Compile(Ide, Base);
    }

    TTempFolder Temp;
};

TEST_F(DemoTest, LaysOutTheDistributionTheToolsAndTheRegistry) {
    const char* Folders[] = {"D6",    "D7",  "D2005", "D2006", "D2007", "D2009",
                             "D2010", "DXE", "DXE2",  "DXE3",  "DXE4"};
    const char* Suffixes[] = {"D6", "D7", "D9", "D10", "D11", "D12", "D14", "D15", "D16", "D17", "D18"};
    for (int I = 0; I < 11; ++I) {
        int Sources = 0;
        for (const TFileEntry& Entry : ListFolder(Dist() + "Packages/" + Folders[I], "*.dpk")) {
            ++Sources;
            // The installer cuts the description out of its line by position: the line must be exact.
            for (const std::string& Line :
                 ReadTextLines(Dist() + "Packages/" + Folders[I] + "/" + Entry.Name))
                if (Line.find("{$DESCRIPTION") != std::string::npos) {
                    EXPECT_EQ(Line.rfind("{$DESCRIPTION 'ORVL ", 0), 0u) << Line;
                    EXPECT_EQ(Line.substr(Line.size() - 2), "'}") << Line;
                }
        }
        EXPECT_EQ(Sources, 39) << Folders[I] << ": 20 runtime and 19 design-time packages";
        EXPECT_TRUE(FileExists(Dist() + "Packages/" + Folders[I] + "/OrvCore" + Suffixes[I] + "R.dpk"));
        EXPECT_FALSE(FileExists(Dist() + "Packages/" + Folders[I] + "/OrvCore" + Suffixes[I] + "Dsgn.dpk"));
        EXPECT_TRUE(DirectoryExists(Dist() + "Libs/" + Folders[I]));
    }
    EXPECT_TRUE(FileExists(Dist() + "Source/OrvSendMail.pas"))
        << "the blank in the catalogue's list is skipped";
    EXPECT_TRUE(FileExists(Dist() + "Resources/OrvVISTA.dcr"));

    {
        TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
        const TDelphiCompilers Compilers;
        ASSERT_EQ(Compilers.Count(), 2);
        EXPECT_EQ(Compilers.Items(0)->Name, "Delphi 2007");
        EXPECT_EQ(Compilers.Items(1)->Name, "Delphi 7");
        EXPECT_EQ(Compilers.Items(0)->BplOutputDir, Sandbox() + "/Documents/RAD Studio/Projects\\Bpl\\");
    }
    for (int Version : {70, 110}) {
        const TIde Ide = ReadIde(Version);
        ASSERT_FALSE(Ide.RootDir.empty()) << Version;
        EXPECT_TRUE(FileExists(Ide.CompilerPath)) << Ide.CompilerPath;
        for (const char* Tool : {"/Bin/DCC32.EXE", "/Bin/brcc32.exe"}) {
            struct stat Info {};
            ASSERT_EQ(lstat((Ide.RootDir + Tool).c_str(), &Info), 0) << Tool;
            EXPECT_TRUE(S_ISREG(Info.st_mode)) << "a copy, not a link";
            EXPECT_TRUE(Info.st_mode & S_IXUSR);
        }
        EXPECT_TRUE(DirectoryExists(ResolvePath(Ide.Bpl))) << Ide.Bpl;
        EXPECT_NE(Ide.SearchPath.find(Ide.RootDir + "\\Lib"), std::string::npos) << Ide.SearchPath;
    }
}

TEST_F(DemoTest, InstallBuildWritesUnitsPackagesAndSymbolFiles) {
    for (int Version : {70, 110}) {
        SCOPED_TRACE(Version);
        const TIde Ide = ReadIde(Version);
        const std::set<std::string> Before = FilesBelow(Sandbox());
        const std::string S = Ide.Suffix;
        for (const std::string& Base :
             {"OrvCore" + S + "R", "OrvDisplay" + S + "R", "OrvDisplay" + S + "Dsgn"}) {
            const TToolRunOutput Run = Build(Ide, Base);
            EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
            ASSERT_GE(Run.Lines.size(), 5u) << Run.Output;
            EXPECT_EQ(Run.Lines[0].rfind(Version == 70 ? "Borland " : "CodeGear ", 0), 0u) << Run.Lines[0];
            EXPECT_EQ(Run.Lines[1].rfind("Copyright ", 0), 0u) << Run.Lines[1];
            EXPECT_EQ(Run.Lines[2].rfind(Base + ".dpk(", 0), 0u) << "the package's progress comes first";
            EXPECT_NE(Run.Lines.back().find(" lines, "), std::string::npos) << Run.Lines.back();
            EXPECT_NE(Run.Output.find("\r\n"), std::string::npos) << "console lines end in CR LF";
            EXPECT_FALSE(HasLineContaining(Run, "Error: ") || HasLineContaining(Run, "Fatal: "))
                << Run.Output;
        }
        const TToolRunOutput Display = Compile(Ide, "OrvDisplay" + S + "R");
        EXPECT_TRUE(HasLineContaining(Display, "..\\..\\Source\\OrvLed.pas(")) << Display.Output;
        EXPECT_TRUE(
            HasLineContaining(Display, Version == 70 ? ") Hint: Variable 'Unused'" : ") Hint: H2164 "))
            << Display.Output;

        const std::string Bpl = ResolvePath(Ide.Bpl) + "/";
        const std::string Units = "ORVL/Libs/" + Ide.Folder + "/";
        const std::string Packages = "ORVL/Packages/" + Ide.Folder + "/";
        std::set<std::string> Expected;
        for (const char* Unit : {"OrvConsts", "OrvCoreUtils", "OrvReflectImage", "OrvLed", "OrvDisplayReg"})
            Expected.insert(Units + Unit + ".dcu");
        for (const std::string& Base :
             {"OrvCore" + S + "R", "OrvDisplay" + S + "R", "OrvDisplay" + S + "Dsgn"}) {
            Expected.insert(std::filesystem::relative(Bpl + Base + ".bpl", Sandbox()).string());
            Expected.insert(std::filesystem::relative(Bpl + Base + ".dcp", Sandbox()).string());
            for (const char* Ext : {".cfg", ".RC", ".RES"})
                Expected.insert(Packages + Base + Ext);
        }
        EXPECT_EQ(Added(Before, FilesBelow(Sandbox())), Expected) << "nothing else is written";

        // What the registration reads, and what was linked into the design-time package.
        EXPECT_EQ(GetPackageDescription(Bpl + "OrvDisplay" + S + "Dsgn.bpl"), "ORVL Display Components");
        EXPECT_EQ(GetPackageDescription(Bpl + "OrvCore" + S + "R.bpl"),
                  "ORVL Core Components Runtime Package");
        const TPeImage Image = TPeImage::LoadFromFile(Bpl + "OrvDisplay" + S + "Dsgn.bpl");
        std::string Bitmap;
        EXPECT_TRUE(Image.FindResource(2, "TORVLED", Bitmap)) << "the palette bitmap of the .dcr";
        EXPECT_EQ(Bitmap.size(), 40u + 24 * 24 * 3);
    }
}

// The package source, the version script and the configuration are 8-bit text in the IDE's code page
// on both sides: the description the installer cuts from the source, the one the resource compiler
// puts into the ".RES" and the one the compiler links into the package are the same text.
TEST_F(DemoTest, DescriptionsTravelInTheIdesCodePage) {
    const struct {
        std::string inSource; // bytes of the package source
        std::string text;     // as the program holds it, UTF-8
        const char* why;
    } cases[] = {
        {"Composants \xE9t\xE9 \x96 5 \x80", "Composants \xC3\xA9t\xC3\xA9 \xE2\x80\x93 5 \xE2\x82\xAC",
         "accented letters, en dash and euro sign"},
        {"Donn\xC3\xA9\x65s", "Donn\xC3\x83\xC2\xA9\x65s",
         "bytes that happen to form UTF-8 are still 8-bit text"},
    };
    const TIde Ide = ReadIde(110);
    const std::string Source = PackageFolder(Ide) + "OrvCoreD11R.dpk";
    const std::string Original = GetFile(Source);
    const std::size_t Begin = Original.find("{$DESCRIPTION '");
    const std::size_t End = Original.find("'}", Begin);
    ASSERT_NE(End, std::string::npos);
    for (const auto& c : cases) {
        PutFile(Source, Original.substr(0, Begin + 15) + c.inSource + Original.substr(End));
        const TToolRunOutput Run = Build(Ide, "OrvCoreD11R");
        EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
        const std::string Res = GetFile(PackageFolder(Ide) + "OrvCoreD11R.RES");
        EXPECT_NE(Res.find(Utf8ToUtf16Le(c.text + '\0')), std::string::npos) << c.why << ": FileDescription";
        EXPECT_EQ(GetPackageDescription(ResolvePath(Ide.Bpl) + "/OrvCoreD11R.bpl"), c.text) << c.why;
    }
}

TEST_F(DemoTest, TheConfigurationSilencesTheUnsafeWarningsOfTheLaterReleases) {
    const TToolRunOutput Delphi7 = Build(ReadIde(70), "OrvCoreD7R");
    ASSERT_EQ(Delphi7.ExitStatus, 0);
    const TToolRunOutput Hid7 = Build(ReadIde(70), "OrvHIDD7R");
    EXPECT_TRUE(HasLineContaining(Hid7, ") Warning: Unsafe code '@ operator'")) << Hid7.Output;
    ASSERT_EQ(Build(ReadIde(110), "OrvCoreD11R").ExitStatus, 0);
    const TToolRunOutput Hid11 = Build(ReadIde(110), "OrvHIDD11R");
    EXPECT_EQ(Hid11.ExitStatus, 0);
    EXPECT_FALSE(HasLineContaining(Hid11, "Warning")) << Hid11.Output;
}

TEST_F(DemoTest, AnErrorMarkerFailsThePackageAndWritesNoPackage) {
    ASSERT_EQ(MakeDemo("--error-in OrvDocks").ExitStatus, 0);
    const TIde Ide = ReadIde(110);
    ASSERT_EQ(Build(Ide, "OrvCoreD11R").ExitStatus, 0);
    const TToolRunOutput Run = Build(Ide, "OrvDocksD11R");
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_TRUE(HasLineContaining(Run, "..\\..\\Source\\OrvDockServer.pas(")) << Run.Output;
    EXPECT_TRUE(HasLineContaining(Run, ") Error: E2003 Undeclared identifier")) << Run.Output;
    EXPECT_TRUE(HasLineContaining(
        Run, "Fatal: F2063 Could not compile used unit '..\\..\\Source\\OrvDockServer.pas'"))
        << Run.Output;
    EXPECT_FALSE(FileExists(Ide.Bpl + "\\OrvDocksD11R.bpl"));
    EXPECT_FALSE(FileExists(Ide.Bpl + "\\OrvDocksD11R.dcp"));
    EXPECT_FALSE(FileExists(Dist() + "Libs/D2007/OrvDockServer.dcu"));
}

TEST_F(DemoTest, MessagesComeInTheChosenLanguage) {
    const TIde Ide = ReadIde(110);
    ASSERT_EQ(Build(Ide, "OrvCoreD11R").ExitStatus, 0);
    const struct {
        const char* Language;
        const char* Warning;
        const char* Summary;
    } Cases[] = {
        {"en", ") Warning: Symbol 'Resume' is deprecated", " lines, "},
        {"de", ") Warnung: Symbol 'Resume' is deprecated", " Zeilen, "},
        {"FR", ") Avertissement: Symbol 'Resume' is deprecated", " lignes, "},
    };
    for (const auto& Case : Cases) {
        TScopedEnv Language("IDE_SIM_LANGUAGE", Case.Language);
        const TToolRunOutput Run = Build(Ide, "OrvSystemD11R");
        EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
        EXPECT_TRUE(HasLineContaining(Run, Case.Warning)) << Run.Output;
        EXPECT_NE(Run.Lines.back().find(Case.Summary), std::string::npos) << Run.Output;
    }
    {
        TScopedEnv Language("IDE_SIM_LANGUAGE", "it");
        const TToolRunOutput Run = Compile(Ide, "OrvSystemD11R");
        EXPECT_EQ(Run.ExitStatus, 2);
        EXPECT_TRUE(HasLineContaining(Run, "IDE_SIM_LANGUAGE=it")) << Run.Output;
    }
    // The demo's own setting, and a fatal message in that language.
    ASSERT_EQ(MakeDemo("--language de").ExitStatus, 0);
    const TToolRunOutput Run = Compile(ReadIde(110), "OrvAppD11R");
    EXPECT_TRUE(HasLineContaining(Run, "Schwerwiegend: F2202 Erforderliches Package 'OrvCoreD11R'"))
        << Run.Output;
}

TEST_F(DemoTest, FaultsOfTheBuildEnvironmentAreReportedAsTheCompilerWould) {
    const TIde Ide = ReadIde(110);
    struct TCase {
        const char* Why;
        std::function<void()> Prepare;
        std::string Base;
        std::string Expected;
    };
    const TCase Cases[] = {
        {"runtime package built before the core package", [] {}, "OrvAppD11R",
         "OrvAppD11R.dpk(29) Fatal: F2202 Required package 'OrvCoreD11R' not found"},
        {"no resource file", [&] { std::filesystem::remove(PackageFolder(Ide) + "OrvCoreD11R.RES"); },
         "OrvCoreD11R", "Fatal: F1026 File not found: 'OrvCoreD11R.res'"},
        {"no package source", [&] { std::filesystem::remove(PackageFolder(Ide) + "OrvCoreD11R.dpk"); },
         "OrvCoreD11R", "Fatal: F1026 File not found: 'OrvCoreD11R.dpk'"},
        {"no package output folder", [&] { std::filesystem::remove_all(ResolvePath(Ide.Bpl)); },
         "OrvCoreD11R", "Fatal: F2039 Could not create output file '" + Ide.Bpl + "/OrvCoreD11R.bpl'"},
        {"a unit source missing", [&] { std::filesystem::remove(Dist() + "Source/OrvConsts.pas"); },
         "OrvCoreD11R", "OrvCoreD11R.dpk(34) Fatal: F1026 File not found: '..\\..\\Source\\OrvConsts.pas'"},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Why);
        ASSERT_EQ(MakeDemo().ExitStatus, 0);
        WriteProjectFiles(Ide, Case.Base);
        ASSERT_EQ(ResourceCompile(Ide, Case.Base).ExitStatus, 0);
        Case.Prepare();
        const TToolRunOutput Run = Compile(Ide, Case.Base);
        EXPECT_EQ(Run.ExitStatus, 1);
        EXPECT_TRUE(HasLine(Run, Case.Expected)) << Run.Output;
        EXPECT_FALSE(FileExists(Ide.Bpl + "\\" + Case.Base + ".bpl"));
    }
}

TEST_F(DemoTest, AnUnusableToolProfileIsAFatalLine) {
    const TIde Ide = ReadIde(110);
    for (const char* Profile : {"[IDE]\r\nVersion=55\r\n", "[IDE]\r\nLanguage=Klingon\r\n"}) {
        PutFile(Ide.RootDir + "/Bin/ide-sim.ini", Profile);
        const TToolRunOutput Run = Compile(Ide, "OrvCoreD11R");
        EXPECT_EQ(Run.ExitStatus, 2);
        ASSERT_EQ(Run.Lines.size(), 1u) << Run.Output;
        EXPECT_EQ(Run.Lines[0].rfind("Fatal: ide-sim: " + Ide.RootDir + "/Bin/ide-sim.ini: ", 0), 0u)
            << Run.Lines[0];
    }
}

TEST_F(DemoTest, ResourceCompilerWritesBesideTheScriptOrReportsTheLine) {
    const TIde Ide = ReadIde(70);
    PutFile(PackageFolder(Ide) + "small.rc", "1 RCDATA { \"x\" }\n");
    TToolRunOutput Run = RunTool("\"" + Ide.RootDir + "\\Bin\\brcc32.exe\" -r small.rc",
                                 ExcludeTrailingPathDelimiter(PackageFolder(Ide)));
    EXPECT_EQ(Run.ExitStatus, 0) << Run.Output;
    EXPECT_TRUE(HasLineContaining(Run, "Resource Compiler")) << "a banner: " << Run.Output;
    EXPECT_TRUE(std::filesystem::is_regular_file(PackageFolder(Ide) + "small.res"))
        << "a lower-case script extension gives a lower-case one";

    PutFile(PackageFolder(Ide) + "bad.RC",
            "1 VERSIONINFO\nFILEVERSION 1,0,0,0\nFILEOS NOT_DEFINED\nBEGIN\nEND\n");
    Run = ResourceCompile(Ide, "bad");
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_TRUE(HasLine(Run, "Error bad.RC 3: Undefined symbol 'NOT_DEFINED'")) << Run.Output;
    EXPECT_FALSE(FileExists(PackageFolder(Ide) + "bad.RES"));

    Run = RunTool("\"" + Ide.RootDir + "\\Bin\\brcc32.exe\" -zz bad.RC",
                  ExcludeTrailingPathDelimiter(PackageFolder(Ide)));
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_TRUE(HasLine(Run, "Error: Invalid switch: -zz")) << Run.Output;
}

TEST_F(DemoTest, MakingTheDemoAgainRefreshesIt) {
    const TIde Ide = ReadIde(110);
    const std::set<std::string> Fresh = FilesBelow(Sandbox());
    const std::string FreshRegistry = GetFile(Sandbox() + "/HKCU.reg");
    ASSERT_EQ(Build(Ide, "OrvCoreD11R").ExitStatus, 0);
    {
        TScopedEnv Registry("ORVL_REGISTRY", (Sandbox() + "/HKCU.reg").c_str());
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey("Software\\Borland\\BDS\\5.0\\Known Packages", TRegOpen::roCreate));
        Reg.WriteString(Ide.Bpl + "\\OrvAppD11Dsgn.bpl", "ORVL Application Components");
    }
    PutFile(Dist() + "Source/OrvLed.pas", "changed");

    ASSERT_EQ(MakeDemo().ExitStatus, 0);
    std::set<std::string> Refreshed = FilesBelow(Sandbox());
    Refreshed.erase("HKCU.reg.lock"); // the registry layer's lock, which the generator leaves alone
    EXPECT_EQ(Refreshed, Fresh);
    EXPECT_EQ(GetFile(Sandbox() + "/HKCU.reg"), FreshRegistry);
    EXPECT_NE(GetFile(Dist() + "Source/OrvLed.pas"), "changed");
}

TEST_F(DemoTest, AForeignFolderIsRefusedAndLeftAlone) {
    PutFile(Temp / "mine/keep.txt", "precious");
    PutFile(Temp / "mine/ORVL/notes.txt", "mine too");
    const TToolRunOutput Run = RunTool("\"" + MakeDemoProgram + "\" \"" + (Temp / "mine") + "\"", "");
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_TRUE(HasLineContaining(Run, "is not empty and was not made by make-demo")) << Run.Output;
    EXPECT_EQ(FilesBelow(Temp / "mine"), (std::set<std::string>{"keep.txt", "ORVL/notes.txt"}));

    for (const std::string& Arguments :
         {std::string(""), std::string("a b"), std::string("x --ides 70,80"), std::string("x --language es"),
          std::string("x --error-in OrvNothing"), std::string("x --installer /no/such/program")}) {
        const TToolRunOutput Bad = RunTool("\"" + MakeDemoProgram + "\" " + Arguments, Temp.Path());
        EXPECT_NE(Bad.ExitStatus, 0) << Arguments;
        EXPECT_TRUE(HasLineContaining(Bad, "make-demo: ")) << Arguments << ": " << Bad.Output;
    }
}

TEST_F(DemoTest, TheInstallerIsCopiedIntoTheDistribution) {
    ASSERT_EQ(MakeDemo("--installer \"" + IdeSim + "\" --ides 60,90,100").ExitStatus, 0);
    const std::string Copy = Dist() + "ORVLInstaller.exe";
    EXPECT_EQ(GetFile(Copy), GetFile(IdeSim));
    EXPECT_EQ(access(Copy.c_str(), X_OK), 0);
    EXPECT_TRUE(FileExists(Sandbox() + "/IDE/Borland/Delphi6/Bin/DCC32.EXE"));
    EXPECT_TRUE(FileExists(Sandbox() + "/IDE/Borland/BDS/4.0/Bin/brcc32.exe"));
    EXPECT_FALSE(DirectoryExists(Sandbox() + "/IDE/Borland/Delphi7")) << "only the IDEs asked for";
}

TEST(IdeSimRoles, TheNameItIsStartedUnderChoosesTheRole) {
    TTempFolder Temp;
    ASSERT_EQ(symlink(IdeSim.c_str(), (Temp / "DCC32.EXE").c_str()), 0);
    TToolRunOutput Run = RunTool("\"" + (Temp / "DCC32.EXE") + "\"", Temp.Path());
    EXPECT_EQ(Run.ExitStatus, 1) << "no project given";
    EXPECT_EQ(Run.Lines.at(0), "CodeGear Delphi for Win32 compiler version 18.5");
    EXPECT_TRUE(HasLineContaining(Run, "Syntax: dcc32")) << Run.Output;

    Run = RunTool("\"" + IdeSim + "\" brcc32", Temp.Path());
    EXPECT_EQ(Run.ExitStatus, 1);
    EXPECT_TRUE(HasLineContaining(Run, "Syntax: brcc32")) << Run.Output;

    Run = RunTool("\"" + IdeSim + "\" make", Temp.Path());
    EXPECT_EQ(Run.ExitStatus, 2);
    EXPECT_TRUE(HasLineContaining(Run, "usage: ide-sim")) << Run.Output;
}

} // namespace
