#pragma once

#include <cstdint>

// What the compile dialog makes of one line of the compiler's output.
enum class TLineKind : std::uint8_t {
    lkOther,    // empty, or no message marker
    lkProgress, // "file(lines)" while a unit compiles
    lkHint,
    lkWarning,
    lkError,
    lkFatal
};
