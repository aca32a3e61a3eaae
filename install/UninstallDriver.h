#pragma once

#include <string>

class IRunReporter;
class TDelphiCompiler;
class TRunResult;
class TStringList;
struct TRunRequest;

// Removes for one IDE what an install of any catalogue package produced or registered, whatever was
// ticked: the compiled packages and their symbol files, the compiled units of the library, the
// generated project files, the two search-path entries, the known-packages values and the palette
// pages named after the catalogue titles. One log line per removed item; nothing is asked.
//
// SelectedPackageList is cleared and filled with OriginalPackageList (N names). The bar's maximum
// becomes 14 x N + D + 2, D being the number of compiled units found; the bar ends full.
//
// Only the distribution's own folders and the IDE's package output folder are cleaned: a linked folder
// on the way to Libs\<folder> or Packages\<folder> is not entered, and a file that is a link is left
// alone; each is logged. A file that cannot be deleted is logged in red with the system's reason and
// counted; the count of files left is logged last and returned (0 when everything went).
//
// From XE2 on, where the 64-bit platform is installed or left its Library\Win64 key or the Win64 unit
// folder, the uninstall also removes what an install for it made (Win64Registration.h): after the
// three groups of files, the Win64 packages, symbol files and units (and their emptied folder), and
// in the same registry step the Library\Win64 search path entries and the Known Packages x64 and
// Disabled Packages x64 values; the bar's maximum grows by 5 x N + D64 (D64 Win64 units).
//
// A key that cannot be opened is passed over in silence, and a "Search Path" that is not a string is
// left alone; one that is keeps its type. The files and the registration go all or nothing together
// (TRunJournal): the registry's changes are made first, all or nothing, and the files deleted only
// once they are on disk, so that no registered package is ever missing; a refused write raises
// ERegistryException with the files and the registry as they were, a damaged registry file's
// ERegistryFileError leaves the same way before anything changes, and a process killed meanwhile is
// undone (before the registry step is on disk) or finished (after it) by the next start. An IDE version
// without a known settings key raises std::invalid_argument before anything is removed.
int UninstallPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                      const TStringList& OriginalPackageList, const TStringList& CatalogueLines,
                      TStringList& SelectedPackageList, IRunReporter& Report);

// "N files could not be deleted: the uninstall is incomplete".
std::string FilesLeftText(int FilesLeft);

// The uninstall of every catalogue package from the request's IDE; a file that could not be deleted
// fails the run, which Result tells. Platform errors leave at once for RunOperation (RunEngine.h).
void RunUninstall(const TRunRequest& Request, IRunReporter& Reporter, TRunResult& Result);
