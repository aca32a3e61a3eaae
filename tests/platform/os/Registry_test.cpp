/*
 * Exercises a registry kept in a text file, from parsing and serialising its text up to several
 * processes using one file at once. The fixture points ORVL_REGISTRY at a file in a folder of its
 * own; a test places bytes there, acts through the registry class or the raw functions, and
 * inspects the result on disk. Parser tests work on strings alone. Tests of concurrency fork real
 * processes, and hooks called inside a read or a write stop or interleave them at a chosen moment.
 * Such children report through their wait status.
 */
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegFile.h"
#include "platform/os/Registry.h"
#include "platform/os/RegistryCase.h"
#include "platform/os/RegistryLayer.h"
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

// Binary mode keeps CR LF and the UTF-16 bytes as they are on disk. A file that cannot be opened
// gives an empty string, so a missing file shows up as a failed comparison in the caller.
std::string Slurp(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// Replaces the whole file. The stream is a temporary that closes at the end of the statement, so
// the bytes are there for whatever the test calls next.
void Put(const std::string& Path, const std::string& Bytes) {
    std::ofstream(Path, std::ios::binary) << Bytes;
}

// Builds the bytes of a file in the registry editor's own encoding: the mark FF FE, then two bytes
// for each UTF-16 unit, low byte first.
std::string Utf16(const std::string& Text) {
    return "\xFF\xFE" + Utf8ToUtf16Le(Text);
}

// The reverse of Utf16: it insists on the mark, drops it and turns the rest into UTF-8, so that
// tests can search and compare the file as ordinary text.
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
    // Members are built in the order of their declaration, not of this list: the folder first,
    // then the path inside it, then the variable that points there. They go in the reverse order,
    // so the variable's scope ends while the folder still exists. Moving Temp below the other two
    // would use it before it is built.
    RegistryTest() : FFile(Temp / "HKCU.reg"), FEnv("ORVL_REGISTRY", FFile.c_str()) {}

    const std::string& File() const { return FFile; }
    // Parses the bytes now on disk without going through the registry layer, so a test sees what
    // was really stored and not what the layer may remember.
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
    // The test works on a copy of the export, so the write further down leaves the fixture itself
    // unchanged.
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
    // A leading backslash starts from the root, where the earlier Globals was looked up below the
    // open key. The path is also spelled in another case than the file uses.
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\SOFTWARE\\borland\\bds\\5.0\\Known Packages"));
    // An empty name asks for the key's default value, the one a registry file writes as @.
    EXPECT_EQ(Reg.ReadString(""), "Packages connus");
    EXPECT_EQ(Reg.ReadString("$(BDS)\\bin\\dclie100.bpl"), "Contr\xC3\xB4les Internet Explorer");
    ASSERT_TRUE(Reg.OpenKeyReadOnly("\\Software\\Borland\\BDS\\5.0\\Library"));
    EXPECT_EQ(
        Reg.ReadMultiString("Translated Library Path"),
        (std::vector<std::string>{"$(BDS)\\lib\\Debug", "$(BDS)\\lib\\fr", "C:\\Utilisateurs\\\xC3\x88ve"}));
    EXPECT_EQ(Reg.ReadString("Package DPL Output"), "$(BDSPROJECTSDIR)\\Bpl");

    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0\\Library", TRegOpen::roExisting));
    // Reading and writing both use plain text; the doubling of backslashes belongs to the file
    // form and is the layer's work.
    Reg.WriteString("Search Path", Reg.ReadString("Search Path") + ";C:\\Orvalis\\Libs\\D2007");

    // The file is still the editor's UTF-16LE form; the one line changed, every other byte stayed.
    std::string After = Slurp(File());
    std::string OldLine = "\"Search Path\"=\"$(BDS)\\\\lib;$(BDS)\\\\Imports;$(BDS)\\\\Lib\\\\Indy10\"";
    std::string Expected = Decoded(Original);
    ASSERT_NE(Expected.find(OldLine), std::string::npos);
    // The expected line is the old one without its closing quote, followed by the added folder in
    // file form. One backslash in C:\Orvalis thus becomes two here, while the value passed to the
    // write had one.
    Expected.replace(Expected.find(OldLine), OldLine.size(),
                     OldLine.substr(0, OldLine.size() - 1) + ";C:\\\\Orvalis\\\\Libs\\\\D2007\"");
    // Comparing the whole decoded text, and not just the changed line, catches reordered keys,
    // rewrapped hex data or lost comments elsewhere in the file.
    EXPECT_EQ(Decoded(After), Expected);
}

TEST_F(RegistryTest, NewFileIsVersionFiveUtf16WithCrlfInANewFolder) {
    // Overrides the fixture's variable for this test with a path whose folders do not exist yet,
    // so the first write has to make them.
    TScopedEnv Env("ORVL_REGISTRY", (Temp / "new/folder/HKCU.reg").c_str());
    TRegistry Reg;
    EXPECT_FALSE(Reg.OpenKey("Software\\Orvalis", TRegOpen::roExisting)); // missing file: empty registry
    // Opening with roExisting must fail before this and must not create the key, or this step
    // would prove nothing about creation.
    ASSERT_TRUE(Reg.OpenKey("Software\\Orvalis", TRegOpen::roCreate));
    Reg.WriteString("Name", "Valeur \"citée\" C:\\x");
    Reg.WriteInteger("Count", -2);
    // The integer -2 is stored as its 32-bit two's complement, fffffffe. In the string both the
    // inner quotes and the backslash get a backslash in front, and a blank line closes the
    // section.
    EXPECT_EQ(Slurp(Temp / "new/folder/HKCU.reg"),
              Utf16(Header5 + "[HKEY_CURRENT_USER\\Software\\Orvalis]\r\n"
                              "\"Name\"=\"Valeur \\\"citée\\\" C:\\\\x\"\r\n"
                              "\"Count\"=dword:fffffffe\r\n\r\n"));
}

TEST(RegistryFileName, FollowsTheEnvironment) {
    // The file is looked for in a fixed order: ORVL_REGISTRY names it outright, then
    // XDG_CONFIG_HOME gives the configuration folder, and last comes .config below HOME. The test
    // takes one source away at a time, so that each step shows the next one in the order.
    TScopedEnv Config("XDG_CONFIG_HOME", "/cfg");
    {
        TScopedEnv Explicit("ORVL_REGISTRY", "/tmp/x.reg");
        EXPECT_EQ(RegistryFileName(), "/tmp/x.reg");
    }
    // Null takes the variable out of play. The inner scope above has ended by now, so its value
    // can no longer hide the configuration folder.
    TScopedEnv Explicit("ORVL_REGISTRY", nullptr);
    EXPECT_EQ(RegistryFileName(), "/cfg/orvl-installer/HKCU.reg");
    TScopedEnv NoConfig("XDG_CONFIG_HOME", nullptr);
    TScopedEnv Home("HOME", "/home/u");
    EXPECT_EQ(RegistryFileName(), "/home/u/.config/orvl-installer/HKCU.reg");
}

TEST(RegFileParse, ReadsEveryFormAndAppliesItsOwnDeletions) {
    const std::string Key = "[HKEY_CURRENT_USER\\A]\r\n";
    // One row gives a complete file, the value to look up in key A, and the type and bytes it must
    // have. String data includes its closing zero, which is why the expected strings carry
    // explicit lengths.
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
        {"escapes, with line breaks as the other registry editor writes them",
         Utf16(Header5 + Key + "\"a\\\\\\\"b\"=\"\\\"q\\\" C:\\\\d\\n\\r\\t\\\\n\"\r\n"), "a\\\"b", REG_SZ,
         std::string("\"q\" C:\\d\n\r\\t\\n\0", 15)},
        {"one-digit hex bytes", Utf16(Header5 + Key + "\"x\"=hex:1,2,a\r\n"), "x", REG_BINARY, "\1\2\n"},
        // A last line without its line end, in every form an editor could have ended it with.
        {"last line a text", Utf16(Header5 + Key + "\"x\"=\"1\""), "x", REG_SZ, std::string("1\0", 2)},
        {"last line a dword", Utf16(Header5 + Key + "\"x\"=dword:0000002a"), "x", REG_DWORD,
         std::string("\x2a\0\0\0", 4)},
        {"last line a continued list", Utf16(Header5 + Key + "\"x\"=hex:01,\\\r\n  02"), "x", REG_BINARY,
         "\1\2"},
        {"last line an expandable string", Utf16(Header5 + Key + "\"x\"=hex(2):41,00,00,00"), "x",
         REG_EXPAND_SZ, std::string("A\0", 2)},
        {"last line an empty multi-string", "REGEDIT4\r\n" + Key + "\"x\"=hex(7):00", "x", REG_MULTI_SZ,
         std::string("\0", 1)},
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
    // Hex text follows the format of the file: in REGEDIT4 the bytes 25,41,25,00 are four
    // characters, %A% and a zero, while in version 5.00 the bytes 41,00,00,00 are two UTF-16
    // units, A and a zero. Quoted REGEDIT4 text that is no valid UTF-8 is read as Windows-1252, so
    // the bytes E9 80 come out as é and the euro sign, five bytes in UTF-8 plus the closing zero.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        TRegFile File = TRegFile::Parse(C.Bytes, "t.reg");
        // The key is asked for in lower case on purpose, so each row also checks that lookup
        // ignores case.
        TRegFileKey* Found = File.FindKey("hkey_current_user\\a");
        ASSERT_NE(Found, nullptr);
        TRegFileValue* Value = Found->FindValue(C.Name);
        // REG_NONE with no data is the table's mark for a value that must be gone. The key itself
        // must still be there, which the assertion above has already shown.
        if (C.Type == REG_NONE && C.Data.empty()) {
            EXPECT_EQ(Value, nullptr);
            continue;
        }
        ASSERT_NE(Value, nullptr);
        EXPECT_EQ(Value->Type, C.Type);
        // The view compares the full length, embedded and closing zeros included; a comparison as
        // C strings would stop at the first zero.
        EXPECT_EQ(std::string_view(Value->Data), C.Data);
    }
}

TEST(RegFileParse, KeysImpliedByTheirChildrenExistAndDeletionTakesTheSubtree) {
    TRegFile File =
        TRegFile::Parse(Utf16(Header5 + "[HKEY_CURRENT_USER\\A\\B\\C]\r\n[HKEY_CURRENT_USER\\A\\D]\r\n"
                                        "[HKEY_CURRENT_USER\\AB]\r\n[-HKEY_CURRENT_USER\\A\\B]\r\n"),
                        "t.reg");
    // A has no section of its own here. It exists because its child A\D is left after the last
    // line has deleted A\B together with A\B\C.
    EXPECT_TRUE(File.KeyExists("HKEY_CURRENT_USER\\a"));
    EXPECT_FALSE(File.KeyExists("HKEY_CURRENT_USER\\A\\B"));
    EXPECT_FALSE(File.KeyExists("HKEY_CURRENT_USER\\A\\B\\C"));
    EXPECT_TRUE(File.KeyExists("HKEY_CURRENT_USER\\AB")); // a name that only begins the same way
    // AB shares its first letter with A but is a sibling. Removing a subtree by comparing bare
    // prefixes, without the separator, could take such a neighbour along.
    EXPECT_EQ(File.SubKeyNames("HKEY_CURRENT_USER"), (std::vector<std::string>{"A", "AB"}));
    EXPECT_EQ(File.SubKeyNames("HKEY_CURRENT_USER\\A"), (std::vector<std::string>{"D"}));
}

// Values nobody changed are written back as they were read, in the file's own line end whatever
// ended each of their lines; a changed value is written afresh.
TEST(RegFileParse, UnchangedValuesKeepTheirOwnLinesWithTheFilesLineEnd) {
    // Each row holds the text as read, the text expected when nothing was changed, and the text
    // after x has been set anew. The second differs from the first just in line ends and in the
    // blank lines that separate the header and the sections.
    const struct {
        const char* Why;
        std::string Text;
        std::string Written;
        std::string WithXChanged;
    } Cases[] = {
        {"CR LF throughout",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  02 ; two\r\n\"y\" = \"a\\\\b\"\r\n",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  02 ; two\r\n\"y\" = "
         "\"a\\\\b\"\r\n\r\n",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:03\r\n\"y\" = \"a\\\\b\"\r\n\r\n"},
        {"a continued line ended by a line feed or a lone CR",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\n  02,\\\r  03\r\n",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  02,\\\r\n  03\r\n\r\n",
         "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:03\r\n\r\n"},
        {"line feeds, the last line without one",
         "REGEDIT4\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n  02\n@=dword:00000001",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:01,\\\n  02\n@=dword:00000001\n\n",
         "REGEDIT4\n\n[HKEY_CURRENT_USER\\A]\n\"x\"=hex:03\n@=dword:00000001\n\n"},
    };
    for (const auto& C : Cases) {
        SCOPED_TRACE(C.Why);
        TRegFile File = TRegFile::Parse(C.Text, "t.reg");
        // Serialising before any change must give back the value lines with their blanks, comments
        // and line breaks. In the second row a line feed and a lone CR inside the continued value
        // both turn into CR LF, the file's own line end.
        EXPECT_EQ(File.Serialize(), C.Written);
        TRegFileKey* Key = File.FindKey("HKEY_CURRENT_USER\\A");
        ASSERT_NE(Key, nullptr);
        // Setting x drops its old lines as a whole: the continuation and the comment behind it
        // give way to hex:03. In the first row y keeps the blanks around its equals sign, since
        // nobody touched it.
        File.SetValue(*Key, "x", REG_BINARY, std::string("\3", 1));
        EXPECT_EQ(File.Serialize(), C.WithXChanged);
    }
}

// A file keeps the text its values were read from when it is moved; the file it left is a new, empty
// one that takes keys again.
TEST(RegFileParse, AMovedFileKeepsItsValuesAndTheOneItLeftStartsAgain) {
    // The value is long because a short string is commonly stored inside the string object, where
    // a move copies it to another address. A file that still pointed into its former object would
    // then be caught or missed depending on length.
    const std::string Text =
        Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  02\r\n\"s\"=\"long "
                        "enough to be kept outside the string itself\"\r\n\r\n");
    TRegFile Read = TRegFile::Parse(Text, "t.reg");
    // The contents travel twice, first through the move constructor and then through move
    // assignment, so both paths are covered by the one comparison at the end.
    TRegFile Moved(std::move(Read));
    TRegFile Assigned;
    Assigned = std::move(Moved);
    // Serialising needs the original text of the untouched values, so an exact match shows that
    // this text moved along with the keys.
    EXPECT_EQ(Assigned.Serialize(), Text);
    ASSERT_NE(Assigned.FindKey("HKEY_CURRENT_USER\\A"), nullptr);
    EXPECT_EQ(std::string_view(Assigned.FindKey("HKEY_CURRENT_USER\\A")->FindValue("s")->Data),
              std::string("long enough to be kept outside the string itself") + '\0');

    // Both files that were moved from must be usable and empty. Writing to them again shows that
    // no remnant of the old text, format or key index gets in the way.
    for (TRegFile* Left : {&Read, &Moved}) {
        EXPECT_EQ(Left->KeyCount(), 0u);
        bool Created = false;
        Left->SetValue(Left->CreateKey("HKEY_CURRENT_USER\\B", Created), "n", REG_SZ, std::string("v\0", 2));
        EXPECT_TRUE(Created);
        // The new file comes out as version 5.00 in UTF-16 with CR LF, the form a file has when
        // nothing else was read into it.
        EXPECT_EQ(Left->Serialize(), Utf16(Header5 + "[HKEY_CURRENT_USER\\B]\r\n\"n\"=\"v\"\r\n\r\n"));
    }
}

// Each damaged file is tried in three ways: through the raw open, through the class with
// permission to create, and through the raw creation of another key. All must fail, and the bytes
// must stay as they were, for a write based on a half-understood file would drop what could not be
// read.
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
        // Files that stop inside a value, as a copy or a disk that stopped half-way leaves them.
        {"cut after a continued line", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,02,\\\r\n"), 4,
         "cut off"},
        {"cut at a continuation mark", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,02,\\"), 4,
         "cut off"},
        {"cut after a comma", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,02,"), 4, "cut off"},
        {"cut inside a byte of a continued list",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex:01,\\\r\n  02,0"), 5, "cut off"},
        {"cut inside dword digits", Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=dword:0000002"), 4,
         "cut off"},
        {"expandable string cut between characters",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(2):41,00,42,00"), 4, "cut off"},
        {"expandable string cut inside a character",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(2):41,00,42"), 4, "cut off"},
        {"multi-string cut after one of its strings",
         Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(7):41,00,00,00"), 4, "cut off"},
        {"REGEDIT4 string cut", "REGEDIT4\r\n\r\n[HKEY_CURRENT_USER\\A]\r\n\"x\"=hex(2):41,42", 4, "cut off"},
    };
    // The cut-off rows depend on whether the data shows its own end. Seven dword digits at the end
    // of the file are refused, while eight are accepted by the parser test above, as is dword:10
    // when more text follows. The bytes 41,00,42,00 spell AB without a closing zero, and
    // 41,00,00,00 in a multi-string closes A but not the list.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        Put(File(), C.Bytes);
        HKEY Key = nullptr;
        // The raw functions can return just a code, so the path and the details are fetched from
        // RegistryLastErrorText before another call can replace them.
        EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &Key), ERROR_BADDB);
        EXPECT_NE(RegistryLastErrorText().find(File()), std::string::npos) << RegistryLastErrorText();
        TRegistry Reg;
        try {
            // Permission to create must not be taken as permission to start over: a file that
            // cannot be read is not the same as a file that is missing.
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
    // An empty file takes the version 5.00 form at its first write, while a file holding just the
    // REGEDIT4 header has to keep that form. The same values go through both.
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
            // A hundred bytes take about 300 columns as two digits and a comma each, so this value
            // cannot fit on one line and has to be continued.
            Reg.WriteBinaryData("Long", std::string(100, '\x5A'));
            Reg.WriteMultiString("Multi", {"a", "b c"});
            Reg.WriteString("Name\r\nin two lines", "n"); // a name has no hex form: escaped
        }
        // The values are checked on a fresh parse of the disk file, after the writing object is
        // gone, so they cannot come from memory.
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
            {"Name\r\nin two lines", REG_SZ, std::string("n\0", 2)},
        };
        // The bytes are those the A functions would return, whatever the file's format. The number
        // 0x12345678 is stored low byte first, as 78 56 34 12, and the list of a and b c takes
        // seven bytes: each string with its zero, then one more zero to close the list.
        for (const TExpect& E : Expected) {
            TRegFileValue* Value = Key->FindValue(E.Name);
            ASSERT_NE(Value, nullptr) << E.Name;
            EXPECT_EQ(Value->Type, E.Type) << E.Name;
            EXPECT_EQ(std::string_view(Value->Data), E.Data) << E.Name;
        }
        // Long data is wrapped into continued lines of at most 80 columns.
        std::string Text = Start.empty() ? Decoded(Slurp(File())) : Slurp(File());
        // The limit holds for every line of the file, key lines and quoted values as well as
        // wrapped data.
        for (const std::string& Line : SplitLines(Text))
            EXPECT_LE(Line.size(), 80u) << Line;
    }
}

TEST_F(RegistryTest, AWriteKeepsAUtf8FileWithLineFeedsAsItIs) {
    // This file joins traits that the layer's own new files lack: a UTF-8 mark and bare line
    // feeds. A write has to take both over from the file.
    const std::string Start = "\xEF\xBB\xBFWindows Registry Editor Version 5.00\n\n[HKEY_CURRENT_USER\\A]\n"
                              "\"x\"=hex(2):41,00,00,00\n\n";
    Put(File(), Start);
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roExisting));
    EXPECT_EQ(Reg.ReadString("x"), "A");
    // The accented letter is U+00E9, so its hex form is e9,00 followed by a two-byte zero. Version
    // 5.00 writes hex text as UTF-16 even when the file around it is UTF-8.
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
    // This character has no place in Windows-1252. Putting a question mark in its stead would lose
    // text silently, so the write must throw and leave the file alone, as the next check confirms.
    EXPECT_THROW(Reg.WriteString("y", "\xE4\xB8\xAD"), ERegistryException);
    EXPECT_EQ(Slurp(File()), Start);
    // The euro sign does exist in that code page, as the single byte 80. It also shows that the
    // refused write has not left the open key or its file in a state that blocks later writes.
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
    // Four bytes are too few, so the call must report the seven it needs and not hand over a
    // shortened path as a success.
    EXPECT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, nullptr, Small, &SmallSize), ERROR_MORE_DATA);
    EXPECT_EQ(SmallSize, 7u);
    BYTE Data[16];
    // The size is both input and output: it still holds a result from the first query and must be
    // set to the buffer's capacity again before each call.
    Size = sizeof Data;
    ASSERT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, &Type, Data, &Size), ERROR_SUCCESS);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(Data), Size), std::string("C:\\D7\\\0", 7));
    EXPECT_EQ(RegQueryValueExA(Key, "Version", nullptr, &Type, nullptr, nullptr), ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_DWORD); // the caller sees that it is no string
    EXPECT_EQ(RegQueryValueExA(Key, "Missing", nullptr, &Type, nullptr, nullptr), ERROR_FILE_NOT_FOUND);
    // The handle was opened for reading, and that right is checked on each write even though the
    // file itself could be changed.
    EXPECT_EQ(RegSetValueExA(Key, "x", 0, REG_SZ, reinterpret_cast<const BYTE*>("1"), 2),
              ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);
    // The same handle is passed again after it was closed. It has to be recognised as dead from
    // its value alone, since whatever it stood for may be gone.
    EXPECT_EQ(RegCloseKey(Key), ERROR_INVALID_HANDLE);
    // The registry class lists through the layer; a closed handle is refused there too, never followed.
    std::vector<std::string> Names;
    EXPECT_EQ(RegListValueNames(Key, Names), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegListSubKeyNames(Key, Names), ERROR_INVALID_HANDLE);
    EXPECT_TRUE(Names.empty());

    EXPECT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Borland\\BDS\\5.0", 0, KEY_READ, &Key),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(HKEY_LOCAL_MACHINE, "Software\\Borland\\Delphi\\7.0", 0, KEY_READ, &Key),
              ERROR_FILE_NOT_FOUND);
    // No section is named Software; the key exists because a deeper one does. It must open like
    // any other.
    ASSERT_EQ(RegOpenKeyExA(HKEY_CURRENT_USER, "Software", 0, KEY_READ, &Key), ERROR_SUCCESS); // implied key
    RegCloseKey(Key);

    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Software\\Borland\\Delphi\\7.0"));
    // A value of another type is an error in ReadString, whereas an absent one reads as an empty
    // string. A caller that must tell absent from empty has to ask ValueExists.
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
    // The first deletion finds the value under another spelling and returns true; the second
    // returns false and does not throw, so deleting twice is harmless for the caller.
    EXPECT_TRUE(Reg.DeleteValue("C:\\BPL\\OrvAppD11Dsgn.bpl"));
    EXPECT_FALSE(Reg.DeleteValue("C:\\BPL\\OrvAppD11Dsgn.bpl"));
    EXPECT_FALSE(Reg.ValueExists("C:\\Bpl\\OrvAppD11Dsgn.bpl"));

    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0\\Palette", TRegOpen::roCreate));
    ASSERT_TRUE(Reg.OpenKey("\\Software\\Borland\\BDS\\5.0", TRegOpen::roExisting));
    EXPECT_EQ(Reg.GetKeyNames(), (std::vector<std::string>{"Known Packages", "Palette"}));
    // The created key is listed after its parent's other keys, as an export lists them.
    std::string Text = Decoded(Slurp(File()));
    // The positions of the two section lines in the text show their order in the file, which the
    // sorted look of the list of names could hide.
    EXPECT_LT(Text.find("5.0\\Known Packages]"), Text.find("5.0\\Palette]"));

    // A key deleted by someone else meanwhile: writing to it is an error the caller sees.
    TRegistry Other;
    // Deleted through a second object while Reg still has the key open. The subkeys go with it,
    // but the parent Borland must stay although it has no section of its own.
    EXPECT_TRUE(Other.DeleteKey("Software\\Borland\\BDS\\5.0"));
    EXPECT_FALSE(Other.KeyExists("Software\\Borland\\BDS\\5.0\\Palette"));
    EXPECT_TRUE(Other.KeyExists("Software\\Borland"));
    // The write must not bring the deleted key back to life. Reading stays mild in the same
    // situation: the checks below get false or empty lists and no exception.
    EXPECT_THROW(Reg.WriteString("x", "y"), ERegistryException);
    EXPECT_FALSE(Reg.ValueExists("x"));
    // Listing it is no error: it holds nothing any more.
    EXPECT_TRUE(Reg.GetKeyNames().empty());
    EXPECT_TRUE(Reg.GetValueNames().empty());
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
            // The remainder keeps the text at one digit, so the file's size never changes, and
            // neighbouring rounds still differ: 9 is followed by 0 at the tenth write. A reader
            // that judged by size alone would return the digit of the round before.
            Writer.WriteString("v", std::to_string(I % 10));
            return 0;
        });
        ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        // The reader keeps its key open through all twenty rounds, so it is the ordinary read that
        // has to notice the change and not a new open.
        ASSERT_EQ(Reg.ReadString("v"), std::to_string(I % 10)) << "after write " << I;
    }
}

TEST_F(RegistryTest, TwoProcessesWritingAtOnceLoseNoValue) {
    // Nothing is ever written to this pipe. Its closing is the starting signal, because a blocked
    // read returns 0 once no process holds the writing side any more.
    int Gate[2];
    ASSERT_EQ(pipe(Gate), 0);
    constexpr int Writes = 40;
    std::vector<pid_t> Children;
    for (int Writer = 0; Writer < 2; ++Writer) {
        pid_t Pid = fork();
        if (Pid == 0) {
            // The child inherited the writing side with the fork. If it kept that copy open, its
            // own read would never see the end.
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
    // With the parent's copy gone the last writing side is closed, and both children leave their
    // loop at nearly the same moment.
    close(Gate[1]);
    for (pid_t Pid : Children) {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKeyReadOnly("Shared"));
    // Each writer uses names of its own, so 2 times 40 gives 80 values. Were one process to write
    // back a state it had read before the other's write, that other value would vanish and the
    // count would fall short.
    EXPECT_EQ(Reg.GetValueNames().size(), 2u * Writes);
    for (int Writer = 0; Writer < 2; ++Writer)
        for (int I = 0; I < Writes; ++I)
            EXPECT_EQ(Reg.ReadString("w" + std::to_string(Writer) + "-" + std::to_string(I)),
                      std::to_string(I));
}

namespace {
// Set in the parent before the fork, so the child gets its own copy of the value; the hook itself
// is installed in the child alone and the test process is not at risk.
TRegWriteStage KillAt;
// SIGKILL cannot be caught, so no destructor or clean-up runs after it. What is on disk at that
// stage is what a crash there would leave.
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
    // The rename is the point where the new contents take effect. Before it the old file must be
    // found, even when the temporary file is already complete; after it the new one must be,
    // though the writer never got to finish.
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
            // For the stages before the rename the whole file has to be untouched, which is more
            // than the value reading as old.
            EXPECT_EQ(Slurp(File()), Before);
        }
        // The next write goes through and takes over what the killed writer left behind; the former
        // file stays as the next write's temporary file.
        Reg.WriteString("w", "1");
        std::vector<std::string> Names;
        for (const auto& Entry : std::filesystem::directory_iterator(Temp.Path()))
            Names.push_back(Entry.path().filename().string());
        // A directory is listed in no fixed order, so the names are sorted before they are
        // compared.
        std::sort(Names.begin(), Names.end());
        EXPECT_EQ(Names, (std::vector<std::string>{"HKCU.reg", "HKCU.reg.lock", "HKCU.reg.tmp"}));
        EXPECT_EQ(Reg.ReadString("w"), "1");
    }
}

TEST(RegFileParse, AFileCutOffAnywhereIsDamagedOrHoldsOnlyWholeValues) {
    // An export with every kind of value whose form shows where it ends; cut at every character.
    const std::string Text = Header5 +
                             "[HKEY_CURRENT_USER\\Software\\Orvalis]\r\n"
                             "\"Name\"=\"Orvalis \\\"VCL\\\" C:\\\\x\"\r\n"
                             "\"Count\"=dword:0000002a\r\n"
                             "\"Path\"=hex(2):25,00,42,00,44,00,53,00,25,00,5c,00,6c,00,69,00,62,00,\\\r\n"
                             "  3b,00,43,00,3a,00,5c,00,4f,00,00,00\r\n"
                             "\"Packages\"=hex(7):4f,00,72,00,76,00,00,00,58,00,00,00,00,00\r\n"
                             "\"Last\"=\"end\"\r\n\r\n";
    // The mark takes the first two bytes and each character two more, which is why the cuts below
    // start at 2 and go in steps of 2. A cut inside a character is left to the table of damaged
    // files.
    const std::string Whole = Utf16(Text);
    TRegFile Full = TRegFile::Parse(Whole, "full.reg");
    TRegFileKey* FullKey = Full.FindKey("HKEY_CURRENT_USER\\Software\\Orvalis");
    ASSERT_NE(FullKey, nullptr);
    ASSERT_EQ(FullKey->Values.size(), 5u);
    int Accepted = 0;
    // For example, a cut after dword:0000002 has to be refused, because it would read as 2; with
    // one more digit the value is whole and reads as 42. Cuts inside a name, a quoted text or a
    // hex list are judged in the same way.
    for (std::size_t Cut = 2; Cut < Whole.size(); Cut += 2) {
        TRegFile Part;
        try {
            Part = TRegFile::Parse(Whole.substr(0, Cut), "cut.reg");
        } catch (const ERegistryFileError&) {
            // A refusal is a correct outcome for any cut. What must not happen is that a part is
            // accepted while it holds a shortened value.
            continue;
        }
        ++Accepted;
        TRegFileKey* Key = Part.FindKey("HKEY_CURRENT_USER\\Software\\Orvalis");
        // An accepted part may end before the key line, for instance right after the header; it
        // then has no values to compare.
        if (!Key)
            continue;
        for (const TRegFileValue& Value : Key->Values) {
            const TRegFileValue* Expected = FullKey->FindValue(Value.Name);
            // A value with a name the full file does not have would mean that a name was cut short
            // and still accepted.
            ASSERT_NE(Expected, nullptr) << "cut at byte " << Cut << ": value \"" << Value.Name << "\"";
            EXPECT_EQ(Value.Type, Expected->Type) << "cut at byte " << Cut << ": " << Value.Name;
            EXPECT_EQ(Value.Data, Expected->Data) << "cut at byte " << Cut << ": " << Value.Name;
        }
    }
    // Without this bound a parser that refused each cut would pass the whole test.
    EXPECT_GT(Accepted, 5); // cuts at line ends and after whole values still read
}

TEST_F(RegistryTest, NamesCompareWithoutRegardToCaseBeyondLatinLetters) {
    struct TCase {
        const char* Written;
        const char* Asked;
        bool Same;
    } Cases[] = {
        {"Ключ", "КЛЮЧ", true},
        {"Ελληνικά", "ΕΛΛΗΝΙΚΆ", true},
        {"ǆemal", "Ǆemal", true}, // a title-case pair
        {"Straße", "STRAßE", true},
        {"Straße", "STRASSE", false},                    // no one-character capital of ß
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false}, // beyond the Basic Multilingual Plane
    };
    // Folding maps one character to one character. That is why ß equals itself between capitals
    // but not SS, and why a letter stored as a surrogate pair matches just its own spelling.
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Written);
        // The same name serves as key and as value, so one row covers both lookups.
        Put(File(), Utf16(Header5 + "[HKEY_CURRENT_USER\\Software\\" + C.Written + "]\r\n\"" + C.Written +
                          "\"=\"1\"\r\n\r\n"));
        HKEY Key = nullptr;
        LONG Opened = RegOpenKeyExA(HKEY_CURRENT_USER, (std::string("Software\\") + C.Asked).c_str(), 0,
                                    KEY_ALL_ACCESS, &Key);
        // Where the spellings differ the key must be reported as not found; the row ends there, as
        // no handle was given out.
        ASSERT_EQ(Opened, C.Same ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND);
        if (!C.Same)
            continue;
        EXPECT_EQ(RegQueryValueExA(Key, C.Asked, nullptr, nullptr, nullptr, nullptr), ERROR_SUCCESS);
        // A write under the other spelling changes the one value, which keeps its written name.
        ASSERT_EQ(RegSetValueExA(Key, C.Asked, 0, REG_SZ, reinterpret_cast<const BYTE*>("2"), 2),
                  ERROR_SUCCESS);
        RegCloseKey(Key);
        TRegistry Reg;
        ASSERT_TRUE(Reg.OpenKeyReadOnly("Software"));
        EXPECT_EQ(Reg.GetKeyNames(), std::vector<std::string>{C.Written});
        ASSERT_TRUE(Reg.OpenKeyReadOnly(C.Written));
        // One name in the list shows that the write found the existing value; a second entry under
        // the other spelling would mean that it had added one.
        EXPECT_EQ(Reg.GetValueNames(), std::vector<std::string>{C.Written});
        EXPECT_EQ(Reg.ReadString(C.Written), "2");
    }
}

namespace {

// Children that write while the test's reading has the file open, and are waited for at the end.
std::vector<pid_t> Writers;

// Starts a process that makes two writes, the second of which writes over the file the reading has
// open unless the reading holds it back; gives it time to do so.
void WriteTwiceDuringARead() {
    pid_t Pid = fork();
    if (Pid == 0) {
        // The hook came along with the fork. Left in place it would run again in the child's own
        // readings, and each of those would start another process.
        SetRegistryReadHook(nullptr);
        // The reading's lock came along with the fork; a process of its own does not hold it.
        for (int Fd = 3; Fd < 1024; ++Fd)
            close(Fd);
        int Code = 0;
        try {
            TRegistry Reg;
            Reg.OpenKey("A", TRegOpen::roExisting);
            // Two writes are needed because the first leaves the former file as the next temporary
            // file. The second then writes over it, which is the very file a reading may still
            // have open.
            Reg.WriteString("v", "new " + std::string(100, 'n'));
            Reg.WriteString("v", "newer " + std::string(100, 'w'));
        } catch (...) {
            Code = 1;
        }
        _exit(Code);
    }
    Writers.push_back(Pid);
    // Waits up to 300 milliseconds in steps of 5. The limit matters: this runs inside the reading,
    // and a writer held back by the reading's lock cannot finish until this function returns, so a
    // wait without end would block both.
    for (int Waited = 0; Waited < 300; Waited += 5) {
        int Status;
        if (waitpid(Pid, &Status, WNOHANG) == Pid) {
            // The writer has been collected and its number was the last one added. Taking it off
            // the list keeps WaitForWriters from waiting for it a second time.
            Writers.pop_back();
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
            return;
        }
        usleep(5000);
    }
}

// Called once the reading is over, when nothing it held can block the writers any longer. It
// empties the list, so the next round starts with none.
void WaitForWriters() {
    for (pid_t Pid : Writers) {
        int Status = 0;
        waitpid(Pid, &Status, 0);
        EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
    }
    Writers.clear();
}

} // namespace

TEST_F(RegistryTest, AReadingBesideWritersSeesTheOldOrTheNewFileWhole) {
    const std::string Old = "old " + std::string(100, 'o');
    // The two rounds differ in what the reading finds beside the file: in the first there is no
    // lock file yet, in the second earlier writes have left both the lock file and the kept
    // temporary file.
    for (bool LockFileMade : {false, true}) {
        SCOPED_TRACE(LockFileMade ? "after an earlier write" : "before any write");
        Put(File(), Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"" + Old + "\"\r\n\r\n"));
        if (LockFileMade) {
            // Written by another process, so that this one has to read the file again.
            int Status = InChild([&] {
                TRegistry Reg;
                Reg.OpenKey("A", TRegOpen::roExisting);
                Reg.WriteString("w", "1");
                Reg.WriteString("w", "2"); // the kept file exists from here on
                return 0;
            });
            ASSERT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
        } else {
            std::filesystem::remove(File() + ".lock");
        }
        // Installed just before the reading under test, so that the preparing writes in the branch
        // above run without it.
        SetRegistryReadHook(WriteTwiceDuringARead);
        TRegistry Reader;
        std::string Seen;
        try {
            ASSERT_TRUE(Reader.OpenKeyReadOnly("A"));
            Seen = Reader.ReadString("v");
        } catch (const ERegistryFileError& Error) {
            ADD_FAILURE() << "a healthy file reported damaged: " << Error.what();
        }
        // Taken out before the final check, whose own reading would otherwise start further
        // writers and change the file again.
        SetRegistryReadHook(nullptr);
        WaitForWriters();
        // Which of the three texts is seen depends on how the processes fall out in time, and each
        // is correct. A mixture, a shortened text or a report of damage is not.
        EXPECT_TRUE(Seen == Old || Seen == "new " + std::string(100, 'n') ||
                    Seen == "newer " + std::string(100, 'w'))
            << Seen.substr(0, 20);
        TRegistry After;
        ASSERT_TRUE(After.OpenKeyReadOnly("A"));
        // Each writer ends with the newer text, so this is what the last write leaves, however
        // many writers the reading has started.
        EXPECT_EQ(After.ReadString("v"), "newer " + std::string(100, 'w'));
    }
}

TEST_F(RegistryTest, ManyReadsBesideTwoWritingProcessesNeverFail) {
    {
        TRegistry Reg;
        Reg.OpenKey("A", TRegOpen::roCreate);
        // A long value makes the file large enough that writing and reading it take some time,
        // which gives a mixture of two states a chance to show.
        Reg.WriteString("v", std::string(20000, '0'));
    }
    constexpr int WritesEach = 40;
    for (int Writer = 0; Writer < 2; ++Writer) {
        pid_t Pid = fork();
        if (Pid == 0) {
            int Code = 0;
            try {
                TRegistry Reg;
                Reg.OpenKey("A", TRegOpen::roExisting);
                // Each write fills the value with one letter, and the second writer is one letter
                // ahead. A value made of two letters can therefore not come from a single write.
                for (int I = 0; I < WritesEach; ++I)
                    Reg.WriteString("v", std::string(20000, static_cast<char>('a' + (I + Writer) % 26)));
            } catch (...) {
                Code = 1;
            }
            _exit(Code);
        }
        Writers.push_back(Pid);
    }
    int Reads = 0, Failures = 0, Torn = 0;
    std::string FirstError;
    // Reads on until both writers have been collected. The second condition makes sure of at least
    // one read even if they finish before the loop begins.
    while (!Writers.empty() || Reads == 0) {
        // Collects the writers that have ended without waiting for the others, so reading goes on
        // beside those still at work.
        std::erase_if(Writers, [](pid_t Pid) {
            int Status = 0;
            if (waitpid(Pid, &Status, WNOHANG) != Pid)
                return false;
            EXPECT_TRUE(WIFEXITED(Status) && WEXITSTATUS(Status) == 0);
            return true;
        });
        HKEY Key = nullptr;
        // One byte more than the letters, for the closing zero the stored string carries.
        char Data[20001];
        DWORD Size = sizeof Data;
        ++Reads;
        LONG Result = RegOpenKeyExA(HKEY_CURRENT_USER, "A", 0, KEY_READ, &Key);
        if (Result == ERROR_SUCCESS) {
            Result = RegQueryValueExA(Key, "v", nullptr, nullptr, reinterpret_cast<BYTE*>(Data), &Size);
            RegCloseKey(Key);
        }
        if (Result != ERROR_SUCCESS) {
            // Keeps the text of the first failure, because later calls can replace the last error
            // and the first is the most telling.
            if (Failures++ == 0)
                FirstError = RegistryLastErrorText();
        } else if (Size != sizeof Data || std::string(Data, 20000) != std::string(20000, Data[0])) {
            // A whole value has exactly 20001 bytes and repeats its first letter to the end; any
            // other size or a foreign letter counts as torn.
            ++Torn;
        }
    }
    EXPECT_EQ(Failures, 0) << "of " << Reads << " reads; first: " << FirstError;
    EXPECT_EQ(Torn, 0) << "of " << Reads << " reads";
}

TEST_F(RegistryTest, ARegistryFileThatIsALinkStaysALinkAndItsTargetIsReplacedWhole) {
    struct TCase {
        const char* Why;
        std::vector<std::pair<std::string, std::string>> Links; // link name -> what it holds
        bool TargetExists;
    } Cases[] = {
        {"a link to a file in another folder", {{"HKCU.reg", "real/HKCU-real.reg"}}, true},
        {"a chain of two links", {{"HKCU.reg", "hop.reg"}, {"hop.reg", "real/HKCU-real.reg"}}, true},
        {"a link to a file not made yet", {{"HKCU.reg", "real/HKCU-real.reg"}}, false},
    };
    for (const TCase& C : Cases) {
        SCOPED_TRACE(C.Why);
        // Clears all that the row before has left, links and companions included. The folder
        // itself goes too, and the next line makes it again together with its subfolder.
        std::filesystem::remove_all(Temp.Path());
        std::filesystem::create_directories(Temp / "real");
        const std::string Target = Temp / "real/HKCU-real.reg";
        if (C.TargetExists)
            Put(Target, Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"0\"\r\n\r\n"));
        // The links hold relative paths, which are resolved from the folder the link is in; the
        // row with two links thus leads from HKCU.reg over hop.reg to the real file.
        for (const auto& [Name, Holds] : C.Links)
            std::filesystem::create_symlink(Holds, Temp / Name);

        TRegistry Reg;
        // In the last row the link points to a file that does not exist. Creating the key must
        // work as for a missing file, and the file must appear at the target, not in place of the
        // link.
        ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roCreate));
        for (int I = 1; I <= 3; ++I) // three writes: the kept file is written over from the third on
            Reg.WriteString("v" + std::to_string(I), std::to_string(I));
        // A rename onto the link's own name would replace the link by a plain file. Each link must
        // still be one and must hold the same text as before.
        for (const auto& [Name, Holds] : C.Links) {
            ASSERT_TRUE(std::filesystem::is_symlink(Temp / Name)) << Name;
            EXPECT_EQ(std::filesystem::read_symlink(Temp / Name).string(), Holds);
        }
        // Reads the target by its own path, so the result cannot come from a plain file that took
        // the place of the link.
        TRegFile Disk = TRegFile::Parse(Slurp(Target), Target);
        ASSERT_NE(Disk.FindKey("HKEY_CURRENT_USER\\A"), nullptr);
        EXPECT_NE(Disk.FindKey("HKEY_CURRENT_USER\\A")->FindValue("v3"), nullptr);
        // The written file's companions sit beside it, none beside the link.
        std::vector<std::string> Beside;
        for (const auto& Entry : std::filesystem::directory_iterator(Temp / "real"))
            Beside.push_back(Entry.path().filename().string());
        std::sort(Beside.begin(), Beside.end());
        EXPECT_EQ(Beside,
                  (std::vector<std::string>{"HKCU-real.reg", "HKCU-real.reg.lock", "HKCU-real.reg.tmp"}));
        // The outer folder may hold the links and the subfolder and nothing else: two entries with
        // one link, three with two.
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Temp.Path()), {}),
                  static_cast<std::ptrdiff_t>(C.Links.size() + 1));

        // A writer killed half-way through a later write leaves the target as it was.
        std::string Before = Slurp(Target);
        KillAt = TRegWriteStage::rwTempPartlyWritten;
        int Status = InChild([&] {
            SetRegistryWriteHook(KillHook);
            TRegistry Writer;
            Writer.OpenKey("A", TRegOpen::roExisting);
            // A large value makes the unfinished temporary file differ widely from the old one, so
            // a target touched too early would be noticed at once.
            Writer.WriteString("v4", std::string(100000, 'x'));
            return 0;
        });
        ASSERT_TRUE(WIFSIGNALED(Status) && WTERMSIG(Status) == SIGKILL);
        EXPECT_EQ(Slurp(Target), Before);
        EXPECT_TRUE(std::filesystem::is_symlink(File()));
    }
}

TEST(RegistryCase, ComparisonAndFoldingAgree) {
    struct TCase {
        std::string A, B;
        bool Same;
    } Cases[] = {
        {"Software", "SOFTWARE", true},
        {"Software", "Softwar", false},
        {"Ключ", "кЛЮЧ", true},
        {"ÿ", "Ÿ", true},            // Latin-1 to Latin Extended-A
        {"ǅ", "ǆ", true},            // title case and lower case share their capital
        {"ß", "SS", false},          // two characters are not one
        {"\xE9", "\xC3\xA9", false}, // a malformed byte is not the character of its value
        {"\xE9", "\xC3\x89", false},
        {"a\xE9", "A\xE9", true},
        {"\xF0\x90\x90\xA8", "\xF0\x90\x90\x80", false},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(SameRegistryName(C.A, C.B), C.Same) << C.A << " / " << C.B;
        // Two names must fold to the same text exactly when the comparison calls them equal. If
        // the two disagreed, a lookup by folded name and a direct comparison could give different
        // answers for one key. A malformed byte stands for itself in both, so E9 alone is not é.
        EXPECT_EQ(FoldRegistryName(C.A) == FoldRegistryName(C.B), C.Same) << C.A << " / " << C.B;
    }
}

TEST_F(RegistryTest, ATemporaryFileLeftAsALinkIsReplacedNotWrittenThrough) {
    // What the first write beside a linked registry file used to leave: its kept file a link.
    Put(File(), Utf16(Header5 + "[HKEY_CURRENT_USER\\A]\r\n\"v\"=\"0\"\r\n\r\n"));
    Put(Temp / "other.reg", "someone else's file");
    // The link leads to a file next to it that has nothing to do with the registry. Opening the
    // temporary name for writing in the ordinary way would follow the link and overwrite that
    // file.
    std::filesystem::create_symlink("other.reg", File() + ".tmp");
    TRegistry Reg;
    ASSERT_TRUE(Reg.OpenKey("A", TRegOpen::roExisting));
    Reg.WriteString("v", "1");
    // The second write is needed as well: it reuses the temporary file the first has left, and
    // that must by now be a plain file.
    Reg.WriteString("v", "2");
    EXPECT_EQ(Slurp(Temp / "other.reg"), "someone else's file");
    // A rename moves the link itself, not what it points to. Had the leftover been used as it was,
    // the registry file would now be a link to the other file.
    EXPECT_FALSE(std::filesystem::is_symlink(File()));
    EXPECT_FALSE(std::filesystem::is_symlink(File() + ".tmp"));
    EXPECT_EQ(Reg.ReadString("v"), "2");
}
