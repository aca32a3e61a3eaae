#pragma once

#include <cstdint>
#include <initializer_list>

// The page list's border lines. The gradient family has a set of its own, so each keeps its names in
// its own scope and a window can use both families.
namespace OrvLayout {

enum TBorderLine : std::uint8_t { blTop, blBottom, blLeft, blRight };

// A set of TBorderLine values (bit 0 blTop ... bit 3 blRight): TBorderLines{blTop, blLeft}.
class TBorderLines {
public:
    constexpr TBorderLines() = default;
    constexpr TBorderLines(std::initializer_list<TBorderLine> lines) {
        for (TBorderLine l : lines)
            FBits |= Bit(l);
    }
    static constexpr TBorderLines All() { return {blTop, blBottom, blLeft, blRight}; }

    constexpr bool Contains(TBorderLine l) const { return (FBits & Bit(l)) != 0; }
    constexpr bool Empty() const { return FBits == 0; }
    constexpr void Include(TBorderLine l) { FBits |= Bit(l); }
    constexpr void Exclude(TBorderLine l) { FBits &= std::uint8_t(~Bit(l)); }
    constexpr std::uint8_t Bits() const { return FBits; }

    friend constexpr bool operator==(const TBorderLines&, const TBorderLines&) = default;

private:
    static constexpr std::uint8_t Bit(TBorderLine l) { return std::uint8_t(1u << l); }
    std::uint8_t FBits = 0;
};

} // namespace OrvLayout
