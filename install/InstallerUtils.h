#pragma once

#include <string>
#include <vector>

// Small helpers of the install and uninstall drivers. Paths are Windows-style; the file layer resolves
// them.

// True when Text is at least as long as Prefix and begins with it. With IgnoreCase the letters a to z
// compare as their capitals; other characters always compare exactly.
bool StartsWith(const std::string& Text, const std::string& Prefix, bool IgnoreCase);

// The description a package source declares in its "{$DESCRIPTION 'text'}" line. The file is read as
// 8-bit text in the IDE's code page and the text cut out by position: the line without its first 15
// and last 2 of those characters. A missing file, a file without such a line or an empty cut gives the
// default description of the package kind.
std::string ReadPackageDescription(const std::string& FileName, bool Runtime);

// A new GUID in registry form, "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in capitals; empty when the
// system cannot make one.
std::string NewGuidText();

// Appends to Result the name, without extension, of every entry of Folder (files and folders alike,
// "." and ".." excepted) that matches Mask and, when Filter is not empty, whose extension is one of
// Filter's ";"-separated extensions (".dcu;.bpl"), compared without regard to case. With Recursive the
// sub-folders are listed the same way. A folder that does not exist adds nothing.
void FindFiles(const std::string& Folder, std::vector<std::string>& Result, bool Recursive,
               const std::string& Filter, const std::string& Mask);
