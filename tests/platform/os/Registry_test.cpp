#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegFile.h"
#include "platform/os/Registry.h"
#include "platform/os/RegistryWriteHook.h"
#include "platform/os/TextCodec.h"

#include "TempFolder.h"

#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string Slurp(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

void Put(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

std::string Utf16(const std::string& Text) {
    return "\xFF\xFE" + Utf8ToUtf16Le(Text);
}

std::string Decoded(const std::string& Bytes) {
    std::string Text;
    EXPECT_EQ(Bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_TRUE(Utf16LeToUtf8(Bytes.substr(2), Text));
    return Text;
}

const std::string Header5 = "Windows Registry Editor Version 5.00\r\n\r\n";

// A registry file of its own for each test, named by ORVL_REGISTRY.
class RegistryTest : public ::testing::Test {
protected:
    RegistryTest() : FFile(Temp / "HKCU.reg"), FEnv("ORVL_REGISTRY", FFile.c_str()) {}

    const std::string& File() const { return FFile; }
    TRegFile ParseDisk() { return TRegFile::Parse(Slurp(FFile), FFile); }

    TTempFolder Temp;

private:
    std::string FFile;
    TScopedEnv FEnv;
};

// Runs Body in a child process and returns its wait status.
template <typename TBody> int InChild(TBody&& Body) {
    pid_t Pid = fork();
    if (Pid == 0) {
        int Code = 0;
        try {
            Code = Body();
        } catch (...) {
            Code = 99;
        }
        _exit(Code);
    }
    int Status = 0;
    waitpid(Pid, &Status, 0);
    return Status;
}

} // namespace

TEST_F(RegistryTest, ExportedFileIsReadChangedByOneWriteAndOtherwiseKept) {
    std::string Original = Slurp(std::string(ORVL_OS_FIXTURES) + "/export5.reg");
    Put(File(), Original);

    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Borland\\BDS\\5.0"));
    EXPECT_EQ(Reg.ReadString("RootDir"), "C:\\Program Files\\CodeGear\\RAD Studio\\5.0\\");
    EXPECT_EQ(Reg.ReadString("edition"), "Professional \"Win32\"");
    EXPECT_EQ(Reg.ReadInteger("ProductVersion"), 11);
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Globals")); // relative to the open key
    EXPECT_EQ(Reg.CurrentPath(), "Software\\Borland\\BDS\\5.0\\Globals");
    EXPECT_EQ(Reg.GetDataType("DefaultProjectsDirectory"), TRegDataType::rdExpandString);
    EXPECT_EQ(Reg.ReadString("DefaultProjectsDirectory"),
              "%USERPROFILE%\\Mes documents\\Projets Borland Studio");
    EXPECT_EQ(Reg.ReadBinaryData("ForceEnvOptionsUpdate"), std::string("\1\0\0\0", 4));
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\SOFTWARE\\borland\\bds\\5.0\\Known Packages"));
    EXPECT_EQ(Reg.ReadString(""), "Packages connus");
    EXPECT_EQ(Reg.ReadString("$(BDS)\\bin\\dclie100.bpl"), "Contr\xC3\xB4les Internet Explorer");
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Borland\\BDS\\5.0\\Library"));
    EXPECT_EQ(
        Reg.ReadMultiString("Translated Library Path"),
        (std::vector<std::string>{"$(BDS)\\lib\\Debug", "$(BDS)\\lib\\fr", "C:\\Utilisateurs\\\xC3\x88ve"}));
    EXPECT_EQ(Reg.ReadString("Package DPL Output"), "$(BDSPROJECTSDIR)\\Bpl");

    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0\\Library", TRegOpen::roExisting));
    Reg.WriteString("Search Path", Reg.ReadString("Search Path") + ";C:\\Orvalis\\Libs\\D2007");

    // The file is still the editor's UTF-16LE form; the one line changed, every other byte stayed.
    std::string After = Slurp(File());
    std::string OldLine = "\"Search Path\"=\"$(BDS)\\\\lib;$(BDS)\\\\Imports;$(BDS)\\\\Lib\\\\Indy10\"";
    std::string Expected = Decoded(Original);
    ASSERT_NE(Expected.find(OldLine), std::string::npos);
    Expected.replace(Expected.find(OldLine), OldLine.size(),
                     OldLine.substr(0, OldLine.size() - 1) + ";C:\\\\Orvalis\\\\Libs\\\\D2007\"");
    EXPECT_EQ(Decoded(After), Expected);
}

TEST_F(RegistryTest, NewFileIsVersionFiveUtf16WithCrlfInANewFolder) {
    TScopedEnv Env("ORVL_REGISTRY", (Temp / "new/folder/HKCU.reg").c_str());
    TRegistry Reg;
    EXPECT_FALSE(Reg.OpenKey("Software\\Orvalis", TRegOpen::roExisting)); // missing file: empty registry
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvalis", TRegOpen::roCreate));
    Reg.WriteString("Name", "Valeur \"citée\" C:\\x");
    Reg.WriteInteger("Count", -2);
    EXPECT_EQ(Slurp(Temp / "new/folder/HKCU.reg"),
              Utf16(Header5 + "[HKEY_CURRENT_USER\\Software\\Orvalis]\r\n"
                              "\"Name\"=\"Valeur \\\"citée\\\" C:\\\\x\"\r\n"
                              "\"Count\"=dword:fffffffe\r\n\r\n"));
}

TEST(RegistryFileName, FollowsTheEnvironment) {
    TScopedEnv Config("XDG_CONFIG_HOME", "/cfg");
    {
        TScopedEnv Explicit("ORVL_REGISTRY", "/tmp/x.reg");
        EXPECT_EQ(RegistryFileName(), "/tmp/x.reg");
    }
    TScopedEnv Explicit("ORVL_REGISTRY", nullptr);
    EXPECT_EQ(RegistryFileName(), "/cfg/orvl-installer/HKCU.reg");
    TScopedEnv NoConfig("XDG_CONFIG_HOME", nullptr);
    TScopedEnv Home("HOME", "/home/u");
    EXPECT_EQ(RegistryFileName(), "/home/u/.config/orvl-installer/HKCU.reg");
}

TEST(RegFileParse, ReadsEveryFormAndAppliesItsOwnDeletions) {
    const std::string Key = "[HKEY_CURRENT_USER\\A]\r\n";
    struct TCase {
        const char* Why;
        std::string Bytes;
        const char* Name;
        DWORD Type;
        std::string Data; // as the A functions give it; empty with Type REG_NONE: the value is absent
    } Cases[] = {
        {"5.00 in UTF-8",
         "Windows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=\"\xC3\xA9\"\n", "x", REG_SZ,
         std::string("\xC3\xA9\0", 3)},
        {"REGEDIT4 in UTF-8", "REGEDIT4\r\n\r\n" + Key + "\"x\"=\"\xC3\xA9\"\r\n", "x", REG_SZ,
         std::string("\xC3\xA9\0", 3)},
        {"REGEDIT4 in Windows-1252", "REGEDIT4\r\n\r\n" + Key + "\"x\"=\"\xE9\x80\"\r\n", "x", REG_SZ,
         std::string("\xC3\xA9\xE2\x82\xAC\0", 6)},
        {"REGEDIT4 hex(2) is ANSI text", "REGEDIT4\r\n" + Key + "\"x\"=hex(2):25,41,25,00\r\n", "x",
         REG_EXPAND_SZ, std::string("%A%\0", 4)},
        {"escapes", Utf16(Header5 + Key + "\"a\\\\\\\"b\"=\"\\\"q\\\" C:\\\\d\\n\"\r\n"), "a\\\"b", REG_SZ,
         std::string("\"q\" C:\\d\\n\0", 11)},
        {"blanks around = and a comment after", Utf16(Header5 + Key + "\"x\" = dword:10 ; note\r\n"), "x",
         REG_DWORD, std::string("\x10\0\0\0", 4)},
        {"continued hex with blanks", Utf16(Header5 + Key + "\"x\"=hex:01, 02,\\\r\n    03 ,\\\r\n  04\r\n"),
         "x", REG_BINARY, std::string("\1\2\3\4", 4)},
        {"qword and other types kept raw", Utf16(Header5 + Key + "\"x\"=hex(b):01,00,00,00,00,00,00,80\r\n"),
         "x", 11, std::string("\1\0\0\0\0\0\0\x80", 8)},
        {"empty binary", Utf16(Header5 + Key + "\"x\"=hex:\r\n"), "x", REG_BINARY, ""},
        {"value deleted later", Utf16(Header5 + Key + "\"x\"=\"1\"\r\n" + Key + "\"X\"=-\r\n"), "x", REG_NONE,
         ""},
        {"key deleted, then written again",
         Utf16(Header5 + Key + "\"x\"=\"1\"\r\n[-HKEY_CURRENT_USER\\A]\r\n" + Key + "\"y\"=\"2\"\r\n"), "x",
         REG_NONE, ""},
        {"sections of one key merge",
         Utf16(Header5 + Key + "\"x\"=\"1\"\r\n[HKEY_CURRENT_USER\\a]\r\n\"y\"=\"2\"\r\n"), "x", REG_SZ,
         std::string("1\0", 2)},
        {"later entries win", Utf16(Header5 + Key + "\"x\"=\"1\"\r\n\"x\"=\"2\"\r\n"), "x", REG_SZ,
         std::string("2\0", 2)},
        {"comments and blank lines",
         Utf16(Header5 + "; exported\r\n\r\n" + Key + "  ; inside\r\n\"x\"=\"1\"\r\n"), "x", REG_SZ,
         std::string("1\0", 2)},
        {"a ] inside a key name",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]b]\r\n[HKEY_CURRENT_USER\\A]\r\n@=\"d\"\r\n"), "", REG_SZ,
         std::string("d\0", 2)},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        TRegFile File = TRegFile::Parse(C.Bytes, "t.reg");
        TRegFileKey* Found = File.FindKey("hkey_current_user\\a");
        ASSERT_NE(Found, nullptr);
        TRegFileValue* Value = Found->FindValue(C.Name);
        if (C.Type == REG_NONE && C.Data.empty()) {
            EXPECT_EQ(Value, nullptr);
            continue;
        }
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(Value->Type, C.Type);
        EXPECT_EQ(Value->Data, C.Data);
    }
}

TEST(RegFileParse, KeysImpliedByTheirChildrenExistAndDeletionTakesTheSubtree) {
    TRegFile File =
        TRegFile::Parse(Utf16(Header5 + "[HKEY_CURRENT_USER\\A\\B\\C]\r\n[HKEY_CURRENT_USER\\A\\D]\r\n"
                                        "[HKEY_CURRENT_USER\\AB]\r\n[-HKEY_CURRENT_USER\\A\\B]\r\n"),
                        "t.reg");
    EXPECT_TRUE(File.KeyExists("HKEY_CURRENT_USER\\a"));
    EXPECT_FALSE(File.KeyExists("HKEY_CURRENT_USER\\A\\B"));
    EXPECT_FALSE(File.KeyExists("HKEY_CURRENT_USER\\A\\B\\C"));
    EXPECT_TRUE(File.KeyExists("HKEY_CURRENT_USER\\AB")); // a name that only begins the same way
    EXPECT_EQ(File.SubKeyNames("HKEY_CURRENT_USER"), (std::vector<std::string>{"A", "AB"}));
    EXPECT_EQ(File.SubKeyNames("HKEY_CURRENT_USER\\A"), (std::vector<std::string>{"D"}));
}

TEST_F(RegistryTest, DamagedFileIsReportedWithPathAndLineAndNeverWritten) {
    struct TCase {
        const char* Why;
        std::string Bytes;
        int Line;
        const char* Reason;
    } Cases[] = {
        {"no header", "[HKEY_CURRENT_USER\\A]\r\n", 1, "first line"},
        {"nine dword digits", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=dword:123456789\r\n"), 4,
         "dword"},
        {"unclosed text", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"abc\r\n"), 4,
         "closing double quote"},
        {"value before a key", Utf16(Header5 + "\"x\"=\"1\"\r\n"), 3, "before any key"},
        {"unknown root", Utf16(Header5 + "[HKEY_NOWHERE\\A]\r\n"), 3, "not a registry root"},
        {"open key line", Utf16(Header5 + "[HKEY_CURRENT_USER\\A\r\n"), 3, "\"]\""},
        {"bad byte on a continued line",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  zz\r\n"), 5, "\"zz\""},
        {"text after the data", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"1\" 2\r\n"), 4,
         "unexpected"},
        {"unpaired surrogate",
         "\xFF\xFE" + Utf8ToUtf16Le(Header5 + "[HKEY_CURRENT_USER\\A]\r\n") +
             std::string("\x00\xD8"
                         "a\0",
                         4),
         4, "UTF-16"},
        {"5.00 in broken UTF-8", Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"\xC3\"\r\n", 4, "UTF-8"},
        {"only a mark", "\xFF\xFE", 1, "no registry header"},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        Put(File(), C.Bytes);
        HKEY Key = nullptr;
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &Key), ERROR_BADDB);
        EXPECT_NE(RegistryLastErrorText().find(File()), std::string::npos) << RegistryLastErrorText();
        TRegistry Reg;
        try {
            Reg.OpenKey("A", TRegOpen::roCreate);
            ADD_FAILURE() << "opened";
        } catch (const ERegistryFileError& Error) {
            EXPECT_EQ(Error.FileName(), File());
            EXPECT_EQ(Error.Line(), C.Line) << Error.what();
            EXPECT_NE(Error.Reason().find(C.Reason), std::string::npos) << Error.what();
        }
        EXPECT_EQ(
            RegCreateKeyExA(HKEY_CURRENT_USER, "B", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &Key, nullptr),
            ERROR_BADDB);
        EXPECT_EQ(Slurp(File()), C.Bytes);
    }
}

TEST_F(RegistryTest, EveryValueTypeSurvivesTheFileInBothFormats) {
    for (const std::string& Start : {std::string(), std::string("REGEDIT4\r\n\r\n")}) {
        SCOPED_TRACE(Start.empty() ? "new file" : "REGEDIT4");
        Put(File(), Start);
        {
            TRegistry Reg;
            ASSERT_TRUE(Reg.OpenKey("Software\\Types", TRegOpen::roCreate));
            Reg.WriteString("Plain", "caf\xC3\xA9");
            Reg.WriteString("Lines", "one\r\ntwo"); // no quoted form carries a line break
            Reg.WriteExpandString("Expand", "%BDS%\\x");
            Reg.WriteInteger("Number", 0x12345678);
            Reg.WriteBinaryData("Bytes", std::string("\0\xFF\x10", 3));
            Reg.WriteBinaryData("Long", std::string(100, '\x5A'));
            Reg.WriteMultiString("Multi", {"a", "b c"});
        }
        TRegFile Disk = ParseDisk();
        EXPECT_EQ(Disk.Format(), Start.empty() ? TRegFileFormat::rfVersion5 : TRegFileFormat::rfRegedit4);
        TRegFileKey* Key = Disk.FindKey("HKEY_CURRENT_USER\\Software\\Types");
        ASSERT_NE(Key, nullptr);
        struct TExpect {
            const char* Name;
            DWORD Type;
            std::string Data;
        } Expected[] = {
            {"Plain", REG_SZ, std::string("caf\xC3\xA9\0", 6)},
            {"Lines", REG_SZ, std::string("one\r\ntwo\0", 9)},
            {"Expand", REG_EXPAND_SZ, std::string("%BDS%\\x\0", 8)},
            {"Number", REG_DWORD, "\x78\x56\x34\x12"},
            {"Bytes", REG_BINARY, std::string("\0\xFF\x10", 3)},
            {"Long", REG_BINARY, std::string(100, '\x5A')},
            {"Multi", REG_MULTI_SZ, std::string("a\0b c\0\0", 7)},
        };
        for (const TExpect& E : Expected) {
            TRegFileValue* Value = Key->FindValue(E.Name);
            ASSERT_NE(Value, nullptr) << E.Name;
            EXPECT_EQ(Value->Type, E.Type) << E.Name;
            EXPECT_EQ(Value->Data, E.Data) << E.Name;
        }
        // Long data is wrapped into continued lines of at most 80 columns.
        std::string Text = Start.empty() ? Decoded(Slurp(File())) : Slurp(File());
        for (const std::string& Line : SplitLines(Text))
            EXPECT_LE(Line.size(), 80u) << Line;
    }
}

TEST_F(RegistryTest, AWriteKeepsAUtf8FileWithLineFeedsAsItIs) {
    const std::string Start = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                              "\"x\"=hex(2):41,00,00,00\n\n";
    Put(File(), Start);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roExisting));
    EXPECT_EQ(Reg.ReadString("x"), "A");
    Reg.WriteExpandString("y", "\xC3\xA9");
    EXPECT_EQ(Slurp(File()), "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                             "\"x\"=hex(2):41,00,00,00\n\"y\"=hex(2):e9,00,00,00\n\n");
}

TEST_F(RegistryTest, AnAnsiFileRefusesTextItsCodePageCannotHoldAndStaysAsItWas) {
    std::string Start = "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"\xE9t\xE9\"\r\n\r\n";
    Put(File(), Start);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roExisting));
    EXPECT_EQ(Reg.ReadString("x"), "\xC3\xA9t\xC3\xA9");
    EXPECT_THROW(Reg.WriteString("y", "\xE4\xB8\xAD"), ERegistryException);
    EXPECT_EQ(Slurp(File()), Start);
    Reg.WriteString("y", "\xE2\x82\xAC");
    EXPECT_EQ(Slurp(File()),
              "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=\"\xE9t\xE9\"\r\n\"y\"=\"\x80\"\r\n\r\n");
}

TEST_F(RegistryTest, RawInterfaceAsTheIdeDetectionCallsIt) {
    Put(File(), Utf16(Header5 + "[HKEY_CURRENT_USER\\Software\\Borland\\Delphi\\7.0]\r\n"
                                "\"RootDir\"=\"C:\\\\D7\\\\\"\r\n\"Version\"=dword:00000007\r\n\r\n"));
    HKEY Key = nullptr;
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "software\\BORLAND\\Delphi\\7.0", 0, KEY_READ, &Key),
              ERROR_SUCCESS);
    DWORD Type = 0, Size = 0;
    ASSERT_EQ(RegQueryValueExA(Key, "rootdir", nullptr, &Type, nullptr, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_SZ);
    EXPECT_EQ(Size, 7u);
    BYTE Small[4];
    DWORD SmallSize = sizeof Small;
    EXPECT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, nullptr, Small, &SmallSize), ERROR_MORE_DATA);
    EXPECT_EQ(SmallSize, 7u);
    BYTE Data[16];
    Size = sizeof Data;
    ASSERT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, &Type, Data, &Size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Data), Size), std::string("C:\\D7\\\0", 7));
    EXPECT_EQ(RegQueryValueExA(Key, "Version", nullptr, &Type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_DWORD); // the caller sees that it is no string
    EXPECT_EQ(RegQueryValueExA(Key, "Missing", nullptr, &Type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegSetValueExA(Key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(Key), ERROR_INVALID_HANDLE);

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Borland\\BDS\\5.0", 0, KEY_READ, &Key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland\\Delphi\\7.0", 0, KEY_READ, &Key),
              ERROR_FILE_NOT_FOUND);
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key), ERROR_SUCCESS); // implied key
    RegCloseKey(Key);

    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Borland\\Delphi\\7.0"));
    EXPECT_THROW(Reg.ReadString("Version"), ERegistryException);
    EXPECT_EQ(Reg.ReadString("Missing"), "");
}

TEST_F(RegistryTest, KeysAndValuesAreListedCreatedAndDeleted) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("Software\\Borland\\BDS\\5.0\\Known Packages", TRegOpen::roCreate));
    Reg.WriteString("C:\\Bpl\\OrvAppD11Dsgn.bpl", "Orvalis App");
    Reg.WriteString("C:\\Bpl\\OrvGfxD11Dsgn.bpl", "(untitled)");
    EXPECT_TRUE(Reg.ValueExists("c:\\bpl\\orvappd11dsgn.BPL"));
    EXPECT_EQ(Reg.GetValueNames(),
              (std::vector<std::string>{"C:\\Bpl\\OrvAppD11Dsgn.bpl", "C:\\Bpl\\OrvGfxD11Dsgn.bpl"}));
    EXPECT_TRUE(Reg.DeleteValue("C:\\BPL\\OrvAppD11Dsgn.bpl"));
    EXPECT_FALSE(Reg.DeleteValue("C:\\BPL\\OrvAppD11Dsgn.bpl"));
    EXPECT_FALSE(Reg.ValueExists("C:\\Bpl\\OrvAppD11Dsgn.bpl"));

    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0\\Palette", TRegOpen::roCreate));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0", TRegOpen::roExisting));
    EXPECT_EQ(Reg.GetKeyNames(), (std::vector<std::string>{"Known Packages", "Palette"}));
    // The created key is listed after its parent's other keys, as an export lists them.
    std::string Text = Decoded(Slurp(File()));
    EXPECT_LT(Text.find("5.0\\Known Packages]"), Text.find("5.0\\Palette]"));

    // A key deleted by someone else meanwhile: writing to it is an error the caller sees.
    TRegistry Other;
    EXPECT_TRUE(Other.DeleteKey("Software\\Borland\\BDS\\5.0"));
    EXPECT_FALSE(Other.KeyExists("Software\\Borland\\BDS\\5.0\\Palette"));
    EXPECT_TRUE(Other.KeyExists("Software\\Borland"));
    EXPECT_THROW(Reg.WriteString("x", "y"), ERegistryException);
    EXPECT_FALSE(Reg.ValueExists("x"));
}

TEST_F(RegistryTest, ReadsSeeWhatOtherProcessesWrote) {
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roCreate));
    Reg.WriteString("v", "0");
    // Each child write keeps the file's size, and may get the inode just freed back; the reader
    // must still notice it.
    for (int I = 1; I <= 20; ++I) {
        int Status = InChild([&] {
            TRegistry Writer;
            Writer.OpenKey("A", TRegOpen::roExisting);
            Writer.WriteString("v", std::to_string(I % 10));
            return 0;
        });
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        ASSERT_EQ(Reg.ReadString("v"), std::to_string(I % 10)) << "after write " << I;
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue) {
    int Gate[2];
    ASSERT_EQ(pipe(Gate), 0);
    constexpr int Writes = 40;
    std::vector<pid_t> Children;
    for (int Writer = 0; Writer < 2; ++Writer) {
        pid_t Pid = fork();
        if (Pid == 0) {
            close(Gate[1]);
            char Byte;
            while (read(Gate[0], &Byte, 1) > 0) {
            } // both start when the gate closes
            int Code = 0;
            try {
                TRegistry Reg;
                Reg.OpenKey("Shared", TRegOpen::roCreate);
                for (int I = 0; I < Writes; ++I)
                    Reg.WriteString("w" + std::to_string(Writer) + "-" + std::to_string(I),
                                    std::to_string(I));
            } catch (...) {
                Code = 1;
            }
            _exit(Code);
        }
        Children.push_back(Pid);
    }
    close(Gate[0]);
    close(Gate[1]);
    for (pid_t Pid : Children) {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Shared"));
    EXPECT_EQ(Reg.GetValueNames().size(), 2u * Writes);
    for (int Writer = 0; Writer < 2; ++Writer)
        for (int I = 0; I < Writes; ++I)
            EXPECT_EQ(Reg.ReadString("w" + std::to_string(Writer) + "-" + std::to_string(I)),
                      std::to_string(I));
}

namespace {
TRegWriteStage KillAt;
void KillHook(TRegWriteStage Stage) {
    if (Stage == KillAt)
        raise(SIGKILL);
}
} // namespace

TEST_F(RegistryTest, AWriterKilledMidWayLeavesTheOldOrTheNewFile) {
    struct TCase {
        TRegWriteStage Stage;
        const char* Expected;
    } Cases[] = {
        {TRegWriteStage::rwTempPartlyWritten, "old"},
        {TRegWriteStage::rwTempSynced, "old"},
        {TRegWriteStage::rwRenamed, "new"},
    };
    for (const TCase& C : Cases) {
        Put(File(), Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"old\"\r\n\r\n"));
        std::string Before = Slurp(File());
        KillAt = C.Stage;
        int Status = InChild([&] {
            SetRegistryWriteHook(KillHook);
            TRegistry Reg;
            Reg.OpenKey("A", TRegOpen::roExisting);
            Reg.WriteString("v", "new");
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roExisting));
        EXPECT_EQ(Reg.ReadString("v"), C.Expected);
        if (std::string(C.Expected) == "old") {
            EXPECT_EQ(Slurp(File()), Before);
        }
        // The next write goes through and takes over what the killed writer left behind; the former
        // file stays as the next write's temporary file.
        Reg.WriteString("w", "1");
        std::vector<std::string> Names;
        for (const auto& Entry : std::filesystem::directory_iterator(Temp.Path()))
            Names.push_back(Entry.path().filename().string());
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(Names, (std::vector<std::string>{"HKCU.reg", "HKCU.reg.lock", "HKCU.reg.tmp"}));
        EXPECT_EQ(Reg.ReadString("w"), "1");
    }
}
