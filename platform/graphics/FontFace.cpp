/*
 * Turns a font name, height and style into a scalable FreeType face with whole-pixel metrics, and
 * rasterises its glyphs on demand. Create asks MatchFont for a file, opens it, derives the metrics
 * and sets the pixel size that LoadGlyph later renders at. The fontconfig set-up and the FreeType
 * library are each built on first use and shared by all faces. If no font file can be opened, the
 * face still gets usable metrics, but its glyphs are empty and have no advance.
 */
#include "platform/graphics/FontFace.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

extern const char* const OrvlFontsConf;

namespace {

FT_Library Library() {
    // If the initialiser throws, the static stays unset and the next call tries again.
    static FT_Library library = [] {
        FT_Library lib = nullptr;
        if (FT_Init_FreeType(&lib) != 0)
            throw std::runtime_error("FreeType could not be initialised");
        return lib;
    }();
    return library;
}

// The program's own fontconfig set-up, built once from the compiled-in alias file; the system's
// configuration is not consulted, so matching does not depend on the machine's other settings.
FcConfig* FontConfig() {
    static FcConfig* config = [] {
        FcConfig* c = FcConfigCreate();
        if (!c ||
            !FcConfigParseAndLoadFromMemory(c, reinterpret_cast<const FcChar8*>(OrvlFontsConf), FcTrue) ||
            !FcConfigBuildFonts(c))
            throw std::runtime_error("the font alias configuration could not be loaded");
        return c;
    }();
    return config;
}

// value * ppem / unitsPerEm, rounded to nearest with halves up (font units are non-negative here).
int Scale(long value, int ppem, int unitsPerEm) {
    // Create passes ascent + descent as the divisor for positive heights, and a font may report
    // both as 0.
    if (unitsPerEm <= 0)
        return 0;
    long long v = (long long)value * ppem;
    // Adding half the divisor before dividing rounds to nearest: 1854 at 15 pixels in a 2048-unit
    // em is (27810 + 1024) / 2048, giving 14. Negative values are rounded by magnitude, because
    // integer division truncates towards zero.
    return int(v >= 0 ? (v + unitsPerEm / 2) / unitsPerEm : -((-v + unitsPerEm / 2) / unitsPerEm));
}

struct TMatch {
    std::string File;
    int Index = 0;
    std::string Family;
    bool SynthBold = false;
    bool SynthItalic = false;
};

TMatch MatchFont(const std::string& name, bool bold, bool italic) {
    TMatch match;
    FcPattern* pattern = FcPatternCreate();
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    // The default face comes after the asked-for name, so an unknown name still finds a face.
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddInteger(pattern, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // Both substitutions must run before FcFontMatch: the first applies the alias rules to the
    // family names, the second fills in the properties still unset.
    FcConfigSubstitute(FontConfig(), pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(FontConfig(), pattern, &result);
    FcPatternDestroy(pattern);
    if (!found)
        return match;
    FcChar8* file = nullptr;
    FcChar8* family = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    // The strings belong to the found pattern, so they are copied into the match before the
    // pattern is destroyed.
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch)
        match.File = reinterpret_cast<const char*>(file);
    if (FcPatternGetString(found, FC_FAMILY, 0, &family) == FcResultMatch)
        match.Family = reinterpret_cast<const char*>(family);
    FcPatternGetInteger(found, FC_INDEX, 0, &index);
    FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
    FcPatternGetInteger(found, FC_SLANT, 0, &slant);
    match.Index = index;
    // The match is only the nearest face, so a bold or italic request may return a regular or
    // upright one. The missing trait is then flagged for LoadGlyph to imitate on each outline.
    match.SynthBold = bold && weight < FC_WEIGHT_DEMIBOLD;
    match.SynthItalic = italic && slant == FC_SLANT_ROMAN;
    FcPatternDestroy(found);
    return match;
}

} // namespace

struct TFontFace::TImpl {
    FT_Face Face = nullptr;
    bool SynthBold = false;
    bool SynthItalic = false;
    std::unordered_map<char32_t, TGlyph> Glyphs;

    ~TImpl() {
        if (Face)
            FT_Done_Face(Face);
    }
};

TFontFace::TFontFace(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

// Defined here because destroying the unique_ptr needs the complete TImpl, which the header only
// declares.
TFontFace::~TFontFace() = default;

std::unique_ptr<TFontFace> TFontFace::Create(const std::string& name, int height, bool bold, bool italic) {

    auto impl = std::make_unique<TImpl>();
    TMatch match = MatchFont(name, bold, italic);
    impl->SynthBold = match.SynthBold;
    impl->SynthItalic = match.SynthItalic;
    if (!match.File.empty() && FT_New_Face(Library(), match.File.c_str(), match.Index, &impl->Face) != 0)
        impl->Face = nullptr;
    // Taken before impl is moved into the result; ownership stays with TImpl, which closes the
    // face.
    FT_Face face = impl->Face;
    std::unique_ptr<TFontFace> result(new TFontFace(std::move(impl)));
    result->FFamily = match.Family;
    result->FFile = match.File;

    // Metrics as the classic text layer takes them: ascent and descent from the Windows fields of the OS/2
    // table, scaled and rounded each; a positive height is the cell height (ascent + descent).
    long winAscent = 0, winDescent = 0, avgWidth = 0, strikePos = 0, lineGap = 0, hheaAsc = 0, hheaDesc = 0;
    int upem = 2048;
    if (face) {
        upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
        winAscent = face->ascender;
        winDescent = -face->descender;
        // Version 0xFFFF marks a font without a real OS/2 table; the ascender and descender set
        // above then stand.
        if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
            os2 && os2->version != 0xFFFF) {
            winAscent = os2->usWinAscent;
            winDescent = os2->usWinDescent;
            avgWidth = os2->xAvgCharWidth;
            strikePos = os2->yStrikeoutPosition;
        }
        if (auto* hhea = static_cast<TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
            lineGap = hhea->Line_Gap;
            hheaAsc = hhea->Ascender;
            hheaDesc = -hhea->Descender;
        }
    } else {
        winAscent = 1854;
        winDescent = 434;
    }
    // With 1854 + 434 units in a 2048-unit em, a height of 17 gives 15 pixels per em, whose ascent
    // 14 and descent 3 add up to 17 again. A height of -15 gives 15 directly.
    int ppem = height < 0 ? -height : Scale(height, upem, int(winAscent + winDescent));
    ppem = std::max(ppem, 1);
    result->FPixelSize = ppem;
    result->FAscent = Scale(winAscent, ppem, upem);
    result->FDescent = Scale(winDescent, ppem, upem);
    // Only the part of the hhea line spacing that exceeds the Windows ascent + descent counts as
    // external leading; a negative remainder becomes 0.
    long external = lineGap - ((winAscent + winDescent) - (hheaAsc + hheaDesc));
    result->FExternalLeading = external > 0 ? Scale(external, ppem, upem) : 0;
    result->FStrikeOutPosition = strikePos > 0 ? Scale(strikePos, ppem, upem) : result->FAscent / 3;
    if (face) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(ppem));
        // FreeType gives positions below the baseline as negative, hence the sign change; the
        // minimum of 1 keeps the line visible at small sizes.
        result->FUnderlinePosition = std::max(1, Scale(-face->underline_position, ppem, upem));
        result->FUnderlineThickness = std::max(1, Scale(face->underline_thickness, ppem, upem));
    }
    // The table must have its 256 entries, and the pixel size must be set, before the Glyph call
    // below, which reads and fills it.
    result->FLatin.assign(256, nullptr);
    result->FAverageCharWidth = avgWidth > 0 ? Scale(avgWidth, ppem, upem) : result->Glyph(U'x').Advance;
    if (result->FAverageCharWidth <= 0)
        result->FAverageCharWidth = std::max(1, ppem / 2);
    return result;
}

const TGlyph& TFontFace::LoadGlyph(char32_t codepoint) {
    // The entry is cached even if loading fails, so a bad glyph is not tried again. Pointers to
    // unordered_map elements survive rehashing, which lets FLatin hold them.
    auto [it, inserted] = FImpl->Glyphs.try_emplace(codepoint);
    TGlyph& glyph = it->second;
    if (inserted) {
        FT_Face face = FImpl->Face;
        // Control characters take no room, as line breaks and tabs are laid out by the caller.
        bool control = codepoint < 0x20 || codepoint == 0x7F;
        if (face && !control) {
            // A code point the font lacks gives index 0, so the font's missing-glyph shape is
            // drawn.
            FT_UInt index = FT_Get_Char_Index(face, FT_ULong(codepoint));
            if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_TARGET_LIGHT) == 0) {
                FT_GlyphSlot slot = face->glyph;
                if (FImpl->SynthItalic)
                    FT_GlyphSlot_Oblique(slot);
                if (FImpl->SynthBold)
                    FT_GlyphSlot_Embolden(slot);
                // The advance is in 1/64 pixel and is read after emboldening, which can widen it:
                // 600 becomes 632 >> 6 = 9. It is kept even if rendering fails.
                glyph.Advance = int((slot->advance.x + 32) >> 6);
                if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0) {
                    const FT_Bitmap& bm = slot->bitmap;
                    glyph.Left = slot->bitmap_left;
                    glyph.Top = slot->bitmap_top;
                    glyph.Width = int(bm.width);
                    glyph.Rows = int(bm.rows);
                    glyph.Coverage.resize(std::size_t(glyph.Width) * std::size_t(glyph.Rows));
                    for (int y = 0; y < glyph.Rows; ++y) {
                        // Rows are copied one by one because the bitmap's pitch may differ from
                        // its width, while Coverage is tightly packed.
                        const unsigned char* src = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
                        std::copy(src, src + glyph.Width,
                                  glyph.Coverage.begin() + std::ptrdiff_t(y) * glyph.Width);
                    }
                }
            }
        }
    }
    if (codepoint < 256)
        FLatin[codepoint] = &glyph;
    return glyph;
}
