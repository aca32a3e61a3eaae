/*
 * Handles path names, wildcard masks, listing order and line splitting. The path helpers work on
 * the text alone, accept slash and backslash alike, and look nothing up on disk. Name comparison,
 * masks and sorting all go through the case folding of TextCodec. ReadTextLines gets its bytes
 * from ReadFileBytes, settles the encoding, and only then passes UTF-8 text to SplitLines.
 */
#include "platform/os/FilesCommon.h"

#include "platform/os/Files.h"
#include "platform/os/TextCodec.h"

#include <algorithm>

std::string IncludeTrailingPathDelimiter(const std::string& Path) {
    if (!Path.empty() && IsPathDelimiter(Path.back()))
        return Path;
    return Path + PathDelim;
}

std::string ExcludeTrailingPathDelimiter(const std::string& Path) {
    // The size test keeps "/" from becoming an empty path. Just one delimiter is taken off, so
    // "a//" gives "a/".
    if (Path.size() > 1 && IsPathDelimiter(Path.back()))
        return Path.substr(0, Path.size() - 1);
    return Path;
}

std::string ExtractFilePath(const std::string& Path) {
    std::size_t Pos = Path.find_last_of("/\\");
    return Pos == std::string::npos ? std::string() : Path.substr(0, Pos + 1);
}

std::string ExtractFileName(const std::string& Path) {
    std::size_t Pos = Path.find_last_of("/\\");
    return Pos == std::string::npos ? Path : Path.substr(Pos + 1);
}

std::string ExtractFileExt(const std::string& Path) {
    std::string Name = ExtractFileName(Path);
    std::size_t Dot = Name.rfind('.');
    // The last dot counts, even at the start of the name: "a.tar.gz" gives ".gz", and ".profile"
    // gives ".profile".
    return Dot == std::string::npos ? std::string() : Name.substr(Dot);
}

std::string ChangeFileExt(const std::string& Path, const std::string& Ext) {
    std::size_t NameStart = Path.find_last_of("/\\");
    NameStart = NameStart == std::string::npos ? 0 : NameStart + 1;
    std::size_t Dot = Path.rfind('.');
    // A dot before the name belongs to a folder: "a.b/c" with ".txt" becomes "a.b/c.txt", not
    // "a.txt".
    if (Dot == std::string::npos || Dot < NameStart)
        return Path + Ext;
    return Path.substr(0, Dot) + Ext;
}

bool SameFileName(const std::string& A, const std::string& B) {
    return SameTextFolded(A, B);
}

namespace {

bool MatchFrom(const std::u32string& Name, std::size_t N, const std::u32string& Mask, std::size_t M) {
    // Iterative wildcard match: remember the last '*' and retry from one character further on.
    std::size_t StarMask = std::u32string::npos, StarName = 0;
    while (N < Name.size()) {
        if (M < Mask.size() && (Mask[M] == U'?' || Mask[M] == Name[N])) {
            ++N, ++M;
        } else if (M < Mask.size() && Mask[M] == U'*') {
            StarMask = M++;
            StarName = N;
        } else if (StarMask != std::u32string::npos) {
            // Lets the last '*' take one more character and tries the rest of the mask again. For
            // "*ab" on "aab", the first try fails at the second "a"; the '*' then takes the first
            // "a", and "ab" matches the rest.
            M = StarMask + 1;
            N = ++StarName;
        } else {
            return false;
        }
    }
    // Stars left over match nothing, so "a*" accepts "a".
    while (M < Mask.size() && Mask[M] == U'*')
        ++M;
    return M == Mask.size();
}

// Whole code points are compared so that '?' stands for one character, not for one byte of a
// longer UTF-8 sequence.
std::u32string FoldedCodePoints(const std::string& Text) {
    std::u32string Result;
    std::size_t Pos = 0;
    while (Pos < Text.size())
        Result += static_cast<char32_t>(FoldCase(NextCodePoint(Text, Pos)));
    return Result;
}

} // namespace

bool MatchesMask(const std::string& Name, const std::string& Mask) {
    if (Mask == "*" || Mask == "*.*" || Mask.empty())
        return true;
    // An empty mask has already returned above, so the folded mask has a last character for the
    // test on back() below.
    std::u32string FoldedMask = FoldedCodePoints(Mask);
    std::u32string FoldedName = FoldedCodePoints(Name);
    if (MatchFrom(FoldedName, 0, FoldedMask, 0))
        return true;
    // As on Windows, a mask ending in a dot also stands for names without an extension ("*." or "a.").
    if (FoldedMask.back() == U'.' && FoldedName.find(U'.') == std::u32string::npos)
        return MatchFrom(FoldedName, 0, FoldedMask.substr(0, FoldedMask.size() - 1), 0);
    return false;
}

void SortByName(std::vector<TFileEntry>& Entries) {
    // Each name is folded once here instead of in every comparison, and the sort moves these pairs
    // rather than the entries.
    std::vector<std::pair<std::string, std::size_t>> Keys;
    Keys.reserve(Entries.size());
    for (std::size_t I = 0; I < Entries.size(); ++I)
        Keys.emplace_back(FoldText(Entries[I].Name), I);
    std::sort(Keys.begin(), Keys.end(), [&](const auto& A, const auto& B) {
        // Names that fold alike are ordered by their own bytes, so "A.txt" comes before "a.txt".
        // This reads Entries during the sort, so the entries may be moved out only after it.
        return A.first != B.first ? A.first < B.first : Entries[A.second].Name < Entries[B.second].Name;
    });
    std::vector<TFileEntry> Sorted;
    Sorted.reserve(Entries.size());
    for (const auto& Key : Keys)
        Sorted.push_back(std::move(Entries[Key.second]));
    Entries = std::move(Sorted);
}

std::string CrlfText(const std::vector<std::string>& Lines) {
    std::string Text;
    std::size_t Total = 0;
    // The 2 is for the carriage return and line feed of each line, so Text is reserved at its
    // final size.
    for (const std::string& Line : Lines)
        Total += Line.size() + 2;
    Text.reserve(Total);
    for (const std::string& Line : Lines) {
        Text += Line;
        Text += "\r\n";
    }
    return Text;
}

std::vector<std::string> SplitLines(const std::string& Text) {
    std::vector<std::string> Lines;
    std::size_t Start = 0, Pos = 0;
    while (Pos < Text.size()) {
        char C = Text[Pos];
        if (C == '\r' || C == '\n') {
            Lines.push_back(Text.substr(Start, Pos - Start));
            // CR LF is passed as one line end, but two equal ends in a row enclose an empty line:
            // "a\r\rb" gives "a", "" and "b".
            Pos += (C == '\r' && Pos + 1 < Text.size() && Text[Pos + 1] == '\n') ? 2 : 1;
            Start = Pos;
        } else {
            ++Pos;
        }
    }
    if (Start < Text.size())
        Lines.push_back(Text.substr(Start));
    return Lines;
}

std::vector<std::string> ReadTextLines(const std::string& Path) {
    // The byte-order marks are tested before the content. When the bytes after FF FE do not
    // convert as UTF-16, the later tests still apply; FF cannot occur in valid UTF-8, so such a
    // file ends up read as Windows-1252. The branch with the empty statement needs no body because
    // its condition has already filled Text.
    std::string Bytes = ReadFileBytes(Path);
    std::string Text;
    if (Bytes.size() >= 3 && Bytes.compare(0, 3, "\xEF\xBB\xBF") == 0)
        Text = Bytes.substr(3);
    else if (Bytes.size() >= 2 && Bytes.compare(0, 2, "\xFF\xFE") == 0 &&
             Utf16LeToUtf8(std::string_view(Bytes).substr(2), Text))
        ;
    else if (IsValidUtf8(Bytes))
        Text = std::move(Bytes);
    else
        Text = Cp1252ToUtf8(Bytes);
    return SplitLines(Text);
}
