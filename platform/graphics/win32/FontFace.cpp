// Faces on Windows: the system's font mapper picks the font, GDI rasterises each glyph as 65-level grey
// coverage, and the canvas blends it into the 24-bit bitmap as it does FreeType's.
#include "platform/graphics/FontFace.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

#include <algorithm>
#include <stdexcept>
#include <unordered_map>

namespace {} // namespace

struct TFontFace::TImpl {
    HDC Dc = nullptr;
    HFONT Font = nullptr;
    HGDIOBJ Previous = nullptr;
    std::unordered_map<char32_t, TGlyph> Glyphs;

    ~TImpl() {
        if (Dc) {
            SelectObject(Dc, Previous);
            DeleteDC(Dc);
        }
        if (Font)
            DeleteObject(Font);
    }
};

TFontFace::TFontFace(std::unique_ptr<TImpl> impl) : FImpl(std::move(impl)) {}

TFontFace::~TFontFace() = default;

std::unique_ptr<TFontFace> TFontFace::Create(const std::string& name, int height, bool bold, bool italic) {

    // The height means what it means to the classic font call (negative: character height, positive:
    // cell height), so it goes to the mapper as it is. Outline fonts only: the old raster "MS Sans Serif"
    // has no grey glyphs, and the mapper then takes the system's outline sans-serif face in its place,
    // as it does for a name it does not know.
    LOGFONTW logFont{};
    logFont.lfHeight = height;
    logFont.lfWeight = bold ? FW_BOLD : FW_NORMAL;
    logFont.lfItalic = italic ? TRUE : FALSE;
    logFont.lfCharSet = DEFAULT_CHARSET;
    logFont.lfOutPrecision = OUT_TT_ONLY_PRECIS;
    logFont.lfClipPrecision = CLIP_DEFAULT_PRECIS;
    logFont.lfQuality = ANTIALIASED_QUALITY;
    logFont.lfPitchAndFamily = DEFAULT_PITCH | FF_SWISS;
    std::wstring wideName = Widen(name);
    wideName.resize(std::min<std::size_t>(wideName.size(), LF_FACESIZE - 1));
    std::copy(wideName.begin(), wideName.end(), logFont.lfFaceName);

    auto impl = std::make_unique<TImpl>();
    impl->Font = CreateFontIndirectW(&logFont);
    impl->Dc = CreateCompatibleDC(nullptr);
    if (!impl->Font || !impl->Dc)
        throw std::runtime_error("the system could not create the font \"" + name + "\"");
    impl->Previous = SelectObject(impl->Dc, impl->Font);
    HDC dc = impl->Dc;
    std::unique_ptr<TFontFace> result(new TFontFace(std::move(impl)));

    wchar_t family[LF_FACESIZE] = {};
    GetTextFaceW(dc, LF_FACESIZE, family);
    result->FFamily = Narrow(family);
    TEXTMETRICW metrics{};
    GetTextMetricsW(dc, &metrics);
    result->FAscent = int(metrics.tmAscent);
    result->FDescent = int(metrics.tmDescent);
    // The character height asked for is the em size itself; the metrics' difference may round one off.
    result->FPixelSize =
        height < 0 ? -height : std::max(1, int(metrics.tmHeight - metrics.tmInternalLeading));
    result->FExternalLeading = int(metrics.tmExternalLeading);
    result->FAverageCharWidth = std::max(1, int(metrics.tmAveCharWidth));
    result->FStrikeOutPosition = result->FAscent / 3;
    if (UINT size = GetOutlineTextMetricsW(dc, 0, nullptr); size >= sizeof(OUTLINETEXTMETRICW)) {
        std::vector<std::uint8_t> buffer(size);
        auto* outline = reinterpret_cast<OUTLINETEXTMETRICW*>(buffer.data());
        if (GetOutlineTextMetricsW(dc, size, outline)) {
            result->FUnderlinePosition = std::max(1, -outline->otmsUnderscorePosition);
            result->FUnderlineThickness = std::max(1, int(outline->otmsUnderscoreSize));
            if (outline->otmsStrikeoutPosition > 0)
                result->FStrikeOutPosition = outline->otmsStrikeoutPosition;
        }
    }
    result->FLatin.assign(256, nullptr);
    return result;
}

const TGlyph& TFontFace::LoadGlyph(char32_t codepoint) {
    auto [it, inserted] = FImpl->Glyphs.try_emplace(codepoint);
    TGlyph& glyph = it->second;
    // Control characters take no room, as line breaks and tabs are laid out by the caller.
    bool control = codepoint < 0x20 || codepoint == 0x7F;
    if (inserted && !control) {
        // The single-character call takes UTF-16 units only; a character beyond them shows as the
        // replacement character rather than as an unrelated one.
        UINT unit = codepoint > 0xFFFF ? 0xFFFD : UINT(codepoint);
        static constexpr MAT2 Identity = {{0, 1}, {0, 0}, {0, 0}, {0, 1}};
        GLYPHMETRICS metrics{};
        DWORD size = GetGlyphOutlineW(FImpl->Dc, unit, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &Identity);
        if (size != GDI_ERROR) {
            glyph.Advance = metrics.gmCellIncX;
            if (size > 0) {
                std::vector<std::uint8_t> grey(size);
                GetGlyphOutlineW(FImpl->Dc, unit, GGO_GRAY8_BITMAP, &metrics, size, grey.data(), &Identity);
                glyph.Left = metrics.gmptGlyphOrigin.x;
                glyph.Top = metrics.gmptGlyphOrigin.y;
                glyph.Width = int(metrics.gmBlackBoxX);
                glyph.Rows = int(metrics.gmBlackBoxY);
                // Rows are padded to whole 32-bit words; levels run from 0 to 64.
                std::size_t pitch = (std::size_t(glyph.Width) + 3) & ~std::size_t(3);
                glyph.Coverage.resize(std::size_t(glyph.Width) * std::size_t(glyph.Rows));
                for (int y = 0; y < glyph.Rows && pitch * std::size_t(y + 1) <= grey.size(); ++y)
                    for (int x = 0; x < glyph.Width; ++x) {
                        unsigned level =
                            std::min<unsigned>(grey[pitch * std::size_t(y) + std::size_t(x)], 64);
                        glyph.Coverage[std::size_t(y) * std::size_t(glyph.Width) + std::size_t(x)] =
                            std::uint8_t((level * 255 + 32) / 64);
                    }
            }
        } else {
            // A character the face cannot outline still takes its width, so layout stays right.
            wchar_t ch = wchar_t(unit);
            SIZE extent{};
            if (GetTextExtentPoint32W(FImpl->Dc, &ch, 1, &extent))
                glyph.Advance = int(extent.cx);
        }
    }
    if (codepoint < 256)
        FLatin[codepoint] = &glyph;
    return glyph;
}
