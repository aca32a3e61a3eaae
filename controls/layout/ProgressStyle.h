#pragma once

#include <cstdint>

enum TProgressStyle : std::uint8_t {
    psMarquee,     // a soft-edged block slides across the bar on a timer
    psProgressBar, // the bar is filled up to Position
};
