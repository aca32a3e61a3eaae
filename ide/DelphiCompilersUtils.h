#pragma once

#include "ide/Win64Platform.h"

#include <memory>
#include <string>
#include <vector>

// One installed Delphi IDE as detection found it under HKEY_CURRENT_USER.
class TDelphiCompiler {
public:
    virtual ~TDelphiCompiler() = default;

    // Stores where the IDE keeps its library settings, then reads the two paths from there.
    void SetLibrary(const std::string& Key, const std::string& SearchName, const std::string& BrowsingName);
    // (Re)reads SearchPath and BrowsingPath with the IDE's root macro expanded; a path that cannot be
    // read keeps what it held.
    void ReadLibraryPaths();
    // "$(DELPHI)" for Delphi 6 and 7, "$(BDS)" for the others.
    std::string RootMacro() const;

    std::string CompilerPath;   // RootDir + "\Bin\DCC32.EXE"
    std::string RootDir;        // without a trailing path delimiter
    std::string Name;           // "Delphi 2007"; also the caption of the IDE's target button
    int Version = 0;            // 60 to 190 (Delphi 6 to XE5), 200 to 290 (XE6 to 12), 370 (13)
    std::string SearchPath;     // library search path, root macro expanded
    std::string BrowsingPath;   // library browsing path, root macro expanded
    std::string LibraryKey;     // relative to HKEY_CURRENT_USER; from XE2 on the Win32 platform's
    std::string SearchPathName; // "Search Path"
    std::string BrowsingPathName;
    // Where the compiled packages and their symbol files go, each with a trailing backslash. Up to
    // Delphi 2007 one folder holds both, so the two are the same text; from Delphi 2009 on they are
    // the library key's "Package DPL Output" and "Package DCP Output" (by default $(BDSCOMMONDIR)\Bpl
    // and \Dcp), with $(BDSCOMMONDIR) and $(BDS) expanded.
    std::string BplOutputDir;
    std::string DcpOutputDir;
    // The folder the IDE calls $(BDSCOMMONDIR), from Delphi 2009 on; empty before, or when unknown.
    std::string CommonDir;
    // The 64-bit platform, from XE2 on (Win64Platform.h); left empty and not installed before.
    TWin64Platform Win64;
};

// The installed IDEs, newest first. Detection runs once, in the constructor; a change in the
// registry later is not seen. The collection owns its records.
class TDelphiCompilers {
public:
    TDelphiCompilers();
    TDelphiCompilers(const TDelphiCompilers&) = delete;
    TDelphiCompilers& operator=(const TDelphiCompilers&) = delete;
    ~TDelphiCompilers();

    int Count() const { return static_cast<int>(FItems.size()); }
    // Throws std::out_of_range for an index outside 0 .. Count - 1.
    TDelphiCompiler* Items(int Index) const;

private:
    void Detect();

    std::vector<std::unique_ptr<TDelphiCompiler>> FItems;
};

// Every occurrence of Macro in Text replaced by Value, letters compared without regard to case;
// replaced text is not searched again.
std::string ReplaceMacro(const std::string& Text, const std::string& Macro, const std::string& Value);
