#pragma once

#include <string>

class TDelphiCompiler;
class TInstallReport;
class TStringList;

// Removes for one IDE what an install of any catalogue package produced or registered, whatever was
// ticked: the compiled packages and their symbol files, the compiled units of the library, the
// generated project files, the two search-path entries, the known-packages values and the palette
// pages named after the catalogue titles. One log line per removed item; nothing is asked.
//
// SelectedPackageList is cleared and filled with OriginalPackageList (N names). The bar's maximum
// becomes 14 x N + D + 2, D being the number of compiled units found; the bar ends full.
//
// A file that cannot be deleted and a key that cannot be opened are passed over in silence, and a
// "Search Path" that is not a string is left alone; one that is keeps its type. The registry's changes
// are made all or nothing through the registry journal (RegistryJournal.h), also when the process
// dies meanwhile: a refused write raises ERegistryException with the registry as it was, and a
// damaged registry file's ERegistryFileError leaves before anything in the registry changes. An IDE version
// without a known settings key raises std::invalid_argument before anything is removed.
void UninstallPackages(const TDelphiCompiler& Ide, const std::string& ExeDir,
                       const TStringList& OriginalPackageList, const TStringList& CatalogueLines,
                       TStringList& SelectedPackageList, TInstallReport& Report);
