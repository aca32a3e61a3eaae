#include "install/ProjectFiles.h"

#include "ide/DelphiCompilersUtils.h"
#include "platform/os/OsError.h"
#include "tests/install/TempFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ctime>
#include <regex>
#include <stdexcept>

namespace {

const std::string Fixtures = ORVL_INSTALL_FIXTURES;

std::vector<std::string> SplitCrLf(const std::string& Bytes) {
    std::vector<std::string> Lines;
    size_t Start = 0;
    while (Start < Bytes.size()) {
        size_t End = Bytes.find("\r\n", Start);
        if (End == std::string::npos) {
            Lines.push_back(Bytes.substr(Start) + " <no CR LF at the end>");
            break;
        }
        Lines.push_back(Bytes.substr(Start, End - Start));
        Start = End + 2;
    }
    return Lines;
}

std::string JoinCrLf(const std::vector<std::string>& Lines) {
    std::string Bytes;
    for (const std::string& Line : Lines)
        Bytes += Line + "\r\n";
    return Bytes;
}

// Compares line by line first, so a failure names the line; then byte for byte.
void ExpectSameFile(const std::string& Actual, const std::string& FixtureName) {
    const std::string Expected = ReadBytes(Fixtures + "/" + FixtureName);
    const std::vector<std::string> ActualLines = SplitCrLf(Actual);
    const std::vector<std::string> ExpectedLines = SplitCrLf(Expected);
    for (size_t I = 0; I < std::min(ActualLines.size(), ExpectedLines.size()); ++I)
        EXPECT_EQ(ActualLines[I], ExpectedLines[I]) << FixtureName << " line " << I + 1;
    EXPECT_EQ(ActualLines.size(), ExpectedLines.size()) << FixtureName;
    EXPECT_EQ(Actual, Expected) << FixtureName;
}

int ThisYear() {
    std::time_t Now = std::time(nullptr);
    std::tm Local{};
    localtime_r(&Now, &Local);
    return Local.tm_year + 1900;
}

std::string ReplaceAll(std::string Text, const std::string& From, const std::string& To) {
    for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size()))
        Text.replace(At, From.size(), To);
    return Text;
}

TDelphiCompiler Ide(int Version, const std::string& BplOutputDir) {
    TDelphiCompiler Result;
    Result.Version = Version;
    Result.BplOutputDir = BplOutputDir;
    Result.DcpOutputDir = BplOutputDir;
    return Result;
}

TEST(ProjectFileText, OptionFilesAndConfigurationsMatchTheirFixtures) {
    ExpectSameFile(JoinCrLf(BuildDofLines(60)), "D6.dof");
    ExpectSameFile(JoinCrLf(BuildDofLines(70)), "D7.dof");
    ExpectSameFile(JoinCrLf(BuildCfgLines(70, "C:\\Orvalis\\", "C:\\Delphi7\\Projects\\Bpl\\")), "D7.cfg");
    ExpectSameFile(JoinCrLf(BuildCfgLines(110, "C:\\Orvalis\\", "E:\\Proj\\Bpl\\")), "D2007.cfg");
}

TEST(ProjectFileText, ConfigurationTailDependsOnTheVersion) {
    struct TCase {
        int Version;
        const char* Bpl;
        const char* UnitLine;
        const char* PackageLine;
        bool Warnings;
    };
    const TCase Cases[] = {
        {60, "C:\\D6\\Projects\\Bpl\\", "-N\"X:\\Libs\\D6\"", "-LE\"C:\\D6\\Projects\\Bpl\"", false},
        {90, "\\Bpl\\", "-N\"X:\\Libs\\D2005\"", "-LE\"\\Bpl\"", true}, // no projects folder found
        {100, "E:\\P\\Bpl\\", "-N\"X:\\Libs\\D2006\"", "-LE\"E:\\P\\Bpl\"", true},
    };
    for (const TCase& Case : Cases) {
        const std::vector<std::string> Lines = BuildCfgLines(Case.Version, "X:\\", Case.Bpl);
        ASSERT_EQ(Lines.size(), Case.Warnings ? 39u : 36u) << Case.Version;
        EXPECT_EQ(Lines[32], Case.UnitLine) << Case.Version;
        EXPECT_EQ(Lines[33], Case.PackageLine) << Case.Version;
        EXPECT_EQ(Lines[34], "-LN" + Lines[33].substr(3)) << Case.Version;
        EXPECT_EQ(Lines[35], "-Z");
        if (Case.Warnings) {
            EXPECT_EQ(Lines.back(), "-w-UNSAFE_CAST");
        }
    }
}

class ProjectFileWriters : public ::testing::Test {
protected:
    void SetUp() override {
        Dist.Put(
            "Packages/D2007/OrvAppD11R.dpk",
            "package OrvAppD11R;\r\n\r\n{$R *.res}\r\n{$DESCRIPTION 'Orvalis Application Components'}\r\n"
            "{$RUNONLY}\r\n\r\nrequires\r\n  rtl;\r\n\r\nend.\r\n");
        // The design-time source has no description line and gets the default text.
        Dist.Put("Packages/D2007/OrvAppD11Dsgn.dpk", "package OrvAppD11Dsgn;\r\nend.\r\n");
    }
    std::string Written(const std::string& Name) const {
        return ReadBytes(Dist.Path() / "Packages/D2007" / Name);
    }

    TTempFolder Dist;
    TDelphiCompiler D2007 = Ide(110, "E:\\Proj\\Bpl\\");
};

// The GUID line is the only line that changes from one write to the next.
std::string MaskGuid(std::string Text) {
    static const std::regex Guid("\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}");
    return std::regex_replace(Text, Guid, "{********-****-****-****-************}",
                              std::regex_constants::format_first_only);
}

TEST_F(ProjectFileWriters, RuntimeProjectFileMatchesItsFixture) {
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);
    const std::string Text = Written("OrvAppD11R.bdsproj");
    EXPECT_EQ(SplitCrLf(Text).size(), 161u);
    ExpectSameFile(MaskGuid(Text), "OrvAppD11R.bdsproj");
}

TEST_F(ProjectFileWriters, RuntimeAndDesignProjectFilesDifferInSourceGuidAndDescription) {
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);
    const std::vector<std::string> First = SplitCrLf(Written("OrvAppD11R.bdsproj"));
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkDesign);
    const std::vector<std::string> Again = SplitCrLf(Written("OrvAppD11R.bdsproj"));
    const std::vector<std::string> Design = SplitCrLf(Written("OrvAppD11Dsgn.bdsproj"));
    ASSERT_EQ(Design.size(), 161u);
    EXPECT_NE(First[7], Again[7]) << "a second install writes a new GUID";
    std::vector<int> Differing;
    for (size_t I = 0; I < Design.size(); ++I)
        if (Design[I] != Again[I])
            Differing.push_back(int(I) + 1);
    EXPECT_EQ(Differing, (std::vector<int>{8, 13, 115}));
    EXPECT_EQ(Design[12], "      <Source Name=\"MainSource\" Type=\"String\">OrvAppD11Dsgn.dpk</Source>");
    EXPECT_EQ(Design[114],
              "      <Linker Name=\"ExeDescription\" Type=\"String\">ORVL xxxx Components</Linker>");
}

TEST_F(ProjectFileWriters, VersionScriptsMatchTheirFixturesWithThisYear) {
    WriteRcFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);
    WriteRcFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkDesign);
    const std::string Year = std::to_string(ThisYear());
    ExpectSameFile(ReplaceAll(Written("OrvAppD11R.RC"), Year, "YYYY"), "OrvAppD11R.RC");
    ExpectSameFile(ReplaceAll(Written("OrvAppD11Dsgn.RC"), Year, "YYYY"), "OrvAppD11Dsgn.RC");
}

TEST_F(ProjectFileWriters, FilesLandInTheVersionFolderUnderTheSuffixedName) {
    TTempFolder Other;
    Other.Put("Packages/D2005/.keep", "");
    Other.Put("Packages/D7/.keep", "");
    const TDelphiCompiler D2005 = Ide(90, "\\Bpl\\");
    const TDelphiCompiler D7 = Ide(70, "C:\\D7\\Projects\\Bpl\\");
    WriteCfgFile(D2005, Other.Dir(), "OrvCore", TPackageKind::pkRuntime);
    WriteDofFile(D7, Other.Dir(), "OrvApp", TPackageKind::pkDesign);
    EXPECT_EQ(ReadBytes(Other.Path() / "Packages/D2005/OrvCoreD9R.cfg"),
              JoinCrLf(BuildCfgLines(90, Other.Dir(), "\\Bpl\\")));
    EXPECT_EQ(ReadBytes(Other.Path() / "Packages/D7/OrvAppD7Dsgn.dof"), JoinCrLf(BuildDofLines(70)));
}

// The IDE's tools read these files in the system's 8-bit code page: an accented description and a
// folder name reach them as Windows-1252 bytes, never as UTF-8 pairs ("\xC3\xA9" shows as "Ã©").
TEST_F(ProjectFileWriters, FilesAreWrittenInTheIdesCodePage) {
    const std::string Description = "Composants d'\xE9t\xE9 \x96 5 \x80"; // été, en dash, euro
    const std::string Root = "Install\xC3\xA9/"; // "Installé", a UTF-8 folder name on this system
    Dist.Put(Root + "Packages/D2007/OrvAppD11R.dpk",
             "package OrvAppD11R;\r\n{$DESCRIPTION '" + Description + "'}\r\nend.\r\n");
    const std::string ExeDir = Dist.Dir() + Root;
    WriteRcFile(D2007, ExeDir, "OrvApp", TPackageKind::pkRuntime);
    WriteBdsprojFile(D2007, ExeDir, "OrvApp", TPackageKind::pkRuntime);
    WriteCfgFile(D2007, ExeDir, "OrvApp", TPackageKind::pkRuntime);
    const auto Read = [&](const char* Name) {
        return SplitCrLf(ReadBytes(Dist.Path() / (Root + "Packages/D2007") / Name));
    };

    const std::vector<std::string> Rc = Read("OrvAppD11R.RC");
    ASSERT_EQ(Rc.size(), 32u);
    EXPECT_EQ(Rc[18], std::string(14, ' ') + "VALUE \"FileDescription\", \"" + Description + "\\0\"");
    const std::vector<std::string> Project = Read("OrvAppD11R.bdsproj");
    ASSERT_EQ(Project.size(), 161u);
    EXPECT_EQ(Project[114],
              "      <Linker Name=\"ExeDescription\" Type=\"String\">" + Description + "</Linker>");
    const std::vector<std::string> Cfg = Read("OrvAppD11R.cfg");
    const std::string UnitOutput = "-N\"" + Dist.Dir() + "Install\xE9/Libs\\D2007\"";
    EXPECT_NE(std::find(Cfg.begin(), Cfg.end(), UnitOutput), Cfg.end())
        << "the -N line names the folder in 8 bits";
}

TEST_F(ProjectFileWriters, FileThatCannotBeWrittenRaisesTheFileError) {
    TTempFolder Empty; // no Packages folder at all
    EXPECT_THROW(WriteCfgFile(D2007, Empty.Dir(), "OrvApp", TPackageKind::pkRuntime), EFCreateError);
    EXPECT_THROW(WriteRcFile(Ide(130, "\\Bpl\\"), Dist.Dir(), "OrvApp", TPackageKind::pkRuntime),
                 std::invalid_argument);
}

} // namespace
