#pragma once

// Channel arithmetic shared by the gradient family's pixel routines. Every helper states its
// rounding rule; the routines in OrvRBDrawCore call nothing else for per-byte work.

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <numeric>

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
// and mix = 1.0 - keep, as doubles (ties included, which are common at the round percentages fades use).
// percent must be 0..100.
//
// A row at a time (Row) the same results come from integers: the exact value is
// n / 100 with n = target * (100 - percent) + overlay * percent, and the doubles differ from it by less
// than 1e-12, so wherever n / 100 is not halfway between two integers both round alike. Halfway (n mod
// 100 = 50) the doubles decide: at 0, 25, 50, 75 and 100 % they are exact and round the half to even;
// where gcd(percent, 100) does not divide 50 (20, 40, 60, 80 %) n is never halfway; at the other
// percentages which way each halfway pair of bytes goes is looked up in a table made from the doubles.
class TBlendWeights {
public:
    explicit TBlendWeights(int percent)
        : FKeep((100 - percent) / 100.0), FMix(1.0 - FKeep), FPercent(percent),
          FExactHalves(percent % 25 == 0 || 50 % std::gcd(percent, 100) != 0) {}
    // keep + mix never exceeds 1 by more than an ulp, so the result stays within 0..255.
    std::uint8_t operator()(std::uint8_t target, std::uint8_t overlay) const {
        return static_cast<std::uint8_t>(RoundHalfEven(target * FKeep + overlay * FMix));
    }

    // target[i] = (*this)(target[i], overlay[i]) for i < count.
    void Row(std::uint8_t* target, const std::uint8_t* overlay, int count) const {
        Row(target, target, overlay, count);
    }

    // out[i] = (*this)(target[i], overlay[i]) for i < count; out may be target itself, but no other
    // overlap of out with the inputs.
    void Row(std::uint8_t* out, const std::uint8_t* target, const std::uint8_t* overlay, int count) const {
        if (FPercent == 50)
            HalfRow(out, target, overlay, count);
        else if (FPercent == 25)
            QuarterRow(out, target, overlay, count);
        else if (FPercent == 75)
            QuarterRow(out, overlay, target, count);
        else if (FExactHalves)
            RowOf<true>(out, target, overlay, count);
        else
            RowOf<false>(out, target, overlay, count);
    }

private:
    // At 50 % the blend is the mean of two bytes, halves to even: the rounded-up mean less one where the
    // sum is odd and that mean odd. Sixteen bytes take five vector instructions.
    static std::uint8_t HalfByte(std::uint8_t target, std::uint8_t overlay) {
        const unsigned up = (unsigned(target) + overlay + 1) >> 1;
        return std::uint8_t(up - ((target ^ overlay) & up & 1));
    }

    static void HalfRow(std::uint8_t* out, const std::uint8_t* target, const std::uint8_t* overlay,
                        int count) {
#if defined(__SSE2__)
        if (count >= 16) {
            const __m128i one = _mm_set1_epi8(1);
            auto half16 = [&](__m128i t, __m128i o) {
                const __m128i up = _mm_avg_epu8(t, o);
                return _mm_sub_epi8(up, _mm_and_si128(_mm_and_si128(_mm_xor_si128(t, o), up), one));
            };
            // The row's last sixteen bytes, read before anything is written (out may be target), end the
            // row over bytes already done: no byte-wise tail.
            const int last = count - 16;
            const __m128i lastT = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + last));
            const __m128i lastO = _mm_loadu_si128(reinterpret_cast<const __m128i*>(overlay + last));
            for (int i = 0; i < last; i += 16) {
                const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(target + i));
                const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(overlay + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), half16(t, o));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), half16(lastT, lastO));
            return;
        }
#endif
        for (int i = 0; i < count; ++i)
            out[i] = HalfByte(target[i], overlay[i]);
    }

    // At 25 and 75 % the blend is (3 * heavy + light) / 4 exactly, heavy the byte that keeps 75 %: s / 4
    // with halves to even is (s + 1 + bit 2 of s) / 4, in 16-bit lanes without a multiply. out may be
    // either input itself.
    static std::uint8_t QuarterByte(std::uint8_t heavy, std::uint8_t light) {
        const unsigned sum = 3u * heavy + light;
        return std::uint8_t((sum + 1 + (sum >> 2 & 1)) >> 2);
    }

    static void QuarterRow(std::uint8_t* out, const std::uint8_t* heavy, const std::uint8_t* light,
                           int count) {
#if defined(__SSE2__)
        if (count >= 16) {
            const __m128i zero = _mm_setzero_si128();
            const __m128i one = _mm_set1_epi16(1);
            auto quarter8 = [&](__m128i h, __m128i l) {
                const __m128i sum = _mm_add_epi16(_mm_add_epi16(h, h), _mm_add_epi16(h, l));
                const __m128i even = _mm_and_si128(_mm_srli_epi16(sum, 2), one);
                return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(sum, one), even), 2);
            };
            auto quarter16 = [&](__m128i h, __m128i l) {
                return _mm_packus_epi16(quarter8(_mm_unpacklo_epi8(h, zero), _mm_unpacklo_epi8(l, zero)),
                                        quarter8(_mm_unpackhi_epi8(h, zero), _mm_unpackhi_epi8(l, zero)));
            };
            // The row's last sixteen bytes, read before anything is written, end the row over bytes done.
            const int last = count - 16;
            const __m128i lastH = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heavy + last));
            const __m128i lastL = _mm_loadu_si128(reinterpret_cast<const __m128i*>(light + last));
            for (int i = 0; i < last; i += 16) {
                const __m128i h = _mm_loadu_si128(reinterpret_cast<const __m128i*>(heavy + i));
                const __m128i l = _mm_loadu_si128(reinterpret_cast<const __m128i*>(light + i));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), quarter16(h, l));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + last), quarter16(lastH, lastL));
            return;
        }
#endif
        for (int i = 0; i < count; ++i)
            out[i] = QuarterByte(heavy[i], light[i]);
    }

    // ExactHalves: the vector results stand as they are; otherwise the halfway bytes take the table's way.
    template <bool ExactHalves>
    void RowOf(std::uint8_t* out, const std::uint8_t* target, const std::uint8_t* overlay, int count) const {
#if defined(__SSE2__)
        if (count >= 16) {
            const std::uint8_t* up = ExactHalves ? nullptr : HalvesRoundingUp();
            const __m128i zero = _mm_setzero_si128();
            const __m128i keep = _mm_set1_epi16(short(100 - FPercent));
            const __m128i mix = _mm_set1_epi16(short(FPercent));
            __m128i hundred = _mm_set1_epi16(100);
#if defined(__GNUC__)
            // Kept a multiply: GCC would turn it into five shifts and adds, which cost more than the pmullw.
            __asm__("" : "+x"(hundred));
#endif
            const __m128i half = _mm_set1_epi16(50);
            const __m128i one = _mm_set1_epi16(1);
            // m / 100 for m <= 25550 as (m * 5243) >> 19: off by under 0.006, never across an integer.
            const __m128i reciprocal = _mm_set1_epi16(5243);
            // Eight channels of 16 bits: q = floor((n + 50) / 100) rounds halves up; a half (n + 50 a
            // multiple of 100) whose q is odd goes down to the even neighbour, q & ~1. halfway marks the
            // halves.
            auto blend8 = [&](__m128i t, __m128i o, __m128i& halfway) {
                const __m128i m =
                    _mm_add_epi16(_mm_add_epi16(_mm_mullo_epi16(t, keep), _mm_mullo_epi16(o, mix)), half);
                const __m128i q = _mm_srli_epi16(_mm_mulhi_epu16(m, reciprocal), 3);
                halfway = _mm_cmpeq_epi16(_mm_mullo_epi16(q, hundred), m);
                // Right at the exact percentages. At the others a halfway byte gets the lower neighbour
                // (halfway is -1 there), and the table below adds one where the doubles round up.
                if constexpr (ExactHalves)
                    return _mm_andnot_si128(_mm_and_si128(halfway, one), q);
                else
                    return _mm_add_epi16(q, halfway);
            };
            // Sixteen bytes of t and o to dest; t and o hold copies of the input bytes for the redone ones.
            auto blend16 = [&](std::uint8_t* dest, const std::uint8_t* t, const std::uint8_t* o) {
                const __m128i tv = _mm_loadu_si128(reinterpret_cast<const __m128i*>(t));
                const __m128i ov = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o));
                __m128i lowHalfway, highHalfway;
                const __m128i low =
                    blend8(_mm_unpacklo_epi8(tv, zero), _mm_unpacklo_epi8(ov, zero), lowHalfway);
                const __m128i high =
                    blend8(_mm_unpackhi_epi8(tv, zero), _mm_unpackhi_epi8(ov, zero), highHalfway);
                const __m128i result = _mm_packus_epi16(low, high);
                if constexpr (ExactHalves) {
                    _mm_storeu_si128(reinterpret_cast<__m128i*>(dest), result);
                } else {
                    unsigned lanes = unsigned(_mm_movemask_epi8(_mm_packs_epi16(lowHalfway, highHalfway)));
                    alignas(16) std::uint8_t bytes[16];
                    _mm_store_si128(reinterpret_cast<__m128i*>(bytes), result);
                    for (; lanes != 0; lanes &= lanes - 1) {
                        const int lane = std::countr_zero(lanes);
                        bytes[lane] += up[unsigned(t[lane]) << 8 | o[lane]];
                    }
                    std::memcpy(dest, bytes, 16);
                }
            };
            // The row's last sixteen bytes, kept before anything is written (out may be target), end the
            // row over bytes already done: no byte-wise tail.
            const int last = count - 16;
            alignas(16) std::uint8_t lastT[16];
            alignas(16) std::uint8_t lastO[16];
            std::memcpy(lastT, target + last, 16);
            std::memcpy(lastO, overlay + last, 16);
            for (int i = 0; i < last; i += 16)
                blend16(out + i, target + i, overlay + i);
            blend16(out + last, lastT, lastO);
            return;
        }
#endif
        for (int i = 0; i < count; ++i)
            out[i] = (*this)(target[i], overlay[i]);
    }

    // Entry target << 8 | overlay: 1 where that pair is halfway and the doubles round it up, else 0. Made
    // on first use for each percentage that needs one (64 KiB; at 10 % a tenth of the pairs are halfway).
    const std::uint8_t* HalvesRoundingUp() const {
        static std::array<std::unique_ptr<std::uint8_t[]>, 101> tables;
        std::unique_ptr<std::uint8_t[]>& table = tables[std::size_t(FPercent)];
        if (!table) {
            table = std::make_unique<std::uint8_t[]>(65536);
            for (unsigned t = 0; t < 256; ++t)
                for (unsigned o = 0; o < 256; ++o) {
                    const unsigned n = t * unsigned(100 - FPercent) + o * unsigned(FPercent);
                    if (n % 100 == 50 && (*this)(std::uint8_t(t), std::uint8_t(o)) > n / 100)
                        table[t << 8 | o] = 1;
                }
        }
        return table.get();
    }

    double FKeep;
    double FMix;
    int FPercent;
    bool FExactHalves;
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
