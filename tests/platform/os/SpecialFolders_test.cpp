#include "platform/os/SpecialFolders.h"

#include "TempFolder.h"

#include <fstream>
#include <gtest/gtest.h>

TEST(SpecialFolders, PersonalFolderFollowsTheUserDirsFileElseDocuments) {
    TTempFolder Temp;
    TScopedEnv Home("HOME", Temp.Path().c_str());
    TScopedEnv Config("XDG_CONFIG_HOME", (Temp / "conf").c_str());
    std::filesystem::create_directories(Temp / "conf");
    struct TCase {
        const char* Why;
        const char* File; // null: no user-dirs.dirs at all
        std::string Expected;
    } Cases[] = {
        {"no file", nullptr, Temp / "Documents"},
        {"relative to $HOME", "XDG_DOCUMENTS_DIR=\"$HOME/Mes documents\"\n", Temp / "Mes documents"},
        {"absolute, trailing slash dropped", "# c\nXDG_DOCUMENTS_DIR=\"/data/docs/\"\n", "/data/docs"},
        {"escaped quote", "XDG_DOCUMENTS_DIR=\"$HOME/a\\\"b\"\n", Temp / "a\"b"},
        {"last line wins", "XDG_DOCUMENTS_DIR=\"/one\"\nXDG_DOCUMENTS_DIR=\"/two\"\n", "/two"},
        {"relative path is not allowed", "XDG_DOCUMENTS_DIR=\"docs\"\n", Temp / "Documents"},
        {"other folders only", "XDG_DESKTOP_DIR=\"$HOME/Bureau\"\n", Temp / "Documents"},
    };
    for (const TCase& C : Cases) {
        std::filesystem::remove(Temp / "conf/user-dirs.dirs");
        if (C.File)
            std::ofstream(Temp / "conf/user-dirs.dirs") << C.File;
        std::string Path = "unchanged";
        ASSERT_TRUE(GetSpecialFolderPath(CSIDL_PERSONAL, Path)) << C.Why;
        EXPECT_EQ(Path, C.Expected) << C.Why;
    }
    std::string Path = "unchanged";
    EXPECT_FALSE(GetSpecialFolderPath(0x7777, Path));
    EXPECT_EQ(Path, "unchanged");
    ASSERT_TRUE(GetSpecialFolderPath(CSIDL_APPDATA, Path));
    EXPECT_EQ(Path, Temp / "conf");
}

TEST(SpecialFolders, CommonDocumentsFollowTheVariableElseThePublicFolder) {
    const struct {
        const char* Value; // null: the variable is not set
        const char* Expected;
    } Cases[] = {
        {nullptr, "/home/Public/Documents"},
        {"/srv/shared/", "/srv/shared"},
        {"shared", "/home/Public/Documents"}, // a relative path names no folder for every user
        {"", "/home/Public/Documents"},
    };
    for (const auto& C : Cases) {
        TScopedEnv Common("ORVL_COMMON_DOCUMENTS", C.Value);
        std::string Path = "unchanged";
        ASSERT_TRUE(GetSpecialFolderPath(CSIDL_COMMON_DOCUMENTS, Path)) << (C.Value ? C.Value : "unset");
        EXPECT_EQ(Path, C.Expected) << (C.Value ? C.Value : "unset");
    }
}
