#pragma once

#include "platform/os/BulkMemory.h"
#include "platform/os/Registry.h"

#include <memory>
#include <memory_resource>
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

// Keys and values live in their file's memory (TBulkMemory): the containers take it from the file.
using TRegAllocator = std::pmr::polymorphic_allocator<char>;

struct TRegFileValue {
    using allocator_type = TRegAllocator;

    explicit TRegFileValue(const allocator_type& Allocator = {})
        : Name(Allocator), Data(Allocator), Comments(Allocator) {}
    TRegFileValue(const TRegFileValue& Other, const allocator_type& Allocator)
        : Name(Other.Name, Allocator), Type(Other.Type), Data(Other.Data, Allocator),
          Comments(Other.Comments, Allocator), Source(Other.Source) {}
    TRegFileValue(TRegFileValue&& Other, const allocator_type& Allocator)
        : Name(std::move(Other.Name), Allocator), Type(Other.Type), Data(std::move(Other.Data), Allocator),
          Comments(std::move(Other.Comments), Allocator), Source(Other.Source) {}
    TRegFileValue(TRegFileValue&&) noexcept = default;
    TRegFileValue& operator=(TRegFileValue&&) = default;
    TRegFileValue& operator=(const TRegFileValue&) = default;

    std::pmr::string Name; // "" is the key's default value ("@")
    DWORD Type = REG_SZ;
    std::pmr::string Data;     // as RegQueryValueExA gives it: string types in UTF-8 with terminating zeros
    std::pmr::string Comments; // comment lines just before the entry, each ended by '\n'
    // The entry's own lines as read, with their line ends, in the text the file keeps; empty once changed.
    std::string_view Source;
};

struct TRegFileKey {
    explicit TRegFileKey(const TRegAllocator& Allocator)
        : Path(Allocator), Folded(Allocator), Comments(Allocator), Values(Allocator) {}

    std::pmr::string Path;     // full path as written, root included ("HKEY_CURRENT_USER\Software")
    std::pmr::string Folded;   // Path folded for comparisons without regard to case; set by TRegFile
    std::pmr::string Comments; // comment lines before the key's header, each ended by '\n'
    std::pmr::vector<TRegFileValue> Values;

    TRegFileValue* FindValue(std::string_view Name);
};

class TRegFile {
public:
    // An empty registry in the form of a new file: version 5.00, UTF-16LE with byte-order mark, CRLF.
    TRegFile();
    ~TRegFile();
    // A moved-from file is empty and usable again.
    TRegFile(TRegFile&& Other) noexcept;
    TRegFile& operator=(TRegFile&& Other) noexcept;

    // Raises ERegistryFileError naming FileName and the line when Bytes are not a registry file.
    static TRegFile Parse(std::string_view Bytes, const std::string& FileName);
    // Parse, emptying Bytes (and giving its memory back) as soon as its text is decoded, so that a large
    // file is not held twice while its keys are built.
    static TRegFile ParseReleasing(TByteBuffer& Bytes, const std::string& FileName);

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
    friend class TRegFileReader;
    static TRegFile ParseBytes(std::string_view Bytes, TByteBuffer* Owner, const std::string& FileName);
    TRegFileKey& CreateKeyAt(std::string_view Path, bool& Created, bool Append);
    bool FoldedKeyExists(std::string_view Folded) const;
    void AddPrefixes(std::string_view Folded);
    void RebuildIndex();
    void AppendValueText(std::string& Out, const TRegFileValue& Value) const;

    // Everything below lives in FMemory, so it comes first (and goes last); a file moves by moving it.
    std::unique_ptr<TBulkMemory> FMemory;
    TRegFileFormat FFormat = TRegFileFormat::rfVersion5;
    TRegFileEncoding FEncoding = TRegFileEncoding::reUtf16Le;
    bool FByteOrderMark = true;
    bool FCrlf = true;
    // The text as read, UTF-8, kept for the values' Source.
    std::string_view FText;
    std::pmr::string FTrailingComments;
    std::vector<std::unique_ptr<TRegFileKey>> FKeys;
    // Both name the keys' own Folded paths (and the paths above them), so they are rebuilt whenever
    // keys go.
    std::pmr::unordered_map<std::string_view, TRegFileKey*> FIndex;
    std::pmr::unordered_set<std::string_view> FPrefixes;
};
