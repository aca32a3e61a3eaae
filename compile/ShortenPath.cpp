#include "compile/ShortenPath.h"

namespace {

// Drops the first folder of a folder part ("\a\b\" gives "\...\b\"); a part left with no folder
// becomes empty.
void CutFirstFolder(std::string& Folders) {
    if (Folders == "\\") {
        // The root alone: keeping it would never shorten the text, and the loop would not end.
        Folders.clear();
        return;
    }
    std::string Lead;
    if (!Folders.empty() && Folders[0] == '\\') {
        Lead = "\\";
        Folders.erase(0, 1);
    }
    if (Folders.rfind("...\\", 0) == 0)
        Folders.erase(0, 4);
    const std::size_t Slash = Folders.find('\\');
    Folders = Slash == std::string::npos ? std::string() : "...\\" + Folders.substr(Slash + 1);
    Folders = Lead + Folders;
}

} // namespace

std::string ShortenPath(const std::string& FileName, int MaxWidth, const TTextMeasure& Measure) {
    const std::size_t Split = FileName.find_last_of("\\:");
    std::string Folders = Split == std::string::npos ? std::string() : FileName.substr(0, Split + 1);
    const std::string Name = FileName.substr(Folders.size());
    std::string Drive;
    if (Folders.size() >= 2 && Folders[1] == ':') {
        Drive = Folders.substr(0, 2);
        Folders.erase(0, 2);
    }
    std::string Result = FileName;
    while ((!Drive.empty() || !Folders.empty()) && Measure(Result) > MaxWidth) {
        if (Folders == "\\...\\") {
            Folders = "...\\";
            Drive.clear();
        } else if (!Folders.empty()) {
            CutFirstFolder(Folders);
        } else {
            Drive.clear();
        }
        Result = Drive + Folders + Name;
    }
    return Result;
}
