/*
 * Text and file helpers for the installer: a prefix test, the description compiled into a package
 * source, a new GUID as text, and a file search by extension. They share no state and can be
 * called in any order. Failures come back as a default text, an empty string or nothing added.
 */
#include "install/InstallerUtils.h"

#include "platform/os/Files.h"
#include "platform/os/Guid.h"
#include "platform/os/TextCodec.h"

namespace {

// Changes a to z only; other bytes, such as those of accented letters, are compared as they are.
char UpperAscii(char C) {
    return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

std::vector<std::string> SplitFilter(const std::string& Filter) {
    std::vector<std::string> Extensions;
    size_t Start = 0;
    // Empty parts are dropped: ".dpk;;.dcu" gives two entries, and "" or ";" gives none, which
    // FindFiles takes as no filter.
    while (Start <= Filter.size()) {
        size_t End = Filter.find(';', Start);
        if (End == std::string::npos)
            End = Filter.size();
        if (End > Start)
            Extensions.push_back(Filter.substr(Start, End - Start));
        Start = End + 1;
    }
    return Extensions;
}

} // namespace

bool StartsWith(const std::string& Text, const std::string& Prefix, bool IgnoreCase) {
    if (Text.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I) {
        char A = Text[I];
        char B = Prefix[I];
        if (IgnoreCase) {
            A = UpperAscii(A);
            B = UpperAscii(B);
        }
        if (A != B)
            return false;
    }
    return true;
}

// The cut expects the directive at the start of the line, one blank, and the text in quotes:
// {$DESCRIPTION 'My Pack'} has 24 characters, so 7 are taken from index 15. A missing file, no
// such line or an empty text gives the default for Runtime.
std::string ReadPackageDescription(const std::string& FileName, bool Runtime) {
    static constexpr std::string_view Marker = "{$DESCRIPTION";
    std::string Result;
    if (FileExists(FileName)) {
        // Read in pieces up to the description line, holding one line at a time: a package source
        // may be large, and the description sits near its top. Lines end at CR, LF or CR LF.
        std::string Line;
        bool Found = false;
        auto LineEnded = [&] {
            Found = Line.find(Marker) != std::string::npos;
            if (!Found)
                Line.clear();
            return Found;
        };
        ReadFilePieces(FileName, [&](std::string_view Piece) {
            while (!Piece.empty()) {
                const std::size_t End = Piece.find_first_of("\r\n");
                Line.append(Piece.substr(0, End));
                // The line goes on in the next piece, so Line keeps what it has.
                if (End == std::string_view::npos)
                    return true;
                if (LineEnded())
                    return false;
                // Drops one break character only; CR LF therefore yields an extra empty line,
                // which is harmless, also when the pair is split between pieces.
                Piece.remove_prefix(End + 1);
            }
            return true;
        });
        if (!Found)
            LineEnded(); // a last line without a line break
        // The IDE's sources are 8-bit text in its code page, and the cut counts those 8-bit characters.
        if (Found && Line.size() > 17)
            Result = AnsiToUtf8(std::string_view(Line).substr(15, Line.size() - 17));
    }
    if (Result.empty())
        Result = Runtime ? "ORVL xxxx Components Runtime Package" : "ORVL xxxx Components";
    return Result;
}

std::string NewGuidText() {
    TGuid Guid;
    if (!CreateGuid(Guid))
        return "";
    return GuidToString(Guid);
}

// Appends to Result without clearing it. Names lose folder and extension, so equal names from
// different folders are listed repeatedly.
void FindFiles(const std::string& Folder, std::vector<std::string>& Result, bool Recursive,
               const std::string& Filter, const std::string& Mask) {
    // An empty folder stays empty, since adding a backslash would turn it into the drive's root.
    const std::string Base = Folder.empty() || IsPathDelimiter(Folder.back()) ? Folder : Folder + "\\";
    const std::vector<std::string> Extensions = SplitFilter(Filter);
    for (const TFileEntry& Entry : ListFolder(Base, Mask)) {
        bool Wanted = Extensions.empty();
        const std::string Extension = ExtractFileExt(Entry.Name);
        for (const std::string& Allowed : Extensions)
            if (!Wanted && !Extension.empty() && SameFileName(Extension, Allowed))
                Wanted = true;
        if (Wanted)
            Result.push_back(ChangeFileExt(Entry.Name, ""));
        if (Recursive && Entry.IsFolder)
            FindFiles(Base + Entry.Name, Result, Recursive, Filter, Mask);
    }
}
