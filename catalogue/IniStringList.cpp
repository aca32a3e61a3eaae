/*
 * Reads INI text into a flat list of "section,key,value" entries and answers lookups by searching
 * that list. Both loaders clear the reader, fill the raw lines and then call Parse, which builds
 * the entries and drops the raw lines. ReadString and ReadSections work on the entries alone, so a
 * section header with no key line under it leaves no trace.
 */
#include "catalogue/IniStringList.h"

#include "platform/os/Files.h"

TIniStringList::TIniStringList(const std::string& fileName) {
    if (!fileName.empty())
        LoadFromFile(fileName);
}

TIniStringList::~TIniStringList() {
    Clear();
}

void TIniStringList::Clear() {
    FEntries.Clear();
    FRawLines.Clear();
}

void TIniStringList::LoadFromStream(std::istream& stream) {
    Clear();
    FRawLines.LoadFromStream(stream);
    Parse();
}

void TIniStringList::LoadFromFile(const std::string& fileName) {
    // Clearing before the read means that a read that throws leaves no entries of the earlier text
    // behind.
    Clear();
    for (const std::string& line : ReadTextLines(fileName))
        FRawLines.Add(line);
    Parse();
}

void TIniStringList::Parse() {
    // Key lines ahead of the first header are filed under the empty section name.
    std::string section;
    for (const std::string& line : FRawLines.Lines()) {
        if (line.empty() || line[0] == ';')
            continue;
        if (line[0] == '[') {
            // The last character goes whatever it is; "[" alone names the empty section.
            section = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string();
            continue;
        }
        const size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        // Only the first '=' splits, so "title=a=b" under [X] becomes "X,title,a=b"; commas in the
        // value do no harm because lookups match from the front.
        FEntries.Add(section + "," + line.substr(0, equals) + "," + line.substr(equals + 1));
    }
    FRawLines.Clear();
}

std::string TIniStringList::FindValue(const std::string& prefix) const {
    // The search runs in text order and stops at the first match, which is why the first of
    // several equal keys wins.
    for (const std::string& entry : FEntries.Lines()) {
        // The comma after the prefix keeps the key "tit" from matching an entry of "title".
        if (entry.size() > prefix.size() && entry[prefix.size()] == ',' &&
            entry.compare(0, prefix.size(), prefix) == 0)
            return entry.substr(prefix.size() + 1);
    }
    return NotFoundMarker;
}

std::string TIniStringList::ReadString(const std::string& section, const std::string& key,
                                       const std::string& defaultValue) const {
    std::string value = FindValue(section + "," + key);
    if (value == NotFoundMarker)
        return defaultValue;
    return value;
}

void TIniStringList::ReadSections(TStringList& destination) const {
    // Only neighbouring entries are compared, so key lines in the order A, B, A give the three
    // names A, B, A.
    std::string previous;
    for (const std::string& entry : FEntries.Lines()) {
        std::string section = entry.substr(0, entry.find(','));
        if (section != previous) {
            destination.Add(section);
            previous = std::move(section);
        }
    }
}
