#include "platform/os/OsError.h"
#include "platform/os/Process.h"
#include "platform/os/Registry.h"

#include "WinTestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <random>

namespace {

// A key of its own under HKEY_CURRENT_USER for each test, removed with everything below it at the end.
class Win32Registry : public ::testing::Test {
protected:
    Win32Registry() : FKey("Software\\ORVL Tests\\" + std::to_string(std::random_device()())) {}
    ~Win32Registry() override { RegDeleteKeyA(HKEY_CURRENT_USER, FKey.c_str()); }

    // What the system's own registry tool says: `reg query` of one value, its output as text.
    static std::string RegTool(const std::string& Arguments) { return RunCommand("reg " + Arguments); }
    std::string RegQuery(const std::string& SubKey, const std::string& Value) const {
        return RegTool("query " + QuoteArgument("HKCU\\" + FKey + SubKey) + " /v " + QuoteArgument(Value));
    }

    const std::string FKey;
};

} // namespace

TEST_F(Win32Registry, ValuesWrittenThroughTheApiAreWhatTheSystemsToolReads) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FKey + "\\Library", TRegOpen::roCreate));
    Registry.WriteString("Search Path", "$(DELPHI)\\Lib;C:\\Orvalis VCL\\Libs\\D7");
    Registry.WriteExpandString("Browsing Path", "%ORVL%\\Source");
    Registry.WriteInteger("Count", 0x12345678);
    Registry.WriteMultiString("List", {"one", "two"});
    Registry.WriteBinaryData("Blob", std::string("\x01\x00\xFF", 3));

    struct TCase {
        const char* Value;
        const char* Line; // the value's line of `reg query`, blanks squeezed
    } Cases[] = {
        {"Search Path", "Search Path REG_SZ $(DELPHI)\\Lib;C:\\Orvalis VCL\\Libs\\D7"},
        {"Browsing Path", "Browsing Path REG_EXPAND_SZ %ORVL%\\Source"},
        {"Count", "Count REG_DWORD 0x12345678"},
        {"List", "List REG_MULTI_SZ one\\0two"},
        {"Blob", "Blob REG_BINARY 0100FF"},
    };
    for (const TCase& C : Cases) {
        std::string Output = RegQuery("\\Library", C.Value);
        std::string Squeezed;
        for (char Ch : Output)
            if (!(Ch == ' ' && !Squeezed.empty() && Squeezed.back() == ' ') && Ch != '\r')
                Squeezed += Ch;
        EXPECT_NE(Squeezed.find(std::string(" ") + C.Line + "\n"), std::string::npos) << Output;
    }

    // And back through the class, as the installer reads them.
    EXPECT_EQ(Registry.ReadString("Search Path"), "$(DELPHI)\\Lib;C:\\Orvalis VCL\\Libs\\D7");
    EXPECT_EQ(Registry.ReadString("Browsing Path"), "%ORVL%\\Source"); // not expanded
    EXPECT_EQ(Registry.ReadInteger("Count"), 0x12345678);
    EXPECT_EQ(Registry.ReadMultiString("List"), (std::vector<std::string>{"one", "two"}));
    EXPECT_EQ(Registry.ReadBinaryData("Blob"), std::string("\x01\x00\xFF", 3));
    EXPECT_EQ(Registry.GetDataType("Browsing Path"), TRegDataType::rdExpandString);
}

TEST_F(Win32Registry, ValuesTheIdeLeftAreReadAsTheInstallerExpects) {
    // Written by the system's tool, as the IDE's own set-up would have left them.
    RegTool("add " + QuoteArgument("HKCU\\" + FKey + "\\Known Packages") +
            " /v \"$(BDS)\\Bin\\dclstd100.bpl\" /t REG_SZ /d \"Borland Standard Components\" /f");
    RegTool("add " + QuoteArgument("HKCU\\" + FKey + "\\Known Packages") + " /v Other /t REG_SZ /d x /f");

    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKeyReadOnly(FKey + "\\Known Packages"));
    EXPECT_EQ(Registry.ReadString("$(BDS)\\Bin\\dclstd100.bpl"), "Borland Standard Components");
    std::vector<std::string> Names = Registry.GetValueNames();
    std::sort(Names.begin(), Names.end());
    EXPECT_EQ(Names, (std::vector<std::string>{"$(BDS)\\Bin\\dclstd100.bpl", "Other"}));
    EXPECT_EQ(Registry.ReadString("missing"), ""); // a missing value reads as the empty text
    EXPECT_THROW(Registry.WriteString("Other", "y"), ERegistryException); // opened for reading only

    ASSERT_TRUE(Registry.OpenKeyReadOnly("\\" + FKey));
    EXPECT_EQ(Registry.GetKeyNames(), (std::vector<std::string>{"Known Packages"}));
}

// Text is UTF-8 inside and the ANSI code page in the A-calls: characters of the code page go through
// both ways; one it cannot hold is refused, and the value keeps what it had, never a '?' in its place.
TEST_F(Win32Registry, TextCrossesTheAnsiCodePageOrIsRefused) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FKey, TRegOpen::roCreate));
    const std::string Western = "Biblioth\xC3\xA8que Orvalis \xE2\x80\x94 \xC3\xA9"
                                "dition"; // è, —, é
    Registry.WriteString("Description", Western);
    EXPECT_EQ(Registry.ReadString("Description"), Western);
    EXPECT_EQ(Registry.GetDataSize("Description"), static_cast<int>(Western.size() + 1)); // UTF-8 bytes

    const std::string Greek = "\xCE\xA9mega"; // Ω has no Windows-1252 form
    try {
        Registry.WriteString("Description", Greek);
        FAIL() << "a character outside the code page was written";
    } catch (const ERegistryException& Error) {
        EXPECT_NE(std::string(Error.what()).find("code page"), std::string::npos) << Error.what();
    }
    EXPECT_EQ(Registry.ReadString("Description"), Western);
    EXPECT_FALSE(Registry.KeyExists(Greek)); // such a name cannot be in the A-calls' view
}

TEST_F(Win32Registry, RawCallsKeepTheirWin32Codes) {
    HKEY Key = nullptr;
    DWORD Disposition = 0;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, FKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                              KEY_ALL_ACCESS, nullptr, &Key, &Disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(Disposition, REG_CREATED_NEW_KEY);
    const char Text[] = "C:\\Program Files\\Borland\\Delphi7";
    EXPECT_EQ(RegSetValueExA(Key, "RootDir", 0, REG_SZ, reinterpret_cast<const BYTE*>(Text), sizeof Text - 1),
              ERROR_SUCCESS); // the terminating zero is supplied

    DWORD Type = 0, Size = 0;
    EXPECT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, &Type, nullptr, &Size), ERROR_SUCCESS);
    EXPECT_EQ(Type, REG_SZ);
    EXPECT_EQ(Size, sizeof Text);
    char Small[4];
    DWORD SmallSize = sizeof Small;
    EXPECT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, nullptr, reinterpret_cast<BYTE*>(Small), &SmallSize),
              ERROR_MORE_DATA);
    EXPECT_EQ(SmallSize, sizeof Text);
    EXPECT_EQ(RegQueryValueExA(Key, "missing", nullptr, nullptr, nullptr, &Size), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueA(Key, "missing"), ERROR_FILE_NOT_FOUND);

    HKEY Sub = nullptr;
    EXPECT_EQ(RegOpenKeyExA(Key, "no\\such\\key", 0, KEY_READ, &Sub), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegOpenKeyExA(Key, "a\\\\b", 0, KEY_READ, &Sub), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(RegCloseKey(Key), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(Key), ERROR_INVALID_HANDLE); // a closed handle is refused, not passed on
    EXPECT_EQ(RegQueryValueExA(Key, "RootDir", nullptr, nullptr, nullptr, &Size), ERROR_INVALID_HANDLE);
}

TEST_F(Win32Registry, DeletingAKeyTakesEverythingBelowIt) {
    TRegistry Registry;
    ASSERT_TRUE(Registry.OpenKey(FKey + "\\Palette\\Deep\\Deeper", TRegOpen::roCreate));
    Registry.WriteString("x", "y");
    Registry.CloseKey();
    EXPECT_TRUE(Registry.DeleteKey(FKey + "\\Palette"));
    EXPECT_FALSE(Registry.KeyExists(FKey + "\\Palette"));
    EXPECT_TRUE(Registry.KeyExists(FKey));
    EXPECT_FALSE(Registry.DeleteKey(FKey + "\\Palette"));
    EXPECT_EQ(RegQuery("\\Palette\\Deep\\Deeper", "x").find("REG_SZ"), std::string::npos)
        << "the system's tool still sees the value";
}
