#pragma once

#include <string>

class TDelphiCompilers;
class TForm;
class TLabel;
class TOrvVISTAProgressBar;
class TRichEdit;
class TStringList;
class TTreeView;
class TWinControl;

// The parts of the main window that the install and the uninstall read and write, handed over in one
// piece so that the window's methods stay one-line calls. Nothing here is owned: every member lives as
// long as the main window.
struct TInstallWindow {
    TForm& MainForm;                        // owns the compile dialog; its caption titles the build
    const std::string& ExeDir;              // the distribution folder, with its trailing backslash
    const TWinControl& TargetBox;           // holds the target radio buttons
    const TDelphiCompilers& Compilers;      // the detected IDEs
    const TTreeView& PackageView;           // the ticked packages
    const TStringList& CatalogueLines;      // the catalogue as INI text
    const TStringList& OriginalPackageList; // the catalogue's section names; entry 0 is OrvCore
    TStringList& SelectedPackageList;       // filled by the run
    TRichEdit& ProcessLog;
    TOrvVISTAProgressBar& InstallProgress;
    TLabel& LblInfo;
    TLabel& MessageLabel; // the end page's message
    std::string& ErrorReason;
    std::string& LastLoggedLine;
};
