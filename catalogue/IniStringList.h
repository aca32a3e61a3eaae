#pragma once

#include "catalogue/StringList.h"

#include <iosfwd>
#include <string>

// A deliberately small INI reader. It turns lines into entries "section,key,value" and answers two
// questions: which sections exist, and what value a key of a section has. It trims nothing, folds no
// case, knows no quoting and never writes; the catalogue and the uninstall rely on exactly that.
//
// Line rules: empty lines and lines whose first character is ';' are skipped; a line whose first
// character is '[' names the current section (first and last character dropped, whatever the last
// one is); any other line with an '=' is a key line split at its first '='; everything else is ignored.
// When a section and key occur more than once, the first occurrence is the one that lookups see.
class TIniStringList {
public:
    // What the lookup returns for a missing key; a stored value equal to it reads as missing too.
    static constexpr const char* NotFoundMarker =
        "IniStringList: No Entry (3946DFGHI378834SUPRA872385128INI7659283476)";

    // A non-empty file name loads that file at once (see LoadFromFile).
    explicit TIniStringList(const std::string& fileName = std::string());
    ~TIniStringList();
    TIniStringList(const TIniStringList&) = delete;
    TIniStringList& operator=(const TIniStringList&) = delete;

    // Replace everything with the lines read from the stream's current position to its end.
    void LoadFromStream(std::istream& stream);
    // Replace everything with the file's lines (read by the platform's text-file rules). A file that
    // cannot be opened raises EFOpenError naming it; the reader is left empty.
    void LoadFromFile(const std::string& fileName);
    void Clear();

    // Appends the section names, one per run of key lines, in text order; the destination is not
    // cleared first.
    void ReadSections(TStringList& destination) const;
    // The value of key in section, or defaultValue when there is none. A key present with an empty
    // value gives the empty text.
    std::string ReadString(const std::string& section, const std::string& key,
                           const std::string& defaultValue) const;

    // The value after "prefix,", where prefix is section + "," + key, or NotFoundMarker.
    std::string FindValue(const std::string& prefix) const;
    const TStringList& Entries() const { return FEntries; }

private:
    void Parse();

    TStringList FEntries;
    TStringList FRawLines;
};
