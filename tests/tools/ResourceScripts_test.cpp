// Resource files and scripts: what the resource compiler stand-in writes and the compiler stand-in
// links into packages.
#include "tools/ide-sim/RcScript.h"
#include "tools/ide-sim/ResFile.h"

#include "platform/os/TextCodec.h"
#include "tests/tools/ToolTestSupport.h"

#include <map>

namespace {

std::uint16_t Get16(const std::string& Bytes, std::size_t At) {
    return std::uint16_t(std::uint8_t(Bytes[At]) | std::uint8_t(Bytes[At + 1]) << 8);
}
std::uint32_t Get32(const std::string& Bytes, std::size_t At) {
    return Get16(Bytes, At) | std::uint32_t(Get16(Bytes, At + 2)) << 16;
}

// Walks a VS_VERSIONINFO tree by its length fields and collects "path/key" -> value text, and the
// fixed part. A wrong length or alignment anywhere shows as a missing or garbled entry.
struct TVersionDump {
    std::map<std::string, std::string> Strings;
    std::map<std::string, std::vector<std::uint16_t>> Numbers;
    std::string Fixed;
};

std::size_t Align4(std::size_t Value) {
    return (Value + 3) & ~std::size_t(3);
}

void WalkVersion(const std::string& Data, std::size_t Start, const std::string& Path, TVersionDump& Dump) {
    const std::size_t Length = Get16(Data, Start), ValueLength = Get16(Data, Start + 2),
                      Type = Get16(Data, Start + 4);
    std::size_t At = Start + 6;
    std::string Wide;
    while (Get16(Data, At) != 0) {
        Wide += Data.substr(At, 2);
        At += 2;
    }
    std::string Key;
    Utf16LeToUtf8(Wide, Key);
    At = Align4(At + 2);
    const std::string Name = Path.empty() ? Key : Path + "/" + Key;
    if (Name == "VS_VERSION_INFO") {
        Dump.Fixed = Data.substr(At, ValueLength);
        At = Align4(At + ValueLength);
    } else if (ValueLength > 0 && Type == 1) {
        std::string Text;
        Utf16LeToUtf8(Data.substr(At, ValueLength * 2 - 2), Text);
        Dump.Strings[Name] = Text;
        At = Align4(At + ValueLength * 2);
    } else if (ValueLength > 0) {
        for (std::size_t I = 0; I < ValueLength; I += 2)
            Dump.Numbers[Name].push_back(Get16(Data, At + I));
        At = Align4(At + ValueLength);
    }
    while (At < Start + Length) {
        WalkVersion(Data, At, Name, Dump);
        At = Align4(At + Get16(Data, At));
    }
}

// The version script as the installer writes it for a design-time package.
const char* InstallerScript = R"(VS_VERSION_INFO VERSIONINFO
FILEVERSION 0,8,0,0
PRODUCTVERSION 0,8,0,0
 FILEFLAGSMASK VS_FFI_FILEFLAGSMASK
#ifdef _DEBUG
 FILEFLAGS VS_FF_DEBUG
#else
 FILEFLAGS 0x0L
#endif
 FILEOS VOS__WINDOWS32
 FILETYPE VFT_DLL
 FILESUBTYPE 0x0L
BEGIN
    BLOCK "StringFileInfo"
    BEGIN
         BLOCK "040904E4"
         BEGIN
              VALUE "CompanyName", "Orvalis Project\0"
              VALUE "FileDescription", "ORVL Display Components\0"
              VALUE "FileVersion", "0.8.0.0\0"
              VALUE "InternalName", "OrvDisplayD11Dsgn\0"
              VALUE "LegalCopyright", "Copyright (c) 2009-2026 Orvalis Project\0"
              VALUE "OriginalFilename", "OrvDisplayD11Dsgn.bpl\0"
              VALUE "ProductName", "Orvalis Visual Component Library\0"
              VALUE "ProductVersion", "0.0 Build 0\0"
         END
    END
    BLOCK "VarFileInfo" 
    BEGIN
         VALUE "Translation", 0x0409, 1252
    END
END
)";

TEST(ResourceScript, CompilesTheInstallersVersionScript) {
    TTempFolder Temp;
    PutFile(Temp / "P.RC", InstallerScript);
    const std::vector<TResource> Resources = CompileResourceScript(Temp / "P.RC", {});
    ASSERT_EQ(Resources.size(), 1u);
    EXPECT_EQ(Resources[0].Type, TResourceId::FromNumber(RT_VERSION_ID));
    EXPECT_EQ(Resources[0].Name, TResourceId::FromNumber(1)) << "VS_VERSION_INFO is the number 1";
    EXPECT_EQ(Resources[0].Language, 0x0409);

    TVersionDump Dump;
    WalkVersion(Resources[0].Data, 0, "", Dump);
    EXPECT_EQ(Get16(Resources[0].Data, 0), Resources[0].Data.size()) << "the root length covers everything";
    ASSERT_EQ(Dump.Fixed.size(), 52u);
    EXPECT_EQ(Get32(Dump.Fixed, 0), 0xFEEF04BDu);
    EXPECT_EQ(Get32(Dump.Fixed, 8), 0x00000008u) << "file version 0.8 (high word)";
    EXPECT_EQ(Get32(Dump.Fixed, 12), 0u);
    EXPECT_EQ(Get32(Dump.Fixed, 24), 0x3Fu) << "flags mask";
    EXPECT_EQ(Get32(Dump.Fixed, 28), 0u) << "_DEBUG is not defined";
    EXPECT_EQ(Get32(Dump.Fixed, 32), 4u) << "VOS__WINDOWS32";
    EXPECT_EQ(Get32(Dump.Fixed, 36), 2u) << "VFT_DLL";

    const std::string Table = "VS_VERSION_INFO/StringFileInfo/040904E4/";
    EXPECT_EQ(Dump.Strings[Table + "CompanyName"], "Orvalis Project") << "the script's \\0 ends the text";
    EXPECT_EQ(Dump.Strings[Table + "InternalName"], "OrvDisplayD11Dsgn");
    EXPECT_EQ(Dump.Strings[Table + "ProductVersion"], "0.0 Build 0");
    EXPECT_EQ(Dump.Strings.size(), 8u);
    EXPECT_EQ(Dump.Numbers["VS_VERSION_INFO/VarFileInfo/Translation"],
              (std::vector<std::uint16_t>{0x0409, 1252}));

    TRcOptions Debug;
    Debug.Defines["_DEBUG"] = "";
    TVersionDump DebugDump;
    WalkVersion(CompileResourceScript(Temp / "P.RC", Debug)[0].Data, 0, "", DebugDump);
    EXPECT_EQ(Get32(DebugDump.Fixed, 28), 1u) << "VS_FF_DEBUG";
}

TEST(ResourceScript, RawDataBitmapsIncludesAndLanguages) {
    TTempFolder Temp;
    PutFile(Temp / "inc/names.h", "#define DATA_ID 300\n#define SIZE 0x10\n");
    std::string Bitmap = "BM" + std::string(12, '\0') + std::string(40, '\x28') + "pixels";
    PutFile(Temp / "pic.bmp", Bitmap);
    PutFile(Temp / "blob.bin", std::string("\x00\x01\x02", 3));
    PutFile(Temp / "s.rc", "#include \"names.h\"\n"
                           "#include <windows.h>\n"
                           "/* a block comment\n spanning lines */\n"
                           "DATA_ID RCDATA\n{\n  \"ab\", L\"c\", SIZE | 1, 7L // trailing comment\n}\n"
                           "LANGUAGE LANG_GERMAN, SUBLANG_GERMAN\n"
                           "logo BITMAP \"pic.bmp\"\n"
                           "Blob RCDATA blob.bin\n");
    TRcOptions Options;
    Options.IncludeFolders.push_back(Temp / "inc");
    const std::vector<TResource> Resources = CompileResourceScript(Temp / "s.rc", Options);
    ASSERT_EQ(Resources.size(), 3u);
    EXPECT_EQ(Resources[0].Name, TResourceId::FromNumber(300));
    EXPECT_EQ(Resources[0].Data, std::string("ab"
                                             "c\0"
                                             "\x11\0"
                                             "\x07\0\0\0",
                                             10));
    EXPECT_EQ(Resources[0].Language, 0x0409);
    EXPECT_EQ(Resources[1].Name, TResourceId::FromText("LOGO")) << "names are stored in capitals";
    EXPECT_EQ(Resources[1].Data, Bitmap.substr(14)) << "without the file header";
    EXPECT_EQ(Resources[1].Language, 0x0407);
    EXPECT_EQ(Resources[2].Data, std::string("\x00\x01\x02", 3));
}

TEST(ResourceScript, FaultsNameTheirLine) {
    struct TCase {
        const char* Script;
        int Line;
        const char* Words;
    } Cases[] = {
        {"1 VERSIONINFO\nFILEVERSION 1,0,0,0\nFILEOS UNKNOWN_OS\nBEGIN\nEND\n", 3, "Undefined symbol"},
        {"\n\nX ICON \"a.ico\"\n", 3, "Expecting resource type"},
        {"X RCDATA\nBEGIN\n\"open\nEND\n", 3, "Unterminated string"},
        {"#ifdef A\n1 RCDATA { 1 }\n", 2, "#ifdef without #endif"},
        {"#endif\n", 1, "#endif without"},
        {"#include \"missing.h\"\n", 1, "Cannot open include file"},
        {"X RCDATA \"missing.bin\"\n", 1, "Cannot open file"},
        {"1 VERSIONINFO\nBEGIN\n VALUE \"A\", \"b\"\nEND\n", 3, "Expecting BLOCK"},
        {"1 RCDATA\nBEGIN\n 1,\n", 3, "Unexpected end of file"},
        {"#frobnicate\n", 1, "Unknown preprocessor directive"},
    };
    for (const TCase& Case : Cases) {
        TTempFolder Temp;
        PutFile(Temp / "bad.rc", Case.Script);
        try {
            CompileResourceScript(Temp / "bad.rc", {});
            ADD_FAILURE() << "no error for:\n" << Case.Script;
        } catch (const ERcError& Error) {
            EXPECT_EQ(Error.Line(), Case.Line) << Case.Script << "\n" << Error.what();
            EXPECT_NE(std::string(Error.what()).find(Case.Words), std::string::npos) << Error.what();
        }
    }
}

TEST(ResFile, RoundTripKeepsEveryField) {
    std::vector<TResource> Resources(3);
    Resources[0].Type = TResourceId::FromNumber(RT_VERSION_ID);
    Resources[0].Name = TResourceId::FromNumber(1);
    Resources[0].Data = "odd";
    Resources[1].Type = TResourceId::FromText("CUSTOM");
    Resources[1].Name = TResourceId::FromText("ÉTÉ"); // an odd name length in UTF-16 units plus a terminator
    Resources[1].Language = 0x040C;
    Resources[1].Data = std::string(13, 'x');
    Resources[2].Type = TResourceId::FromNumber(RT_BITMAP_ID);
    Resources[2].Name = TResourceId::FromText("TORVLED");
    Resources[2].MemoryFlags = 0x1010;
    const std::string Bytes = WriteResFile(Resources);
    EXPECT_EQ(Bytes.size() % 4, 0u);
    EXPECT_EQ(Bytes.substr(0, 8), std::string("\0\0\0\0\x20\0\0\0", 8)) << "the empty 32-byte first entry";
    const std::vector<TResource> Read = ReadResFile(Bytes, "r.res");
    ASSERT_EQ(Read.size(), 3u);
    for (std::size_t I = 0; I < 3; ++I) {
        EXPECT_EQ(Read[I].Type, Resources[I].Type) << I;
        EXPECT_EQ(Read[I].Name, Resources[I].Name) << I;
        EXPECT_EQ(Read[I].Language, Resources[I].Language) << I;
        EXPECT_EQ(Read[I].MemoryFlags, Resources[I].MemoryFlags) << I;
        EXPECT_EQ(Read[I].Data, Resources[I].Data) << I;
    }
}

TEST(ResFile, RejectsWhatIsNotA32BitResourceFile) {
    const std::string Good =
        WriteResFile({TResource{TResourceId::FromNumber(10), TResourceId::FromNumber(1), 0, 0x1030, "data"}});
    const struct {
        std::string Bytes;
        const char* Why;
    } Cases[] = {
        {"", "empty"},
        {std::string("\xFF\x0A\x00\xFF\x01\x00", 6) + std::string(20, '\0'), "a 16-bit resource file"},
        {Good.substr(0, Good.size() - 6), "cut inside the data"},
        {Good.substr(0, 36), "cut inside a header"},
        {std::string("\0\0\0\0\x08\0\0\0", 8) + Good.substr(8), "a header size below the minimum"},
    };
    for (const auto& Case : Cases)
        EXPECT_THROW(ReadResFile(Case.Bytes, "bad.res"), EResFileError) << Case.Why;
}

TEST(ResFile, AnIndependentToolReadsTheCompiledScript) {
    if (std::system("command -v x86_64-w64-mingw32-windres >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mingw-w64 binutils are not installed";
    TTempFolder Temp;
    PutFile(Temp / "P.RC", InstallerScript);
    PutFile(Temp / "P.RES", WriteResFile(CompileResourceScript(Temp / "P.RC", {})));
    const std::string Command = "x86_64-w64-mingw32-windres -J res -O rc -i '" + (Temp / "P.RES") + "' 2>&1";
    FILE* Pipe = popen(Command.c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    std::string Output;
    char Buffer[512];
    std::size_t Got;
    while ((Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, Got);
    EXPECT_EQ(pclose(Pipe), 0) << Output;
    EXPECT_NE(Output.find("VALUE \"OriginalFilename\", \"OrvDisplayD11Dsgn.bpl\""), std::string::npos)
        << Output;
    EXPECT_NE(Output.find("VALUE \"Translation\", 0x409, 1252"), std::string::npos) << Output;
}

} // namespace
