/*
 * Shares font faces through a cache and measures UTF-8 text by adding up glyph advances. Decoding
 * moves a byte position forward as it goes, past bad input too, so a loop over the text comes to
 * an end.
 */
#include "platform/graphics/FontFace.h"

#include <cctype>
#include <map>

TFontFace& TFontFace::Find(const std::string& name, int height, TFontStyles style) {
    // Entries are never removed and map nodes do not move, so returned references stay valid until
    // program exit.
    static std::map<std::string, std::unique_ptr<TFontFace>> faces;
    if (height == 0)
        height = TFont::DefaultHeight;
    bool bold = style.Contains(fsBold), italic = style.Contains(fsItalic);
    std::string key;
    for (char ch : name)
        key += char(std::tolower(static_cast<unsigned char>(ch)));
    // The newline separates name from height: "Arial", -13, bold gives "arial\n-13b".
    key += '\n' + std::to_string(height) + (bold ? "b" : "") + (italic ? "i" : "");
    auto it = faces.find(key);
    if (it == faces.end())
        it = faces.emplace(key, Create(name, height, bold, italic)).first;
    return *it->second;
}

int TFontFace::TextWidth(std::string_view utf8) {
    int width = 0;
    for (std::size_t pos = 0; pos < utf8.size();)
        width += Glyph(NextCodepoint(utf8, pos)).Advance;
    return width;
}

char32_t NextMultibyteCodepoint(std::string_view text, std::size_t& pos) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(pos);
    int extra = lead >= 0xF0 && lead < 0xF5 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC2 && lead < 0xE0 ? 1 : -1;
    // These bytes matched the 0xE0 case above.
    if (lead >= 0xF5)
        extra = -1;
    if (extra < 0 || pos + std::size_t(extra) >= text.size()) {
        ++pos;
        return 0xFFFD;
    }
    // Keeps the lead byte's payload bits: E2 82 AC starts with 2 and ends as 0x20AC.
    char32_t cp = lead & (0x3F >> extra);
    for (int i = 1; i <= extra; ++i) {
        unsigned char c = byte(pos + std::size_t(i));
        if ((c & 0xC0) != 0x80) {
            ++pos;
            return 0xFFFD;
        }
        cp = (cp << 6) | (c & 0x3F);
    }
    static constexpr char32_t Minimum[4] = {0, 0x80, 0x800, 0x10000};
    // Refuses overlong forms (E0 80 80 gives 0, below 0x800) and surrogates.
    if (cp < Minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++pos;
        return 0xFFFD;
    }
    pos += std::size_t(extra) + 1;
    return cp;
}
