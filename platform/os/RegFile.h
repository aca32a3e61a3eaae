#pragma once

#include "platform/os/Registry.h"

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

// The contents of a ".reg" file: keys in file order with their values, and how the file is written.
// Parsing applies the file's own deletions ("[-KEY]", "name"=-) in order, so the result is the state
// the file describes. Entries that are not changed keep their original text when the file is written
// again; changed and new ones are written as the registry editor exports them.

enum class TRegFileFormat { rfVersion5, rfRegedit4 };
enum class TRegFileEncoding { reUtf16Le, reUtf8, reAnsi };

struct TRegFileValue {
    std::string Name; // "" is the key's default value ("@")
    DWORD Type = REG_SZ;
    std::string Data;     // as RegQueryValueExA gives it: string types in UTF-8 with terminating zeros
    std::string Comments; // comment lines just before the entry, each ended by '\n'
    std::string Source;   // the entry's own lines as read, joined by '\n'; empty once changed
};

struct TRegFileKey {
    std::string Path;     // full path as written, root included ("HKEY_CURRENT_USER\Software")
    std::string Folded;   // Path folded for comparisons without regard to case; set by TRegFile
    std::string Comments; // comment lines before the key's header, each ended by '\n'
    std::vector<TRegFileValue> Values;

    TRegFileValue* FindValue(std::string_view Name);
};

class TRegFile {
public:
    // An empty registry in the form of a new file: version 5.00, UTF-16LE with byte-order mark, CRLF.
    TRegFile();
    TRegFile(TRegFile&&) = default;
    TRegFile& operator=(TRegFile&&) = default;

    // Raises ERegistryFileError naming FileName and the line when Bytes are not a registry file.
    static TRegFile Parse(std::string_view Bytes, const std::string& FileName);
    // Parse, emptying Bytes (and giving its memory back) as soon as its text is decoded, so that a large
    // file is not held twice while its keys are built.
    static TRegFile ParseReleasing(std::string& Bytes, const std::string& FileName);

    // The file's bytes in its own format, encoding and line ends. Raises ERegistryException when a
    // changed value cannot be written in the file's encoding (a character outside Windows-1252 in
    // a REGEDIT4 file kept in that code page).
    std::string Serialize() const;

    TRegFileFormat Format() const { return FFormat; }
    TRegFileEncoding Encoding() const { return FEncoding; }
    bool Crlf() const { return FCrlf; }

    // Keys are named by their full path; comparison ignores letter case.
    TRegFileKey* FindKey(std::string_view Path);
    // True for a key written in the file and for every ancestor of one.
    bool KeyExists(std::string_view Path) const;
    // The key, written into the file when it was not (its ancestors stay implied by it).
    TRegFileKey& CreateKey(std::string_view Path, bool& Created);
    // Removes the key and everything below it; false when nothing was there.
    bool DeleteKey(std::string_view Path);
    // Names of the direct sub-keys, in file order, each once.
    std::vector<std::string> SubKeyNames(std::string_view Path) const;
    std::size_t KeyCount() const { return FKeys.size(); }
    // Keys in file order, Index from 0 to KeyCount() - 1.
    TRegFileKey& KeyAt(std::size_t Index) { return *FKeys[Index]; }

    // Sets a value (replacing one of the same name in place); checks that the file's encoding can
    // carry it and raises ERegistryException when it cannot.
    void SetValue(TRegFileKey& Key, std::string_view Name, DWORD Type, std::string Data);
    bool DeleteValue(TRegFileKey& Key, std::string_view Name);

private:
    static TRegFile ParseBytes(std::string_view Bytes, std::string* Owner, const std::string& FileName);
    TRegFileKey& CreateKeyAt(std::string_view Path, bool& Created, bool Append);
    void AddPrefixes(std::string_view Folded);
    void RebuildIndex();
    void AppendValueText(std::string& Out, const TRegFileValue& Value) const;

    TRegFileFormat FFormat = TRegFileFormat::rfVersion5;
    TRegFileEncoding FEncoding = TRegFileEncoding::reUtf16Le;
    bool FByteOrderMark = true;
    bool FCrlf = true;
    std::string FTrailingComments;
    std::vector<std::unique_ptr<TRegFileKey>> FKeys;
    std::unordered_map<std::string, TRegFileKey*> FIndex;
    std::unordered_set<std::string> FPrefixes;
};
