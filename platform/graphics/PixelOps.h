#pragma once

#include "platform/graphics/Color.h"

#include <cstdint>
#include <cstring>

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
