#pragma once

#include "install/PackageNames.h"

#include <string>
#include <vector>

class TDelphiCompiler;
class TDurableBatch;

// The project files written beside each package source before it is built: the option file ".dof"
// (Delphi 6 and 7), the project file ".bdsproj" (later IDEs), the compiler configuration ".cfg" and the
// version script ".RC". The Build functions return the exact lines of a file; the Write functions build
// them for one package and save them in the package folder as 8-bit text in the IDE's code page (a
// character it cannot hold becomes "?"), each line ended by CR LF, replacing any file of the same name.
// A file that cannot be written raises the file layer's error. Given a batch, a Write function stages
// its file there, to be made durable with the others of the batch at its commit.

// True for the IDEs that read ".dof" option files (codes 60 and 70); the others read ".bdsproj".
bool UsesDofFiles(int Version);

std::vector<std::string> BuildDofLines(int Version);
// The output folders keep their trailing backslash here; the switch lines drop it. "-LE" names
// BplOutputDir and "-LN" DcpOutputDir (BplOutputDir too in the first form). The unit output switch is
// "-N" up to XE2 and "-NU" from XE3 on; from XE2 on a last line "-NS" gives VclUnitScopeNames.
std::vector<std::string> BuildCfgLines(int Version, const std::string& ExeDir,
                                       const std::string& BplOutputDir);
std::vector<std::string> BuildCfgLines(int Version, const std::string& ExeDir,
                                       const std::string& BplOutputDir, const std::string& DcpOutputDir);

// The unit scope names a VCL project of XE2 and later gets by default, in the compiler's order.
inline constexpr const char* VclUnitScopeNames =
    "Winapi;System.Win;Data.Win;Datasnap.Win;Web.Win;Soap.Win;Xml.Win;Bde;System;Xml;Data;Datasnap;Web;Soap;"
    "Vcl;Vcl.Imaging;Vcl.Touch;Vcl.Samples;Vcl.Shell";
// Values go in as they are, without XML escaping: the IDE reads the file that way.
std::vector<std::string> BuildBdsprojLines(const std::string& BaseName, const std::string& Guid,
                                           const std::string& Description);
// Year is the end of the copyright span that starts in 2009.
std::vector<std::string> BuildRcLines(const std::string& BaseName, const std::string& Description, int Year);

// The full path of a generated file: package folder + base name + Extension (".cfg", ".RC", ...).
// An unknown version code raises std::invalid_argument (CheckKnownVersion), as do the writers.
std::string ProjectFilePath(const std::string& ExeDir, int Version, const std::string& Package,
                            TPackageKind Kind, const std::string& Extension);

void WriteDofFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                  TPackageKind Kind, TDurableBatch* Batch = nullptr);
void WriteCfgFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                  TPackageKind Kind, TDurableBatch* Batch = nullptr);
// Each call puts a new GUID into the file.
void WriteBdsprojFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                      TPackageKind Kind, TDurableBatch* Batch = nullptr);
// The copyright span ends in the current year of the local date.
void WriteRcFile(const TDelphiCompiler& Ide, const std::string& ExeDir, const std::string& Package,
                 TPackageKind Kind, TDurableBatch* Batch = nullptr);
