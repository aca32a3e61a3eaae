#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Small pixel helpers shared by the canvas, the text painter and the image list. Pixels are three bytes,
// blue, green, red.

struct TBgr {
    std::uint8_t B = 0;
    std::uint8_t G = 0;
    std::uint8_t R = 0;
};

inline TBgr ToBgr(TColor color) {
    TColor c = ColorToRGB(color);
    return {GetBValue(c), GetGValue(c), GetRValue(c)};
}

inline void StorePixel(std::uint8_t* p, TBgr c) {
    p[0] = c.B;
    p[1] = c.G;
    p[2] = c.R;
}

inline bool SamePixel(const std::uint8_t* p, TBgr c) {
    return p[0] == c.B && p[1] == c.G && p[2] == c.R;
}

// Writes count pixels of one colour: the first few by hand, the rest by doubling copies, so long runs cost
// about as much as a memset of the same bytes.
inline void FillPixels(std::uint8_t* p, int count, TBgr c) {
    if (count <= 0)
        return;
    int seeded = count < 8 ? count : 8;
    for (int i = 0; i < seeded; ++i)
        StorePixel(p + 3 * i, c);
    std::size_t done = std::size_t(seeded) * 3;
    std::size_t total = std::size_t(count) * 3;
    while (done < total) {
        std::size_t chunk = done < total - done ? done : total - done;
        std::memcpy(p + done, p, chunk);
        done += chunk;
    }
}

// Coverage blend of one channel: (dst * (255 - a) + src * a) / 255, rounded to nearest with halves up.
// a = 0 keeps dst, a = 255 gives src exactly.
constexpr std::uint8_t BlendChannel(std::uint8_t dst, std::uint8_t src, std::uint8_t a) {
    unsigned v = unsigned(dst) * (255u - a) + unsigned(src) * a + 127u;
    return std::uint8_t((v + (v >> 8) + 1) >> 8);
}

inline void BlendPixel(std::uint8_t* p, TBgr c, std::uint8_t a) {
    p[0] = BlendChannel(p[0], c.B, a);
    p[1] = BlendChannel(p[1], c.G, a);
    p[2] = BlendChannel(p[2], c.R, a);
}

// Text colour mixed into width pixels of row by their coverage, pixel by pixel.
inline void BlendCoverageRow(std::uint8_t* row, const std::uint8_t* coverage, int width, TBgr color) {
    for (int x = 0; x < width; ++x) {
        const std::uint8_t a = coverage[x];
        if (a == 0)
            continue;
        if (a == 255)
            StorePixel(row + 3 * x, color);
        else
            BlendPixel(row + 3 * x, color, a);
    }
}

#if defined(__SSE2__)
// A colour's channels repeated: sixteen bytes from offset 0, 1 or 2 line up with a row of pixels from any
// channel.
struct TColorPattern {
    std::uint8_t Bytes[18];
    explicit TColorPattern(TBgr color) {
        for (int i = 0; i < 6; ++i)
            StorePixel(Bytes + 3 * i, color);
    }
};

// The same mixture as BlendCoverageRow, sixteen channels at a time, for rows of 16 bytes or more: spread
// holds each pixel's coverage three times, once per channel. Every channel goes through BlendChannel's
// formula, whose ends keep the pixel (0) and give the colour (255) exactly.
inline void BlendSpreadRow(std::uint8_t* row, const std::uint8_t* spread, int bytes,
                           const TColorPattern& color) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
    const __m128i round = _mm_set1_epi16(127);
    const __m128i one = _mm_set1_epi16(1);
    auto blend8 = [&](__m128i d, __m128i a, __m128i c) {
        const __m128i v = _mm_add_epi16(
            _mm_add_epi16(_mm_mullo_epi16(d, _mm_sub_epi16(full, a)), _mm_mullo_epi16(c, a)), round);
        return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), one), 8);
    };
    // Sixteen bytes from byte k of the row: d the pixels' bytes.
    auto blend16 = [&](__m128i d, int k) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(spread + k));
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(color.Bytes + k % 3));
        return _mm_packus_epi16(
            blend8(_mm_unpacklo_epi8(d, zero), _mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(c, zero)),
            blend8(_mm_unpackhi_epi8(d, zero), _mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(c, zero)));
    };
    // The last sixteen bytes, read before any is written, end the row over bytes already done.
    const int last = bytes - 16;
    const __m128i lastPixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + last));
    for (int k = 0; k < last; k += 16) {
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + k));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(row + k), blend16(d, k));
    }
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + last), blend16(lastPixels, last));
}
#endif
