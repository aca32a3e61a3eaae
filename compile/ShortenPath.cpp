#include "compile/ShortenPath.h"

#include <string_view>

namespace {

constexpr std::string_view WindowsSeparators = "\\";
// A path a tool's failure names may be written either way on the machine it ran on.
constexpr std::string_view AnySeparators = "\\/";
constexpr std::string_view Ellipsis = "...";

bool IsSeparator(char C, std::string_view Separators) {
    return Separators.find(C) != std::string_view::npos;
}

// Drops the first folder of a folder part ("\a\b\" gives "\...\b\"); a part left with no folder
// becomes empty. The ellipsis takes the separator of the folder it stands for.
void CutFirstFolder(std::string& Folders, std::string_view Separators) {
    if (Folders.size() == 1 && IsSeparator(Folders[0], Separators)) {
        // The root alone: keeping it would never shorten the text, and the loop would not end.
        Folders.clear();
        return;
    }
    std::string Lead;
    if (!Folders.empty() && IsSeparator(Folders[0], Separators)) {
        Lead = Folders.substr(0, 1);
        Folders.erase(0, 1);
    }
    if (Folders.size() > Ellipsis.size() && Folders.compare(0, Ellipsis.size(), Ellipsis) == 0 &&
        IsSeparator(Folders[Ellipsis.size()], Separators))
        Folders.erase(0, Ellipsis.size() + 1);
    const std::size_t Slash = Folders.find_first_of(Separators);
    Folders = Slash == std::string::npos ? std::string()
                                         : std::string(Ellipsis) + Folders[Slash] + Folders.substr(Slash + 1);
    Folders = Lead + Folders;
}

// A folder part that is one ellipsis between two separators ("\...\").
bool IsLoneEllipsis(const std::string& Folders, std::string_view Separators) {
    return Folders.size() == Ellipsis.size() + 2 && IsSeparator(Folders.front(), Separators) &&
           IsSeparator(Folders.back(), Separators) && Folders.compare(1, Ellipsis.size(), Ellipsis) == 0;
}

std::string Shorten(const std::string& FileName, std::string_view Separators, int MaxWidth,
                    const TTextMeasure& Measure) {
    const std::size_t Split = FileName.find_last_of(std::string(Separators) + ":");
    std::string Folders = Split == std::string::npos ? std::string() : FileName.substr(0, Split + 1);
    const std::string Name = FileName.substr(Folders.size());
    std::string Drive;
    if (Folders.size() >= 2 && Folders[1] == ':') {
        Drive = Folders.substr(0, 2);
        Folders.erase(0, 2);
    }
    std::string Result = FileName;
    while ((!Drive.empty() || !Folders.empty()) && Measure(Result) > MaxWidth) {
        if (IsLoneEllipsis(Folders, Separators)) {
            Folders.erase(0, 1);
            Drive.clear();
        } else if (!Folders.empty()) {
            CutFirstFolder(Folders, Separators);
        } else {
            Drive.clear();
        }
        Result = Drive + Folders + Name;
    }
    return Result;
}

// Text cut at its end, never inside a UTF-8 sequence, until it fits with "..." after it.
std::string WithEndEllipsis(const std::string& Text, int MaxWidth, const TTextMeasure& Measure) {
    std::size_t Keep = Text.size();
    while (Keep > 0 && Measure(Text.substr(0, Keep) + std::string(Ellipsis)) > MaxWidth) {
        --Keep;
        while (Keep > 0 && (static_cast<unsigned char>(Text[Keep]) & 0xC0) == 0x80)
            --Keep;
    }
    return Text.substr(0, Keep) + std::string(Ellipsis);
}

} // namespace

std::string ShortenPath(const std::string& FileName, int MaxWidth, const TTextMeasure& Measure) {
    return Shorten(FileName, WindowsSeparators, MaxWidth, Measure);
}

std::string ShortenPathInText(const std::string& Text, int MaxWidth, const TTextMeasure& Measure) {
    if (Measure(Text) <= MaxWidth)
        return Text;
    std::string Result = Text;
    for (std::size_t Open = Text.find('"'); Open != std::string::npos;) {
        const std::size_t Close = Text.find('"', Open + 1);
        if (Close == std::string::npos)
            break;
        const std::string Path = Text.substr(Open + 1, Close - Open - 1);
        if (Path.find_first_of(AnySeparators) != std::string::npos) {
            const std::string Before = Text.substr(0, Open + 1);
            const std::string After = Text.substr(Close);
            Result = Before +
                     Shorten(Path, AnySeparators, MaxWidth,
                             [&](const std::string& Shown) { return Measure(Before + Shown + After); }) +
                     After;
            break;
        }
        Open = Text.find('"', Close + 1);
    }
    return Measure(Result) <= MaxWidth ? Result : WithEndEllipsis(Result, MaxWidth, Measure);
}
