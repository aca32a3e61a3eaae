#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// Files and folders with the path rules of the Windows programs this layer serves:
// - a path may use backslashes or slashes as delimiters, mixed;
// - when a name along the path does not exist with its exact letter case, an entry of the same
//   folder whose name differs only in case is taken instead (the first in sorted order when several do);
// - trailing delimiters are allowed on folder paths.
// Every function below that takes a path applies these rules. On Windows the file system itself finds
// names without regard to case, and names are handed to it through the wide-character calls.

// The system's own delimiter, used where the layer adds one.
#ifdef _WIN32
constexpr char PathDelim = '\\';
#else
constexpr char PathDelim = '/';
#endif

inline bool IsPathDelimiter(char C) {
    return C == '/' || C == '\\';
}

// The path as the file system names it: delimiters turned into PathDelim, each missing component replaced
// by its case-insensitive match where one exists. Components that match nothing are kept as given,
// so the result names where a new file would be created.
std::string ResolvePath(const std::string& Path);

// Path with one delimiter at the end (PathDelim added when it ends in neither '/' nor '\').
std::string IncludeTrailingPathDelimiter(const std::string& Path);
// Path without its last character when that is a delimiter ('/' or '\'); "/" itself stays.
std::string ExcludeTrailingPathDelimiter(const std::string& Path);
// Folder part including its trailing delimiter ("a\b\c.txt" gives "a\b\"); empty when there is none.
std::string ExtractFilePath(const std::string& Path);
// Name after the last delimiter.
std::string ExtractFileName(const std::string& Path);
// Extension of the name, with its dot (".dcu"); empty when the name has none.
std::string ExtractFileExt(const std::string& Path);
// Path with its extension replaced by Ext (which carries its dot, or is empty).
std::string ChangeFileExt(const std::string& Path, const std::string& Ext);

// Case-insensitive comparison of names: ASCII and the Latin-1 and Latin Extended-A letters of UTF-8.
bool SameFileName(const std::string& A, const std::string& B);

// True for an existing file that is not a folder (links followed).
bool FileExists(const std::string& Path);
// True for an existing folder (links followed).
bool DirectoryExists(const std::string& Path);
// True when Path itself is a link to elsewhere: a symbolic link, or on Windows any reparse point
// (a symbolic link or a junction). False for a path that does not exist.
bool IsLink(const std::string& Path);

// Deletes a file (not a folder). Returns false when it could not be deleted; errno tells why.
bool DeleteFile(const std::string& Path);
// Renames a file (or a link itself, never what it points to) to To, which must not exist; false
// when it could not be renamed or To exists, errno telling why. Within one folder tree the rename
// takes no copy and no space.
bool RenameFileNoReplace(const std::string& From, const std::string& To);
// Creates one folder; false when it exists already or cannot be made.
bool CreateDir(const std::string& Path);
// Creates the folder and every missing parent; true when the folder exists afterwards.
bool ForceDirectories(const std::string& Path);
// Removes an empty folder; false when it could not be removed.
bool RemoveDir(const std::string& Path);

// One entry of a folder listing.
struct TFileEntry {
    std::string Name;       // name as stored, without folder
    bool IsFolder = false;  // a folder, or a link to one
    bool IsLink = false;    // a link to elsewhere (IsLink of the entry's path)
    bool IsHidden = false;  // the name begins with a dot (on Windows also: marked hidden)
    std::uint64_t Size = 0; // bytes, 0 for folders
};

// Windows wildcard match without regard to case: '*' any run of characters, '?' one character;
// "*.*" and "*" match every name, also names without a dot.
bool MatchesMask(const std::string& Name, const std::string& Mask);

// Entries of Folder whose names match Mask, of every kind (files, folders, hidden entries), without
// "." and "..", sorted by name without regard to case. A folder that does not exist or cannot be
// read gives no entries.
std::vector<TFileEntry> ListFolder(const std::string& Folder, const std::string& Mask);

// Writes Bytes as the whole new content of Path: into a new file beside it, flushed to the disk, then
// renamed over Path in one step. So a reader sees the old file or the new one, never a part; a link
// at Path is replaced by the file, never written through; and when the write fails (a full disk, a
// size limit) the new file goes and Path keeps what it held. A Path that is a folder, or a read-only
// file, is refused as a write in place would be. Raises EFCreateError naming the file and the reason.
// This is the durable write of DurableFile.h, with these refusals.
void WriteFileWhole(const std::string& Path, const std::string& Bytes);

// Writes Lines as a whole text file (WriteFileWhole), each line followed by carriage return and line
// feed (the last one too), replacing any file of that name. Text is written as it is held (UTF-8).
// Raises EFCreateError naming the file and the reason when it cannot be created or written.
void WriteTextFile(const std::string& Path, const std::vector<std::string>& Lines);

// Reads a text file as lines ended by CR, LF or CR LF; a last line without an end counts, a final
// line end adds no empty line. A UTF-8 byte-order mark is dropped; a file that is not valid UTF-8 is
// read as Windows-1252 and converted. Raises EFOpenError naming the file and the reason when it
// cannot be opened or read.
std::vector<std::string> ReadTextLines(const std::string& Path);

// Splits text into lines by the same rules as ReadTextLines.
std::vector<std::string> SplitLines(const std::string& Text);

// Reads a whole file as bytes; raises EFOpenError naming the file and the reason.
std::string ReadFileBytes(const std::string& Path);

// Reads a file from its start in pieces of at most 64 KB, for a reader that may stop early and must
// not hold the whole file: Visit gets each piece in turn and returns false to stop. Raises EFOpenError
// naming the file and the reason.
void ReadFilePieces(const std::string& Path, const std::function<bool(std::string_view Piece)>& Visit);
