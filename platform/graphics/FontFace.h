#pragma once

#include "platform/graphics/Font.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// One rasterised glyph: 8-bit coverage rows, placed relative to the pen position on the baseline.
struct TGlyph {
    int Left = 0; // columns from the pen position to the first coverage column
    int Top = 0;  // rows from the baseline up to the first coverage row
    int Width = 0;
    int Rows = 0;
    int Advance = 0; // whole pixels the pen moves after this glyph
    std::vector<std::uint8_t> Coverage;
    // Coverage with each value repeated for the three channels of a pixel (see SpreadCoverage).
    mutable std::vector<std::uint8_t> Spread;
};

// The glyph's spread coverage, made on first use: text is blended sixteen channels at a time.
inline const std::vector<std::uint8_t>& SpreadCoverage(const TGlyph& glyph) {
    if (glyph.Spread.size() != glyph.Coverage.size() * 3) {
        glyph.Spread.resize(glyph.Coverage.size() * 3);
        for (std::size_t i = 0; i < glyph.Coverage.size(); ++i)
            glyph.Spread[3 * i] = glyph.Spread[3 * i + 1] = glyph.Spread[3 * i + 2] = glyph.Coverage[i];
    }
    return glyph.Spread;
}

// A face at one pixel size and style, with its glyph cache. Faces are shared by every TFont with the same
// name, height and style and live until the program ends.
class TFontFace {
public:
    ~TFontFace();
    TFontFace(const TFontFace&) = delete;
    TFontFace& operator=(const TFontFace&) = delete;

    // The face for a font description, found once per distinct description: on Linux through fontconfig
    // and FreeType, on Windows by the system's font mapper and drawn by GDI.
    static TFontFace& Find(const std::string& name, int height, TFontStyles style);

    // Family actually used, after aliases and fallback ("Liberation Sans" for "Segoe UI" on Linux).
    const std::string& FamilyName() const { return FFamily; }
    // The font file on Linux; empty on Windows, where the system keeps its fonts to itself.
    const std::string& FileName() const { return FFile; }
    int PixelSize() const { return FPixelSize; }
    int Ascent() const { return FAscent; }
    int Descent() const { return FDescent; }
    // Ascent + descent: the line height that TextHeight reports.
    int Height() const { return FAscent + FDescent; }
    int InternalLeading() const { return Height() - FPixelSize; }
    int ExternalLeading() const { return FExternalLeading; }
    int AverageCharWidth() const { return FAverageCharWidth; }
    int UnderlinePosition() const { return FUnderlinePosition; } // rows below the baseline
    int UnderlineThickness() const { return FUnderlineThickness; }
    int StrikeOutPosition() const { return FStrikeOutPosition; } // rows above the baseline

    // Inline so that text drawn every frame pays no call for a glyph already cached.
    const TGlyph& Glyph(char32_t codepoint) {
        if (codepoint < 256 && FLatin[codepoint])
            return *FLatin[codepoint];
        return LoadGlyph(codepoint);
    }
    // Advance width of UTF-8 text in pixels (no kerning, as the classic text calls).
    int TextWidth(std::string_view utf8);

private:
    struct TImpl;
    explicit TFontFace(std::unique_ptr<TImpl> impl);
    // Each system's own: the face for a description not found before (height already not 0).
    static std::unique_ptr<TFontFace> Create(const std::string& name, int height, bool bold, bool italic);
    // Each system's own: the glyph for a code point outside the quick path, rendered on first use.
    const TGlyph& LoadGlyph(char32_t codepoint);

    std::unique_ptr<TImpl> FImpl;
    std::string FFamily;
    std::string FFile;
    int FPixelSize = 0;
    int FAscent = 0;
    int FDescent = 0;
    int FExternalLeading = 0;
    int FAverageCharWidth = 0;
    int FUnderlinePosition = 1;
    int FUnderlineThickness = 1;
    int FStrikeOutPosition = 0;
    std::vector<const TGlyph*> FLatin; // quick path for code points below 256
};

// Decodes one code point from UTF-8 at pos and advances pos; a malformed sequence gives U+FFFD and skips
// one byte. ASCII is decoded inline: captions are mostly ASCII and are laid out every frame.
char32_t NextMultibyteCodepoint(std::string_view text, std::size_t& pos);
inline char32_t NextCodepoint(std::string_view text, std::size_t& pos) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    return NextMultibyteCodepoint(text, pos);
}
