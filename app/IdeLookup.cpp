#include "app/IdeLookup.h"

#include "ide/DelphiCompilersUtils.h"
#include "install/PackageNames.h"
#include "platform/os/TextCodec.h"

#include <algorithm>
#include <vector>

namespace {

constexpr const char* ProductWord = "DELPHI";

// The words of a name, folded to one case; tabs separate as blanks do.
std::vector<std::string> Words(const std::string& Text) {
    std::vector<std::string> Result;
    std::string Word;
    for (char C : FoldText(Text) + ' ') {
        if (C == ' ' || C == '\t') {
            if (!Word.empty())
                Result.push_back(Word);
            Word.clear();
        } else {
            Word += C;
        }
    }
    return Result;
}

// The release's own words: its name without the product's.
std::vector<std::string> ReleaseWords(const std::string& Text) {
    std::vector<std::string> Result = Words(Text);
    if (!Result.empty() && Result.front() == ProductWord)
        Result.erase(Result.begin());
    return Result;
}

bool IsExactName(const TDelphiCompiler& Ide, const std::vector<std::string>& Typed) {
    const std::string Folder = VersionFolder(Ide.Version);
    const std::vector<std::string> One = {FoldText(Folder)};
    return Words(Ide.Name) == Typed || (!Folder.empty() && Typed == One) ||
           Typed == std::vector<std::string>{std::to_string(Ide.Version)};
}

bool HoldsInARow(const std::vector<std::string>& Release, const std::vector<std::string>& Typed) {
    return std::search(Release.begin(), Release.end(), Typed.begin(), Typed.end()) != Release.end();
}

} // namespace

TIdeLookup LookUpIde(const TDelphiCompilers& Compilers, const std::string& Name) {
    const std::vector<std::string> Typed = Words(Name);
    TIdeLookup Result;
    for (int I = 0; I < Compilers.Count(); ++I)
        if (IsExactName(*Compilers.Items(I), Typed)) {
            Result.Ide = Compilers.Items(I);
            return Result;
        }

    // "Delphi" alone leaves no words, which every release holds.
    const std::vector<std::string> Short = ReleaseWords(Name);
    std::vector<TDelphiCompiler*> Matches;
    for (int I = 0; I < Compilers.Count() && !Typed.empty(); ++I)
        if (HoldsInARow(ReleaseWords(Compilers.Items(I)->Name), Short))
            Matches.push_back(Compilers.Items(I));
    if (Matches.size() == 1) {
        Result.Ide = Matches.front();
        return Result;
    }
    if (Matches.empty()) {
        Result.Problem = "no detected IDE is named \"" + Name + "\"";
        return Result;
    }
    std::string Names;
    for (const TDelphiCompiler* Ide : Matches)
        Names += (Names.empty() ? "" : ", ") + Ide->Name;
    Result.Problem = "\"" + Name + "\" may name more than one detected IDE (" + Names + ")";
    return Result;
}
