#pragma once

#include <string>

// The 64-bit Windows platform of an installed IDE, beside the 32-bit one the library is built for
// first. From XE2 on the IDE builds 64-bit applications with Bin\dcc64.exe, which its set-up leaves out
// when the user deselects the platform; from 12 Athens on a 64-bit IDE (bin64\bds.exe, named by the
// product key's "App x64") may be installed beside the 32-bit one and loads 64-bit design-time packages.
// Each platform keeps its library settings under the product key's "Library\<platform>".

// The first releases with a 64-bit compiler and with a 64-bit IDE (XE2, 12 Athens).
inline constexpr int FirstWin64Version = 160;
inline constexpr int FirstIde64Version = 290;

// The platforms' names, as the IDE's keys and folders spell them.
inline constexpr const char* Win32PlatformName = "Win32";
inline constexpr const char* Win64PlatformName = "Win64";

struct TWin64Platform {
    // Bin\dcc64.exe exists: the platform is installed. The keys and folders below are worked out for
    // every release from XE2 on, installed or not, so that an uninstall finds what an earlier install
    // of the platform left.
    bool Installed = false;
    std::string CompilerPath; // RootDir + "\Bin\dcc64.exe"
    std::string LibraryKey;   // the product key + "\Library\Win64", relative to HKEY_CURRENT_USER
    std::string SearchPath;   // its "Search Path", root macro expanded; empty when it has none
    std::string BrowsingPath; // its "Browsing Path", expanded the same way
    // Its "Package DPL Output" and "Package DCP Output" (by default $(BDSCOMMONDIR)\Bpl\Win64 and
    // \Dcp\Win64), expanded as the 32-bit ones, each with a trailing backslash. Never the 32-bit
    // folders: the compiler would pick up a package of the other platform by its name.
    std::string BplOutputDir;
    std::string DcpOutputDir;
    // The 64-bit IDE: "App x64" names a program that exists.
    bool IdeInstalled = false;
    std::string IdeProgram;
};
