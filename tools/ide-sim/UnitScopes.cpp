/*
 * Finds the units that Pascal source names in its "uses" clauses and tells which scope a short
 * unit name belongs to. FindUsedUnits pulls words and separators from a scanner that keeps its
 * position, and any open comment, from one call to the next, so a clause or comment may span
 * lines. UnitScopeOf then answers from a fixed table, and HasUnitScope looks a scope up in a
 * caller's list. Names and scopes are compared whole and without regard to letter case.
 */
#include "tools/ide-sim/UnitScopes.h"

#include <cctype>

namespace {

struct TScopedUnit {
    const char* Name;
    const char* Scope;
};

// The short names a VCL package commonly uses; a name missing here is taken as unscoped.
constexpr TScopedUnit ScopedUnits[] = {
    {"Windows", "Winapi"},     {"Messages", "Winapi"},  {"ShellAPI", "Winapi"},
    {"ShlObj", "Winapi"},      {"ActiveX", "Winapi"},   {"CommCtrl", "Winapi"},
    {"MMSystem", "Winapi"},    {"UxTheme", "Winapi"},   {"RichEdit", "Winapi"},
    {"CommDlg", "Winapi"},     {"WinSock", "Winapi"},   {"SysUtils", "System"},
    {"Classes", "System"},     {"Variants", "System"},  {"Types", "System"},
    {"Math", "System"},        {"StrUtils", "System"},  {"DateUtils", "System"},
    {"SyncObjs", "System"},    {"Contnrs", "System"},   {"IniFiles", "System"},
    {"TypInfo", "System"},     {"RTLConsts", "System"}, {"Registry", "System.Win"},
    {"ComObj", "System.Win"},  {"Controls", "Vcl"},     {"Forms", "Vcl"},
    {"Graphics", "Vcl"},       {"Dialogs", "Vcl"},      {"StdCtrls", "Vcl"},
    {"ExtCtrls", "Vcl"},       {"ComCtrls", "Vcl"},     {"Buttons", "Vcl"},
    {"Menus", "Vcl"},          {"ImgList", "Vcl"},      {"ActnList", "Vcl"},
    {"Clipbrd", "Vcl"},        {"Themes", "Vcl"},       {"GraphUtil", "Vcl"},
    {"Printers", "Vcl"},       {"Grids", "Vcl"},        {"Mask", "Vcl"},
    {"CheckLst", "Vcl"},       {"Jpeg", "Vcl.Imaging"}, {"PngImage", "Vcl.Imaging"},
    {"GIFImg", "Vcl.Imaging"}, {"DB", "Data"},          {"XMLDoc", "Xml"},
    {"XMLIntf", "Xml"},
};

// Comparing the sizes first lets one index serve both strings. The casts to unsigned char are
// needed because std::tolower is undefined for negative values, which a plain char above 127 may
// have.
bool SameText(const std::string& A, const std::string& B) {
    if (A.size() != B.size())
        return false;
    for (std::size_t I = 0; I < A.size(); ++I)
        if (std::tolower(static_cast<unsigned char>(A[I])) != std::tolower(static_cast<unsigned char>(B[I])))
            return false;
    return true;
}

// The dot counts as part of a word, so "Vcl.Controls" comes out of the scanner as one token
// instead of three.
bool IsIdentifierChar(char C) {
    return std::isalnum(static_cast<unsigned char>(C)) || C == '_' || C == '.';
}

// The source's words and separators, one line at a time, with comments and strings left out.
class TScanner {
public:
    // Keeps a reference to the lines, not a copy, so the vector must outlive the scanner and stay
    // unchanged while it is read.
    explicit TScanner(const std::vector<std::string>& Lines) : FLines(Lines) {}

    // The next word (an identifier, possibly dotted) or one separator character; false at the end.
    bool Next(std::string& Token, int& Line) {
        while (FLine < FLines.size()) {
            const std::string& Text = FLines[FLine];
            // An open comment is dealt with before anything else, so quotes, "//" and other
            // openers inside it have no effect. Only the closer that matches its opener ends it: a
            // "}" within "(* *)" is passed over.
            if (FComment) {
                const std::size_t End = Text.find(FComment, FColumn);
                if (End == std::string::npos) {
                    NextLine();
                    continue;
                }
                FColumn = End + std::char_traits<char>::length(FComment);
                FComment = nullptr;
                continue;
            }
            if (FColumn >= Text.size()) {
                NextLine();
                continue;
            }
            const char C = Text[FColumn];
            if (C == '{') {
                // Compiler directives such as {$IFDEF} go the same way, so the units of both
                // branches of a conditional are reported.
                FComment = "}";
                ++FColumn;
            } else if (Text.compare(FColumn, 2, "(*") == 0) {
                FComment = "*)";
                // Stepping past both characters keeps the star of the opener from also serving as
                // the closer: "(*)" leaves the comment open.
                FColumn += 2;
            } else if (Text.compare(FColumn, 2, "//") == 0) {
                NextLine();
            } else if (C == '\'') {
                const std::size_t End = Text.find('\'', FColumn + 1);
                // A literal without a closing quote ends with its line. A doubled quote needs no
                // special case: 'It''s' is skipped as two literals in a row.
                FColumn = End == std::string::npos ? Text.size() : End + 1;
            } else if (IsIdentifierChar(C)) {
                std::size_t End = FColumn;
                while (End < Text.size() && IsIdentifierChar(Text[End]))
                    ++End;
                Token = Text.substr(FColumn, End - FColumn);
                Line = int(FLine) + 1;
                FColumn = End;
                return true;
            } else if (std::isspace(static_cast<unsigned char>(C))) {
                ++FColumn;
            } else {
                Token = std::string(1, C);
                Line = int(FLine) + 1;
                ++FColumn;
                return true;
            }
        }
        return false;
    }

private:
    void NextLine() {
        ++FLine;
        FColumn = 0;
    }

    const std::vector<std::string>& FLines;
    std::size_t FLine = 0;
    std::size_t FColumn = 0;
    // The text that closes the comment being skipped, or null outside comments.
    const char* FComment = nullptr;
};

} // namespace

std::vector<TUsedUnit> FindUsedUnits(const std::vector<std::string>& Lines) {
    std::vector<TUsedUnit> Units;
    TScanner Scanner(Lines);
    std::string Token;
    int Line = 0;
    while (Scanner.Next(Token, Line)) {
        if (!SameText(Token, "uses"))
            continue;
        // Names up to the ";", each possibly followed by "in 'file'" (whose string the scanner skips).
        bool ExpectName = true;
        // If the text ends before a ";", the names gathered so far are kept and the outer loop
        // ends too, since the scanner keeps returning false.
        while (Scanner.Next(Token, Line) && Token != ";") {
            if (Token == ",")
                ExpectName = true;
            else if (ExpectName && IsIdentifierChar(Token[0])) {
                Units.push_back({Token, Line});
                // Until the next comma further words are ignored, which drops the "in" of "Foo in
                // 'Foo.pas', Bar;" and leaves Foo and Bar.
                ExpectName = false;
            }
        }
    }
    return Units;
}

// A name that already carries its scope, such as "Vcl.Controls", matches no table entry and gives
// an empty result, as an unlisted name does.
std::string UnitScopeOf(const std::string& UnitName) {
    for (const TScopedUnit& Unit : ScopedUnits)
        if (SameText(Unit.Name, UnitName))
            return Unit.Scope;
    return std::string();
}

// Scopes match only as a whole: "System" in the list does not cover "System.Win".
bool HasUnitScope(const std::vector<std::string>& Scopes, const std::string& Scope) {
    for (const std::string& Candidate : Scopes)
        if (SameText(Candidate, Scope))
            return true;
    return false;
}
