/*
 * Turns one line of comma text into a list of names in a single left-to-right pass. Each round of
 * the loop reads one name, quoted or plain, then steps over the blanks and at most one comma
 * behind it. Blanks therefore separate names just as commas do: "a b" gives a and b.
 */
#include "catalogue/CommaText.h"

namespace {

bool IsBlank(char c) {
    const unsigned char u = static_cast<unsigned char>(c);
    return u >= 1 && u <= ' ';
}

} // namespace

std::vector<std::string> SplitCommaText(const std::string& input) {
    // Without a NUL, find gives npos and substr takes the whole text.
    const std::string text = input.substr(0, input.find('\0'));
    std::vector<std::string> names;
    size_t p = 0;
    auto skipBlanks = [&] {
        while (p < text.size() && IsBlank(text[p]))
            ++p;
    };

    skipBlanks();
    while (p < text.size()) {
        std::string name;
        if (text[p] == '"') {
            // Unclosed quotes run to the end of the text.
            ++p;
            while (p < text.size()) {
                if (text[p] == '"') {
                    // A doubled quote is tested before the closing one, so "a""b" in quotes reads
                    // as a"b.
                    if (p + 1 < text.size() && text[p + 1] == '"') {
                        name += '"';
                        p += 2;
                        continue;
                    }
                    ++p;
                    break;
                }
                name += text[p++];
            }
        } else {
            const size_t start = p;
            // Stopping at once on a comma yields an empty name, so a,,b gives three names with an
            // empty one in the middle.
            while (p < text.size() && !IsBlank(text[p]) && text[p] != ',')
                ++p;
            name = text.substr(start, p - start);
        }
        names.push_back(std::move(name));

        skipBlanks();
        if (p < text.size() && text[p] == ',') {
            // The loop ends with the text, so the empty name after a final comma has to be added
            // here.
            if (p + 1 == text.size())
                names.emplace_back();
            ++p;
            skipBlanks();
        }
    }
    return names;
}
