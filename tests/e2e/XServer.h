#pragma once

// A private X server (Xvfb) for one test, so that no other program's windows take part, and the X
// screenshot tool's files read back as bitmaps.

#include "platform/graphics/Bitmap.h"

#include <csignal>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

class TPrivateXServer {
public:
    explicit TPrivateXServer(const char* screen = "64x64x24") {
        int ready[2];
        if (pipe(ready) != 0)
            return;
        FPid = fork();
        if (FPid == 0) {
            close(ready[0]);
            const int null = open("/dev/null", O_WRONLY);
            dup2(null, 1);
            dup2(null, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", screen,
                   static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        char c;
        while (read(ready[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(ready[0]);
        if (!number.empty())
            FName = ":" + number;
    }
    ~TPrivateXServer() {
        if (FPid > 0) {
            kill(FPid, SIGTERM);
            waitpid(FPid, nullptr, 0);
        }
    }
    TPrivateXServer(const TPrivateXServer&) = delete;
    TPrivateXServer& operator=(const TPrivateXServer&) = delete;

    // ":N", or empty when Xvfb could not start.
    const std::string& Name() const { return FName; }

private:
    pid_t FPid = -1;
    std::string FName;
};

// Reads an XWD file (the X window dump the xwd tool writes) of a 24- or 32-bit true-colour window into
// a 24-bit bitmap. False when the file is not one.
inline bool ReadXwd(const std::string& fileName, TBitmap& bitmap) {
    std::ifstream in(fileName, std::ios::binary);
    const std::vector<std::uint8_t> data{std::istreambuf_iterator<char>(in), {}};
    auto card = [&](std::size_t index) -> std::uint32_t {
        const std::size_t at = index * 4;
        if (at + 4 > data.size())
            return 0;
        return std::uint32_t(data[at]) << 24 | std::uint32_t(data[at + 1]) << 16 |
               std::uint32_t(data[at + 2]) << 8 | data[at + 3];
    };
    const std::uint32_t headerSize = card(0), version = card(1), format = card(2), width = card(4),
                        height = card(5), byteOrder = card(7), bitsPerPixel = card(11),
                        bytesPerLine = card(12), redMask = card(14), greenMask = card(15),
                        blueMask = card(16), colours = card(19);
    if (version != 7 || format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 ||
        height == 0)
        return false;
    const std::size_t pixels = headerSize + std::size_t(colours) * 12;
    if (pixels + std::size_t(bytesPerLine) * height > data.size())
        return false;
    auto channel = [](std::uint32_t value, std::uint32_t mask) {
        int shift = 0;
        while (mask && !(mask & 1u)) {
            mask >>= 1;
            ++shift;
        }
        return std::uint8_t((value >> shift) & mask);
    };
    const int bytes = int(bitsPerPixel / 8);
    bitmap.SetSize(int(width), int(height));
    for (std::uint32_t y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(int(y));
        for (std::uint32_t x = 0; x < width; ++x) {
            const std::uint8_t* p =
                data.data() + pixels + std::size_t(y) * bytesPerLine + std::size_t(x) * bytes;
            std::uint32_t value = 0;
            for (int b = 0; b < bytes; ++b)
                value |= std::uint32_t(p[b]) << (byteOrder == 0 ? 8 * b : 8 * (bytes - 1 - b));
            row[3 * x] = channel(value, blueMask);
            row[3 * x + 1] = channel(value, greenMask);
            row[3 * x + 2] = channel(value, redMask);
        }
    }
    return true;
}
