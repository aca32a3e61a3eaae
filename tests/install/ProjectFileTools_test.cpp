// The generated files go to real tools: mingw-w64's resource compiler takes the version script, and
// libxml2's parser takes the project file.
#include "install/ProjectFiles.h"

#include "ide/DelphiCompilersUtils.h"
#include "tests/install/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>

namespace {

const std::string Fixtures = ORVL_INSTALL_FIXTURES;

// Runs a shell command (paths here come from the test itself) and returns its exit status and output.
int Shell(const std::string& Command, std::string& Output) {
    Output.clear();
    FILE* Pipe = popen((Command + " 2>&1").c_str(), "r");
    if (!Pipe)
        return -1;
    char Buffer[512];
    size_t Got;
    while ((Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, Got);
    return pclose(Pipe);
}

bool HaveTool(const std::string& Name) {
    std::string Ignored;
    return Shell("command -v " + Name, Ignored) == 0;
}

class GeneratedFilesAndTools : public ::testing::Test {
protected:
    void SetUp() override {
        Dist.Put("Packages/D2007/OrvAppD11R.dpk", "{$DESCRIPTION 'Orv Application - runtime'}\r\n");
        D2007.Version = 110;
        D2007.BplOutputDir = "E:\\Proj\\Bpl\\";
    }
    std::string Folder() const { return (Dist.Path() / "Packages/D2007").string(); }

    TTempFolder Dist;
    TDelphiCompiler D2007;
};

TEST_F(GeneratedFilesAndTools, ResourceCompilerAcceptsTheVersionScript) {
    const std::string Windres = "x86_64-w64-mingw32-windres";
    ASSERT_TRUE(HaveTool(Windres)) << Windres << " is missing; scripts/setup.sh installs it";
    WriteRcFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);

    // The IDE's resource compiler knows the version constants without an include; here the
    // toolchain's winver.h is read first, or a copy of the documented values when it is absent.
    std::string Headers = "/usr/share/mingw-w64/include";
    if (!std::filesystem::exists(Headers + "/winver.h"))
        Headers = Fixtures + "/winver";
    const std::string Script = Folder() + "/OrvAppD11R.RC";
    const std::string Res = Folder() + "/OrvAppD11R.RES";
    std::string Output;
    const std::string Compile = Windres + " --preprocessor=cpp --preprocessor-arg=-xc" +
                                " --preprocessor-arg=-DRC_INVOKED --preprocessor-arg=-D_WIN32" +
                                " --preprocessor-arg=-include --preprocessor-arg=winver.h -I'" + Headers +
                                "'" + " -i '" + Script + "' -O res -o '" + Res + "'";
    ASSERT_EQ(Shell(Compile, Output), 0) << Compile << "\n" << Output;

    // Decompiling shows what the compiler understood.
    ASSERT_EQ(Shell(Windres + " -i '" + Res + "' -O rc", Output), 0) << Output;
    for (const char* Expected :
         {"VERSIONINFO", "FILEVERSION 0, 8, 0, 0", "FILEFLAGSMASK 0x3f", "FILEOS 0x4", "FILETYPE 0x2",
          "BLOCK \"040904E4\"", "VALUE \"FileDescription\", \"Orv Application - runtime\"",
          "VALUE \"InternalName\", \"OrvAppD11R\"", "VALUE \"OriginalFilename\", \"OrvAppD11R.bpl\"",
          "VALUE \"Translation\", 0x409, 1252"})
        EXPECT_NE(Output.find(Expected), std::string::npos) << Expected << "\nin\n" << Output;
}

TEST_F(GeneratedFilesAndTools, ProjectFileIsWellFormedXml) {
    ASSERT_TRUE(HaveTool("xmllint")) << "xmllint is missing; scripts/setup.sh installs it";
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkRuntime);
    WriteBdsprojFile(D2007, Dist.Dir(), "OrvApp", TPackageKind::pkDesign); // default description
    for (const char* Name : {"OrvAppD11R.bdsproj", "OrvAppD11Dsgn.bdsproj"}) {
        std::string Output;
        const std::string Check = "xmllint --noout '" + Folder() + "/" + Name + "'";
        EXPECT_EQ(Shell(Check, Output), 0) << Check << "\n" << Output;
    }
}

} // namespace
