#pragma once

// Small types shared by the gradient controls.

#include <array>
#include <cstdint>

enum TFadeSpeed : std::uint8_t { fsSlow, fsMedium, fsFast, fsVeryFast };

// Milliseconds between two fade steps, by TFadeSpeed.
constexpr std::array<unsigned, 4> FadeIntervals = {40, 20, 12, 6};
static_assert(FadeIntervals.size() == fsVeryFast + 1, "one interval per fade speed");

// Straight lines along a radio button's edges. The page list has a border-line set of its own, so the
// gradient family keeps its names in its own scope and a window can use both families.
namespace OrvRB {
using TBorderLines = std::uint8_t;
constexpr TBorderLines blTop = 1u << 0;
constexpr TBorderLines blBottom = 1u << 1;
constexpr TBorderLines blLeft = 1u << 2;
constexpr TBorderLines blRight = 1u << 3;
} // namespace OrvRB

// What the pointer does to a control: over it (msHot) and the left button went down on it (msPressed).
using TOrvRBMouseState = std::uint8_t;
constexpr TOrvRBMouseState msHot = 1u << 0;
constexpr TOrvRBMouseState msPressed = 1u << 1;
