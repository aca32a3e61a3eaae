#pragma once

// Channel arithmetic shared by the gradient family's pixel routines. Every helper states its
// rounding rule; the routines in OrvRBDrawCore call nothing else for per-byte work.

#include <cmath>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace OrvRBPixelMath {

// Round to nearest, halves to the even neighbour (the floating-point unit's default mode).
inline int RoundHalfEven(double value) {
#if defined(__SSE2__)
    // cvtsd2si honours the current rounding mode, which is round-to-nearest-even by default;
    // std::nearbyint would do the same through a library call on the paint path.
    return _mm_cvtsd_si32(_mm_set_sd(value));
#else
    return static_cast<int>(std::nearbyint(value));
#endif
}

// Saturate to 0..255: values past either end keep the end value instead of wrapping.
inline std::uint8_t ClampByte(int value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : (value > 255 ? 255 : value));
}

// A channel that a value beyond the double range could reach; doubles past int's range would make
// cvtsd2si return INT_MIN, so they are saturated first.
inline std::uint8_t RoundToByte(double value) {
    if (!(value > -1.0)) // also catches NaN
        return 0;
    if (value > 256.0)
        return 255;
    return ClampByte(RoundHalfEven(value));
}

// The blend of one percentage: round(target * keep + overlay * mix) with keep = (100 - percent) / 100.0
// and mix = 1.0 - keep, as doubles. Both products are looked up, so a byte costs one addition and one
// conversion, and the sums are the very doubles the formula gives (ties included, which are common at the
// round percentages fades use). percent must be 0..100.
class TBlendWeights {
public:
    explicit TBlendWeights(int percent) {
        const double keep = (100 - percent) / 100.0;
        const double mix = 1.0 - keep;
        for (int v = 0; v < 256; ++v) {
            FKeep[v] = v * keep;
            FMix[v] = v * mix;
        }
    }
    // keep + mix never exceeds 1 by more than an ulp, so the result stays within 0..255.
    std::uint8_t operator()(std::uint8_t target, std::uint8_t overlay) const {
        return static_cast<std::uint8_t>(RoundHalfEven(FKeep[target] + FMix[overlay]));
    }

private:
    double FKeep[256];
    double FMix[256];
};

// Grey level of a pixel: the truncated mean of its three channels.
inline unsigned GreyLevel(unsigned red, unsigned green, unsigned blue) {
    return (red + green + blue) / 3;
}

// A tinted channel: grey plus the tint's channel, saturated at 255.
inline std::uint8_t TintChannel(unsigned grey, unsigned tint) {
    const unsigned value = grey + tint;
    return static_cast<std::uint8_t>(value > 255 ? 255 : value);
}

} // namespace OrvRBPixelMath
