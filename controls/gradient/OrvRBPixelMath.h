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

// round(target * keep + overlay * mix) with keep = (100 - percent) / 100.0 and mix = 1.0 - keep,
// computed as doubles. The exact value is an integer over 100, so only an exact half can come out
// differently from integer arithmetic; such ties take the double formula, every other case the
// cheaper integer one. percent must be 0..100.
inline std::uint8_t BlendByte(unsigned target, unsigned overlay, int percent) {
    const unsigned sum =
        target * static_cast<unsigned>(100 - percent) + overlay * static_cast<unsigned>(percent);
    const unsigned whole = sum / 100;
    const unsigned rest = sum % 100;
    if (rest < 50)
        return static_cast<std::uint8_t>(whole);
    if (rest > 50)
        return static_cast<std::uint8_t>(whole + 1);
    const double keep = (100 - percent) / 100.0;
    const double mix = 1.0 - keep;
    return ClampByte(RoundHalfEven(target * keep + overlay * mix));
}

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
