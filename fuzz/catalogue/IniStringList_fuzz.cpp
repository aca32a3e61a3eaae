// Feeds arbitrary bytes to the INI reader as catalogue text and checks the invariants the catalogue
// and the uninstall rely on. Also splits every value as comma text, as the package tree does.
#include "catalogue/CommaText.h"
#include "catalogue/IniStringList.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

namespace {

void Check(bool condition) {
    if (!condition)
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::istringstream stream(text);
    TIniStringList ini;
    ini.LoadFromStream(stream);

    const size_t lineBreaks = static_cast<size_t>(std::count(text.begin(), text.end(), '\n') +
                                                  std::count(text.begin(), text.end(), '\r'));
    Check(static_cast<size_t>(ini.Entries().Count()) <= lineBreaks + 1);

    const auto& entries = ini.Entries().Lines();
    for (size_t i = 0; i < entries.size() && i < 256; ++i) {
        const std::string& entry = entries[i];
        const size_t first = entry.find(',');
        Check(first != std::string::npos && entry.find(',', first + 1) != std::string::npos);

        // A lookup of the entry's own section and key must land on this entry or an earlier one
        // with the same prefix: the first occurrence wins.
        const size_t second = entry.find(',', first + 1);
        const std::string prefix = entry.substr(0, second);
        const std::string found = ini.FindValue(prefix);
        Check(std::find(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                        prefix + "," + found) != entries.begin() + static_cast<std::ptrdiff_t>(i) + 1);

        const std::string value =
            ini.ReadString(entry.substr(0, first), entry.substr(first + 1, second - first - 1), "");
        for (const std::string& name : SplitCommaText(value))
            Check(name.size() <= value.size());
    }

    TStringList sections;
    ini.ReadSections(sections);
    Check(sections.Count() <= ini.Entries().Count());
    for (int i = 1; i < sections.Count(); ++i)
        Check(sections[i] != sections[i - 1]);

    // A second load of the same text gives the same entries.
    std::istringstream again(text);
    TIniStringList second;
    second.LoadFromStream(again);
    Check(second.Entries() == ini.Entries());
    return 0;
}
