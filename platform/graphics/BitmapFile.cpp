// Reading and writing picture files: BMP (uncompressed and bit-field) here, PNG through the system's codec
// (PngCodec.h).
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PngCodec.h"

#include "resources/Resources.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>

namespace {

// Marked noreturn so that the compiler knows the checks below do not continue past a failure.
[[noreturn]] void Fail(const std::string& name, const std::string& reason) {
    throw EInvalidGraphic("Cannot load picture '" + name + "': " + reason);
}

// Little-endian, as BMP stores its numbers: bytes 0x34, 0x12 give 0x1234. The result is 32 bits
// wide so that Read32 can shift the upper half by 16 without loss.
std::uint32_t Read16(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8);
}
std::uint32_t Read32(const std::uint8_t* p) {
    return Read16(p) | (Read16(p + 2) << 16);
}
// Writes the low 16 bits, low byte first; higher bits are dropped.
void Put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}
void Put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// Pictures larger than this are refused as damaged rather than allocated.
constexpr std::int64_t MaxPixels = std::int64_t(1) << 28;

// Shift and width of a contiguous channel mask, to scale a masked value to 0..255.
struct TChannelMask {
    std::uint32_t Mask = 0;
    int Shift = 0;
    int Bits = 0;

    explicit TChannelMask(std::uint32_t mask) : Mask(mask) {
        // An absent channel keeps Bits at 0, and Extract then gives 0. Without this return the
        // search for the lowest set bit would not find one.
        if (mask == 0)
            return;
        while (((mask >> Shift) & 1) == 0)
            ++Shift;
        // The limit of 32 comes first, because shifting a 32-bit value by 32 is undefined; a mask
        // reaching the top bit gets there.
        while (Shift + Bits < 32 && ((mask >> (Shift + Bits)) & 1) != 0)
            ++Bits;
    }
    // Scales to 0..255 by rounding value * 255 / max, halves up.
    std::uint8_t Extract(std::uint32_t pixel) const {
        if (Bits == 0)
            return 0;
        // Worked in 64 bits, so a 32-bit wide mask does not overflow. With mask 0x03E0, Shift and
        // Bits are both 5 and max is 31; a masked value of 16 becomes (16 * 255 + 15) / 31 = 132.
        std::uint64_t max = (std::uint64_t(1) << Bits) - 1;
        std::uint64_t v = (pixel & Mask) >> Shift;
        return std::uint8_t((v * 255 + max / 2) / max);
    }
};

// Reads the headers into local values, checks them against the data size, and only then creates
// the bitmap and unpacks its rows. Each failed check throws through Fail, so no partly decoded
// bitmap is returned. Files of up to 8 bits a pixel stay indexed as pf8bit; the others become
// pf24bit.
TBitmap DecodeBmp(std::span<const std::uint8_t> data, const std::string& name) {
    // 14 bytes of file header and 12 of the shortest info header, which covers the two fields read
    // next.
    if (data.size() < 14 + 12)
        Fail(name, "truncated BMP header");
    std::uint32_t pixelOffset = Read32(&data[10]);
    std::uint32_t headerSize = Read32(&data[14]);
    // The sum is taken in 64 bits, so a huge header size cannot wrap round and pass.
    if (headerSize < 12 || 14 + std::uint64_t(headerSize) > data.size())
        Fail(name, "bad BMP header size");
    const std::uint8_t* h = &data[14];
    std::int64_t width, height;
    std::uint32_t bitCount, compression = 0, colorsUsed = 0;
    std::uint32_t masks[3] = {0, 0, 0};
    int paletteEntrySize = 4;
    // The old 12-byte header has 16-bit sizes, no compression field and three-byte palette
    // entries.
    if (headerSize == 12) {
        width = Read16(h + 4);
        height = std::int16_t(Read16(h + 6));
        bitCount = Read16(h + 10);
        paletteEntrySize = 3;
    } else {
        if (headerSize < 40)
            Fail(name, "bad BMP header size");
        width = std::int32_t(Read32(h + 4));
        height = std::int32_t(Read32(h + 8));
        bitCount = Read16(h + 14);
        compression = Read32(h + 16);
        colorsUsed = Read32(h + 32);
        if (compression == 3) {
            // The masks follow a 40-byte header, or are part of a longer one.
            if (14 + 40 + 12 > data.size())
                Fail(name, "truncated BMP bit masks");
            for (int i = 0; i < 3; ++i)
                masks[i] = Read32(h + 40 + 4 * i);
        }
    }
    // A negative height marks rows stored from the top down. With 64-bit values even the lowest
    // 32-bit height can be negated.
    bool topDown = height < 0;
    if (topDown)
        height = -height;
    // Both factors are below 2^32 in size, and the product of two 32-bit signed values fits in 64
    // bits, so the comparison is reliable.
    if (width <= 0 || height <= 0 || width * height > MaxPixels)
        Fail(name, "bad BMP dimensions");
    if (compression != 0 && compression != 3)
        Fail(name, "compressed BMP files are not supported");
    if (compression == 3 && bitCount != 16 && bitCount != 32)
        Fail(name, "bit masks need 16 or 32 bits per pixel");
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 && bitCount != 32)
        Fail(name, "unsupported BMP bit count " + std::to_string(bitCount));

    std::vector<TColor> palette;
    if (bitCount <= 8) {
        // A count of zero stands for the full palette, such as 16 entries at 4 bits. A shorter one
        // is accepted: pixels that index past its end read as black.
        std::uint32_t count = colorsUsed != 0 ? colorsUsed : (1u << bitCount);
        if (count > 256)
            Fail(name, "bad BMP palette size");
        std::uint64_t at = 14 + std::uint64_t(headerSize) + (compression == 3 ? 12 : 0);
        if (at + std::uint64_t(count) * paletteEntrySize > data.size())
            Fail(name, "truncated BMP palette");
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::uint8_t* e = &data[at + i * paletteEntrySize];
            palette.push_back(RGB(e[2], e[1], e[0]));
        }
    }
    // Plain 16-bit files carry no masks; their layout is five bits each of red, green and blue,
    // with the top bit unused.
    if (compression == 0 && bitCount == 16) {
        masks[0] = 0x7C00;
        masks[1] = 0x03E0;
        masks[2] = 0x001F;
    }

    // Rows are padded to a multiple of four bytes: 5 pixels at 24 bits are 120 bits, (120 + 31) /
    // 32 = 4 words, so 16 bytes.
    std::uint64_t stride = ((std::uint64_t(width) * bitCount + 31) / 32) * 4;
    // The offset is compared first so that the subtraction cannot wrap. After this check the row
    // loop needs no bounds tests on the data.
    if (pixelOffset > data.size() || stride * std::uint64_t(height) > data.size() - pixelOffset)
        Fail(name, "truncated BMP pixel data");

    TBitmap bitmap;
    // Set while the bitmap is still empty, so SetSize allocates once, in the final format. The
    // palette has to come later, because switching to pf8bit replaces it.
    bitmap.SetPixelFormat(bitCount <= 8 ? pf8bit : pf24bit);
    bitmap.SetSize(int(width), int(height));
    if (bitCount <= 8)
        bitmap.SetPalette(palette);
    TChannelMask red(masks[0]), green(masks[1]), blue(masks[2]);
    for (int y = 0; y < int(height); ++y) {
        // Files normally store the bottom row first, so with height 10 the bitmap's row 0 comes
        // from file row 9.
        const std::uint8_t* src =
            &data[pixelOffset + stride * std::uint64_t(topDown ? y : int(height) - 1 - y)];
        std::uint8_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < int(width); ++x) {
            switch (bitCount) {
            case 1:
                // The leftmost pixel is the highest bit of the byte.
                dst[x] = (src[x / 8] >> (7 - x % 8)) & 1;
                break;
            case 4:
                // Even columns are in the high four bits, odd ones in the low four.
                dst[x] = (src[x / 2] >> (x % 2 == 0 ? 4 : 0)) & 0xF;
                break;
            case 8:
                dst[x] = src[x];
                break;
            case 24:
                // The file's byte order is blue, green, red, the same as the bitmap's.
                std::memcpy(dst + 3 * x, src + 3 * x, 3);
                break;
            default: {
                std::uint32_t pixel = bitCount == 16 ? Read16(src + 2 * x) : Read32(src + 4 * x);
                // Without masks the fourth byte of a 32-bit pixel is padding and is not taken as
                // alpha.
                if (bitCount == 32 && compression == 0) {
                    std::memcpy(dst + 3 * x, src + 4 * x, 3);
                } else {
                    dst[3 * x] = blue.Extract(pixel);
                    dst[3 * x + 1] = green.Extract(pixel);
                    dst[3 * x + 2] = red.Extract(pixel);
                }
            }
            }
        }
    }
    return bitmap;
}

// Copies the codec's rows without reordering the channels, so they must arrive as blue, green, red
// and, where present, alpha, with no padding between rows.
TBitmap DecodePng(std::span<const std::uint8_t> data, const std::string& name) {
    TPngImage image = ReadPng(data, name, MaxPixels);
    TBitmap bitmap(image.Width, image.Height);
    int channels = image.Alpha ? 4 : 3;
    bool opaque = true;
    for (int y = 0; y < bitmap.Height(); ++y) {
        const std::uint8_t* src = image.Pixels.data() + std::size_t(y) * std::size_t(image.Width) * channels;
        std::uint8_t* dst = bitmap.ScanLine(y);
        for (int x = 0; x < bitmap.Width(); ++x) {
            std::memcpy(dst + 3 * x, src + channels * x, 3);
            if (image.Alpha && src[channels * x + 3] != 0xFF)
                opaque = false;
        }
    }
    if (image.Alpha && !opaque) {
        // The alpha plane is kept only when some pixel needs it.
        std::vector<std::uint8_t> plane(std::size_t(image.Width) * std::size_t(image.Height));
        // Both buffers run on from row to row without gaps, so one index serves both.
        for (std::size_t i = 0; i < plane.size(); ++i)
            plane[i] = image.Pixels[i * 4 + 3];
        bitmap.SetAlphaPlane(std::move(plane));
    }
    return bitmap;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& fileName) {
    std::ifstream in(fileName, std::ios::binary);
    if (!in)
        Fail(fileName, std::strerror(errno));
    // The stream buffer iterators take the bytes as they are, without skipping white space, and
    // need no file size beforehand.
    std::vector<std::uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        Fail(fileName, "read error");
    return data;
}

// PNG stores its numbers high byte first, the reverse of Read32.
std::uint32_t ReadBig32(const std::uint8_t* p) {
    return (std::uint32_t(p[0]) << 24) | (std::uint32_t(p[1]) << 16) | (std::uint32_t(p[2]) << 8) | p[3];
}

// A deflate stream grows at most 1032 times when inflated (two bits for a 258-byte copy).
constexpr std::uint64_t MaxInflateRatio = 1032;

} // namespace

// Tests whether the compressed data could possibly inflate to the size the header claims, without
// decoding it. False means that it could not; true only means that the codec may try.
bool PngDataCanHoldImage(std::span<const std::uint8_t> data) {
    // The signature, then IHDR: width, height, bit depth, colour type.
    if (data.size() < 8 + 8 + 13 || std::memcmp(&data[12], "IHDR", 4) != 0)
        return true; // the codec reports what is wrong
    // The signature takes 8 bytes and the chunk's length and type another 8, so width starts at
    // byte 16, height at 20, depth at 24 and colour type at 25.
    std::uint64_t width = ReadBig32(&data[16]), height = ReadBig32(&data[20]);
    int bitDepth = data[24];
    int channels;
    switch (data[25]) {
    case 2:
        channels = 3;
        break;
    case 4:
        channels = 2;
        break;
    case 6:
        channels = 4;
        break;
    default: // grey or palette
        channels = 1;
    }
    // Interlaced or not, the rows hold every pixel's bits at the least.
    std::uint64_t leastBytes = width * height * std::uint64_t(bitDepth * channels) / 8;
    std::uint64_t compressed = 0;
    // Walks the chunks, each a length, a type, the data and a four-byte checksum. The image data
    // may be split over several IDAT chunks, so their lengths are summed.
    for (std::size_t at = 8; at + 8 <= data.size();) {
        std::uint64_t length = ReadBig32(&data[at]);
        // A chunk cut off by the end of the data counts only with the bytes present; this also
        // keeps a false length from inflating the sum.
        std::uint64_t present = std::min<std::uint64_t>(length, data.size() - at - 8);
        if (std::memcmp(&data[at + 4], "IDAT", 4) == 0)
            compressed += present;
        if (std::memcmp(&data[at + 4], "IEND", 4) == 0)
            break;
        // Moves on by at least 12 bytes, so chunks of length zero cannot stall the loop.
        at += 8 + std::size_t(present) + 4;
    }
    // An 8-bit RGB picture of 1000 x 1000 needs 3,000,000 bytes, so it passes from 2906 compressed
    // bytes on: 2907 * 1032 = 3,000,024.
    return leastBytes <= (compressed + 1) * MaxInflateRatio;
}

void TBitmap::SetAlphaPlane(std::vector<std::uint8_t> plane) {
    // AlphaLine steps through the plane by FWidth, so a plane of another size would give wrong
    // rows or reads past its end.
    if (plane.size() != std::size_t(FWidth) * std::size_t(FHeight))
        throw std::invalid_argument("TBitmap::SetAlphaPlane: plane size differs from the bitmap's");
    FAlpha = std::move(plane);
}

void TBitmap::LoadFromMemory(std::span<const std::uint8_t> data, const std::string& name) {
    static constexpr std::uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // Decoding goes into a separate bitmap, so an exception leaves this one untouched.
    TBitmap loaded;
    if (data.size() >= 8 && std::memcmp(data.data(), PngSignature, 8) == 0)
        loaded = DecodePng(data, name);
    else if (data.size() >= 2 && data[0] == 'B' && data[1] == 'M')
        loaded = DecodeBmp(data, name);
    else if (data.empty())
        Fail(name, "the file is empty");
    else
        Fail(name, "neither a PNG nor a BMP file");
    // The assignment below would overwrite the transparency settings with the defaults of the
    // fresh bitmap; they belong to this object, not to the file, and are put back afterwards.
    bool transparent = FTransparent;
    TTransparentMode mode = FTransparentMode;
    TColor key = FTransparentColor;
    *this = loaded;
    FTransparent = transparent;
    FTransparentMode = mode;
    FTransparentColor = key;
}

void TBitmap::LoadFromFile(const std::string& fileName) {
    std::vector<std::uint8_t> data = ReadWholeFile(fileName);
    LoadFromMemory(data, fileName);
}

void TBitmap::LoadFromResourceName(const std::string& resourceName) {
    const TResource* resource = FindProgramResource(resourceName);
    // Checked before Data is read, as the lookup gives null for an unknown name.
    if (!resource)
        throw EInvalidGraphic("Cannot load picture resource '" + resourceName + "': no such resource");
    LoadFromMemory(resource->Data, "resource " + resourceName);
}

void TBitmap::SaveToPngFile(const std::string& fileName) const {
    // Works on a copy because the method is const and a palette bitmap has to be expanded. The
    // alpha plane survives the change of format.
    TBitmap copy(*this);
    copy.SetPixelFormat(pf24bit);
    std::vector<std::uint8_t> pixels;
    bool alpha = copy.HasAlpha();
    int channels = alpha ? 4 : 3;
    pixels.reserve(std::size_t(FWidth) * FHeight * channels);
    for (int y = 0; y < FHeight; ++y) {
        const std::uint8_t* row = copy.ScanLine(y);
        for (int x = 0; x < FWidth; ++x) {
            pixels.insert(pixels.end(), row + 3 * x, row + 3 * x + 3);
            if (alpha)
                pixels.push_back(copy.AlphaLine(y)[x]);
        }
    }
    if (Empty())
        throw EInvalidGraphic("Cannot save picture '" + fileName + "': the bitmap is empty");
    WritePng(fileName, TPngImage{FWidth, FHeight, alpha, std::move(pixels)});
}

// Keeps the bitmap's format, writing the palette and indexes in pf8bit and three bytes a pixel
// otherwise. The alpha plane is not written. The whole file is built in memory before the target
// is opened.
void TBitmap::SaveToBmpFile(const std::string& fileName) const {
    bool indexed = FFormat == pf8bit;
    std::uint32_t stride = ((std::uint32_t(FWidth) * (indexed ? 8 : 24) + 31) / 32) * 4;
    std::uint32_t paletteBytes = indexed ? std::uint32_t(FPalette.size()) * 4 : 0;
    // The pixels follow the 14-byte file header, the 40-byte info header and the palette. The
    // writes below must add up to exactly this offset.
    std::uint32_t offset = 14 + 40 + paletteBytes;
    std::uint32_t imageBytes = stride * std::uint32_t(FHeight);
    std::vector<std::uint8_t> out;
    out.reserve(offset + imageBytes);
    out.push_back('B');
    out.push_back('M');
    Put32(out, offset + imageBytes);
    Put32(out, 0);
    Put32(out, offset);
    Put32(out, 40);
    Put32(out, std::uint32_t(FWidth));
    // A positive height announces rows stored from the bottom up, which the row loop below has to
    // match.
    Put32(out, std::uint32_t(FHeight));
    Put16(out, 1);
    Put16(out, indexed ? 8 : 24);
    Put32(out, 0);
    Put32(out, imageBytes);
    Put32(out, 2835); // 72 dpi
    Put32(out, 2835);
    Put32(out, indexed ? std::uint32_t(FPalette.size()) : 0);
    Put32(out, 0);
    for (TColor c : indexed ? FPalette : std::vector<TColor>{}) {
        // Blue, green, red and a zero byte: the four-byte entry that DecodeBmp reads back.
        out.push_back(GetBValue(c));
        out.push_back(GetGValue(c));
        out.push_back(GetRValue(c));
        out.push_back(0);
    }
    int rowBytes = indexed ? FWidth : FWidth * 3;
    for (int y = FHeight - 1; y >= 0; --y) {
        const std::uint8_t* row = ScanLine(y);
        out.insert(out.end(), row, row + rowBytes);
        // Fills the row up to its stride: 5 indexed pixels have a stride of 8 and get 3 zero
        // bytes.
        out.insert(out.end(), stride - std::uint32_t(rowBytes), 0);
    }
    std::ofstream file(fileName, std::ios::binary | std::ios::trunc);
    if (!file)
        throw EInvalidGraphic("Cannot save picture '" + fileName + "': " + std::strerror(errno));
    file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    // Closed before the test, because buffered bytes may reach the disk only now and a failure
    // would otherwise go unnoticed.
    file.close();
    if (!file)
        throw EInvalidGraphic("Cannot save picture '" + fileName + "': write error");
}
