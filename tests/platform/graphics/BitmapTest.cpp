#include "platform/graphics/Bitmap.h"
#include "platform/graphics/Canvas.h"
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/Picture.h"

#include "resources/Resources.h"

#include "PixelArt.h"

#include <gtest/gtest.h>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// A scratch folder under the build tree, emptied per test.
class BitmapFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        FDir = std::filesystem::path(ORVL_BINARY_DIR) / "test-scratch" /
               ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::remove_all(FDir);
        std::filesystem::create_directories(FDir);
    }
    std::string PathOf(const std::string& name) const { return (FDir / name).string(); }
    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(PathOf(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    std::vector<std::uint8_t> Read(const std::string& name) const {
        std::ifstream in(PathOf(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    std::filesystem::path FDir;
};

TBitmap Sample() {
    TBitmap b(5, 3);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x)
            b.Canvas().SetPixels(x, y, RGB(std::uint8_t(50 * x), std::uint8_t(100 * y), std::uint8_t(x + y)));
    return b;
}

void ExpectSamePixels(const TBitmap& a, const TBitmap& b) {
    ASSERT_EQ(a.Width(), b.Width());
    ASSERT_EQ(a.Height(), b.Height());
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x)
            ASSERT_EQ(a.Pixel(x, y), b.Pixel(x, y)) << x << ", " << y;
}

} // namespace

TEST(BitmapTest, RowsHoldBlueGreenRedBytes) {
    TBitmap b(2, 2);
    b.Canvas().SetPixels(1, 1, RGB(10, 20, 30));
    const std::uint8_t* row = b.ScanLine(1);
    EXPECT_EQ(row[3], 30);
    EXPECT_EQ(row[4], 20);
    EXPECT_EQ(row[5], 10);
    b.ScanLine(0)[0] = 99;
    EXPECT_EQ(b.Canvas().Pixels(0, 0), RGB(255, 255, 99));
}

TEST(BitmapTest, ResizingKeepsTheTopLeftPixelsAndWhitensNewOnes) {
    TBitmap b = Sample();
    b.SetSize(7, 2);
    EXPECT_EQ(b.Pixel(4, 1), RGB(200, 100, 5));
    EXPECT_EQ(b.Pixel(5, 0), clWhite);
    b.SetSize(0, 0);
    EXPECT_TRUE(b.Empty());
}

TEST(BitmapTest, PaletteBitmapSwitchesToTwentyFourBits) {
    TBitmap b;
    b.SetPixelFormat(pf8bit);
    b.SetSize(3, 1);
    b.SetPalette({clRed, clLime, RGB(1, 2, 3)});
    b.ScanLine(0)[0] = 2;
    b.ScanLine(0)[1] = 1;
    b.ScanLine(0)[2] = 0;
    b.SetPixelFormat(pf24bit);
    EXPECT_EQ(b.Pixel(0, 0), RGB(1, 2, 3));
    EXPECT_EQ(b.Pixel(1, 0), clLime);
    EXPECT_EQ(b.Pixel(2, 0), clRed);

    // Back to 8 bits: three colours fit the palette exactly.
    b.SetPixelFormat(pf8bit);
    EXPECT_EQ(b.Palette().size(), 3u);
    EXPECT_EQ(b.Pixel(0, 0), RGB(1, 2, 3));
}

TEST(BitmapTest, CheckDotResourceHoldsTheListedPalettePixels) {
    ASSERT_NE(FindProgramResource("circ3d"), nullptr); // resource names ignore case
    TBitmap dot;
    dot.LoadFromResourceName("CIRC3D");
    ASSERT_EQ(dot.PixelFormat(), pf8bit);
    ASSERT_EQ(dot.Width(), 8);
    ASSERT_EQ(dot.Height(), 8);
    const std::vector<std::string> rows = {"WWWWWWWW", "WWOKKWWW", "WONGKKWW", "WKGKKKWW",
                                           "WKKKKKWW", "WWKKKWWW", "WWWWWWWW", "WWWWWWWW"};
    auto colour = [](char c) {
        switch (c) {
        case 'W':
            return RGB(255, 255, 255);
        case 'K':
            return RGB(0, 0, 0);
        case 'O':
            return RGB(96, 64, 0);
        case 'N':
            return RGB(128, 64, 0);
        default:
            return RGB(0, 64, 0);
        }
    };
    dot.SetPixelFormat(pf24bit);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(dot.Pixel(x, y), colour(rows[std::size_t(y)][std::size_t(x)])) << x << ", " << y;
    EXPECT_EQ(dot.TransparentColor(), clWhite);
}

TEST_F(BitmapFileTest, PngAndBmpRoundTrips) {
    TBitmap original = Sample();
    original.SaveToPngFile(PathOf("a.png"));
    original.SaveToBmpFile(PathOf("a.bmp"));
    for (const char* name : {"a.png", "a.bmp"}) {
        TBitmap loaded;
        loaded.LoadFromFile(PathOf(name));
        SCOPED_TRACE(name);
        ExpectSamePixels(loaded, original);
    }
    // An 8-bit bitmap is written with its palette and read back as one.
    TBitmap indexed = Sample();
    indexed.SetPixelFormat(pf8bit);
    indexed.SaveToBmpFile(PathOf("i.bmp"));
    TBitmap loaded;
    loaded.LoadFromFile(PathOf("i.bmp"));
    EXPECT_EQ(loaded.PixelFormat(), pf8bit);
    ExpectSamePixels(loaded, original);
}

namespace {

// A BMP file with a 40-byte header: palette entries (blue, green, red, 0), optional bit masks, and rows as
// stored (each already padded to four bytes).
std::vector<std::uint8_t> MakeBmp(int width, int height, int bits, std::uint32_t compression,
                                  const std::vector<std::uint32_t>& palette,
                                  const std::vector<std::uint32_t>& masks,
                                  const std::vector<std::uint8_t>& pixels) {
    std::vector<std::uint8_t> out;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i)
            out.push_back(std::uint8_t(v >> (8 * i)));
    };
    std::uint32_t offset = 14 + 40 + 4 * std::uint32_t(masks.size() + palette.size());
    out.push_back('B');
    out.push_back('M');
    put(offset + std::uint32_t(pixels.size()), 4);
    put(0, 4);
    put(offset, 4);
    put(40, 4);
    put(std::uint32_t(width), 4);
    put(std::uint32_t(height), 4);
    put(1, 2);
    put(std::uint32_t(bits), 2);
    put(compression, 4);
    put(std::uint32_t(pixels.size()), 4);
    put(0, 4);
    put(0, 4);
    put(std::uint32_t(palette.size()), 4);
    put(0, 4);
    for (std::uint32_t m : masks)
        put(m, 4);
    for (std::uint32_t c : palette)
        put(c, 4);
    out.insert(out.end(), pixels.begin(), pixels.end());
    return out;
}

} // namespace

TEST(BitmapTest, BmpVariantsDecodeToTheSamePixels) {
    // Every file holds the 2 x 2 image  red  lime / blue  white  (top row first).
    const std::vector<TColor> expected = {clRed, clLime, clBlue, clWhite};
    const std::vector<std::uint32_t> palette = {0x000000FF /* blue */, 0x00FFFFFF, 0x00FF0000 /* red */,
                                                0x0000FF00 /* lime */};
    struct Case {
        const char* Why;
        std::vector<std::uint8_t> File;
    } cases[] = {
        {"4 bits, bottom-up", MakeBmp(2, 2, 4, 0, palette, {}, {0x01, 0, 0, 0, 0x23, 0, 0, 0})},
        {"8 bits, top-down", MakeBmp(2, -2, 8, 0, palette, {}, {2, 3, 0, 0, 0, 1, 0, 0})},
        {"24 bits, rows padded",
         MakeBmp(2, 2, 24, 0, {}, {}, {0xFF, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0})},
        {"16 bits, 5-5-5", MakeBmp(2, 2, 16, 0, {}, {}, {0x1F, 0x00, 0xFF, 0x7F, 0x00, 0x7C, 0xE0, 0x03})},
        {"32 bits, bit masks", MakeBmp(2, 2, 32, 3, {}, {0xFF000000, 0x00FF0000, 0x0000FF00},
                                       {0, 0xFF, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0xFF, 0, 0, 0xFF, 0})},
    };
    for (const Case& c : cases) {
        TBitmap b;
        b.LoadFromMemory(c.File, c.Why);
        b.SetPixelFormat(pf24bit);
        ASSERT_EQ(b.Width(), 2) << c.Why;
        ASSERT_EQ(b.Height(), 2) << c.Why;
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(b.Pixel(i % 2, i / 2), expected[std::size_t(i)]) << c.Why << ", pixel " << i;
    }
    TBitmap b;
    EXPECT_THROW(b.LoadFromMemory(MakeBmp(2, 2, 8, 1, palette, {}, {0, 0, 0, 0}), "rle"), EInvalidGraphic);
    EXPECT_THROW(b.LoadFromMemory(MakeBmp(2, 2, 8, 0, std::vector<std::uint32_t>(300), {}, {}), "palette"),
                 EInvalidGraphic);
}

TEST_F(BitmapFileTest, PngAlphaIsKeptAndBlendedByDraw) {
    TBitmap b(2, 1);
    b.Fill(clBlack);
    b.SetAlphaPlane({255, 128});
    b.SaveToPngFile(PathOf("alpha.png"));
    TBitmap loaded;
    loaded.LoadFromFile(PathOf("alpha.png"));
    ASSERT_TRUE(loaded.HasAlpha());
    TBitmap target = WhiteBitmap(2, 1);
    target.Canvas().Draw(0, 0, loaded);
    EXPECT_EQ(target.Pixel(0, 0), clBlack);
    EXPECT_EQ(target.Pixel(1, 0), RGB(127, 127, 127)); // 255 * 127 / 255, rounded
}

TEST_F(BitmapFileTest, BadFilesRaiseAnErrorNamingTheFileAndKeepTheOldPicture) {
    std::vector<std::uint8_t> png = [&] {
        Sample().SaveToPngFile(PathOf("good.png"));
        return Read("good.png");
    }();
    std::vector<std::uint8_t> bmp = [&] {
        Sample().SaveToBmpFile(PathOf("good.bmp"));
        return Read("good.bmp");
    }();
    std::vector<std::uint8_t> cutPng(png.begin(), png.begin() + std::ptrdiff_t(png.size() / 2));
    std::vector<std::uint8_t> cutBmp(bmp.begin(), bmp.begin() + 60);
    std::vector<std::uint8_t> badCrc = png;
    badCrc[40] ^= 0xFF; // inside the first chunk's data
    std::vector<std::uint8_t> hugeBmp = bmp;
    hugeBmp[18] = 0xFF; // width far beyond the pixel data
    hugeBmp[19] = 0xFF;
    struct Case {
        const char* Name;
        std::vector<std::uint8_t> Bytes;
    } cases[] = {{"cut.png", cutPng},   {"crc.png", badCrc}, {"cut.bmp", cutBmp},
                 {"huge.bmp", hugeBmp}, {"empty.png", {}},   {"text.bmp", {'h', 'e', 'l', 'l', 'o'}}};
    for (const Case& c : cases) {
        Write(c.Name, c.Bytes);
        TBitmap b = WhiteBitmap(2, 2);
        try {
            b.LoadFromFile(PathOf(c.Name));
            ADD_FAILURE() << c.Name << " loaded";
        } catch (const EInvalidGraphic& e) {
            EXPECT_NE(std::string(e.what()).find(PathOf(c.Name)), std::string::npos) << e.what();
        }
        EXPECT_EQ(b.Width(), 2) << c.Name;
    }
    try {
        TPicture p;
        p.LoadFromFile(PathOf("missing.png"));
        ADD_FAILURE() << "missing file loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("missing.png"), std::string::npos) << e.what();
    }
    TBitmap b;
    EXPECT_THROW(b.LoadFromResourceName("NO_SUCH_PICTURE"), EInvalidGraphic);
    EXPECT_THROW(Sample().SaveToPngFile(PathOf("no-folder/x.png")), EInvalidGraphic);
}

TEST(PictureTest, AssignCopiesContentAndRaisesOnChange) {
    TPicture a, b;
    int changes = 0;
    b.OnChange = [&] { ++changes; };
    EXPECT_TRUE(a.Empty());
    EXPECT_EQ(a.Graphic(), nullptr);
    a.SetBitmap(Sample());
    b.Assign(a);
    EXPECT_EQ(changes, 1);
    ASSERT_FALSE(b.Empty());
    EXPECT_NE(b.Graphic(), a.Graphic());
    EXPECT_EQ(b.Width(), 5);
    b.Assign(b);
    EXPECT_EQ(changes, 1);
    b.Clear();
    EXPECT_TRUE(b.Empty());
    EXPECT_EQ(changes, 2);
}

namespace {

// The PNG chunk checksum (CRC-32 of ISO 3309), so that the tests frame chunks without a library.
std::uint32_t Crc32(const std::vector<std::uint8_t>& bytes) {
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t n = 0; n < 256; ++n) {
            std::uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (std::uint8_t b : bytes)
        c = table[(c ^ b) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(std::uint8_t(v >> shift));
}

// A PNG file of the given chunks, each framed with its length and CRC.
std::vector<std::uint8_t>
PngOf(const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& chunks) {
    std::vector<std::uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    for (const auto& [type, body] : chunks) {
        PutBig32(out, std::uint32_t(body.size()));
        std::vector<std::uint8_t> typed(type.begin(), type.end());
        typed.insert(typed.end(), body.begin(), body.end());
        out.insert(out.end(), typed.begin(), typed.end());
        PutBig32(out, Crc32(typed));
    }
    return out;
}

#ifndef _WIN32
// How much the peak memory of a process grows while it loads Bytes (in kB), measured in a child so
// that a large allocation cannot hurt the tests. The load's outcome is written to Outcome.
long PeakGrowthOfLoadingKb(const std::vector<std::uint8_t>& bytes, std::string& outcome) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0)
        return -1;
    pid_t pid = fork();
    if (pid == 0) {
        close(pipeEnds[0]);
        rusage before{}, after{};
        getrusage(RUSAGE_SELF, &before);
        std::string result = "loaded";
        try {
            TBitmap b;
            b.LoadFromMemory(bytes, "claim.png");
        } catch (const EInvalidGraphic& e) {
            result = e.what();
        }
        getrusage(RUSAGE_SELF, &after);
        std::string report = std::to_string(after.ru_maxrss - before.ru_maxrss) + " " + result;
        ssize_t ignored = write(pipeEnds[1], report.data(), report.size());
        (void)ignored;
        _exit(0);
    }
    close(pipeEnds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t n; (n = read(pipeEnds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, std::size_t(n));
    close(pipeEnds[0]);
    waitpid(pid, nullptr, 0);
    std::size_t space = report.find(' ');
    if (space == std::string::npos)
        return -1;
    outcome = report.substr(space + 1);
    return std::stol(report.substr(0, space));
}

#endif

} // namespace

#ifndef _WIN32
TEST(BitmapTest, ASmallPngClaimingAHugePictureIsRefusedBeforeItsPixelsAreAllocated) {
    // 16,000 x 16,000 RGB pixels claimed; the image data holds a few bytes.
    std::vector<std::uint8_t> header;
    PutBig32(header, 16000);
    PutBig32(header, 16000);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    // Four zero bytes, deflated.
    std::vector<std::uint8_t> deflated = {0x78, 0xDA, 0x63, 0x60, 0x60, 0x60,
                                          0x00, 0x00, 0x00, 0x04, 0x00, 0x01};
    std::vector<std::uint8_t> claim = PngOf({{"IHDR", header}, {"IDAT", deflated}, {"IEND", {}}});
    ASSERT_EQ(claim.size(), 69u);
    std::string outcome;
    long growthKb = PeakGrowthOfLoadingKb(claim, outcome);
    EXPECT_NE(outcome.find("claim.png"), std::string::npos) << outcome;
    EXPECT_NE(outcome.find("16000 x 16000"), std::string::npos) << outcome;
    EXPECT_LT(growthKb, 16 * 1024) << "peak memory grew by " << growthKb << " kB";
}

#else
TEST(BitmapTest, ASmallPngClaimingAHugePictureIsRefusedByTheSystemsCodecToo) {
    std::vector<std::uint8_t> header;
    PutBig32(header, 16000);
    PutBig32(header, 16000);
    header.insert(header.end(), {8, 2, 0, 0, 0});
    std::vector<std::uint8_t> deflated = {0x78, 0xDA, 0x63, 0x60, 0x60, 0x60,
                                          0x00, 0x00, 0x00, 0x04, 0x00, 0x01};
    std::vector<std::uint8_t> claim = PngOf({{"IHDR", header}, {"IDAT", deflated}, {"IEND", {}}});
    TBitmap bitmap;
    try {
        bitmap.LoadFromMemory(claim, "claim.png");
        ADD_FAILURE() << "loaded";
    } catch (const EInvalidGraphic& e) {
        EXPECT_NE(std::string(e.what()).find("far too short for 16000 x 16000"), std::string::npos)
            << e.what();
    }
}
#endif

TEST_F(BitmapFileTest, APngThatCompressesAsFarAsDeflateGoesStillLoads) {
    // Black rows compress about a thousand times, close to what deflate can reach at all.
    TBitmap black(3000, 2000);
    black.Canvas().Brush().SetColor(clBlack);
    black.Canvas().FillRect(TRect{0, 0, 3000, 2000});
    black.SaveToPngFile(PathOf("black.png"));
    std::vector<std::uint8_t> bytes = Read("black.png");
    EXPECT_GT(3000.0 * 2000 * 3 / double(bytes.size()), 500.0) << bytes.size() << " bytes";
    TBitmap loaded;
    loaded.LoadFromFile(PathOf("black.png"));
    EXPECT_EQ(loaded.Width(), 3000);
    EXPECT_EQ(loaded.Height(), 2000);
    EXPECT_EQ(loaded.Pixel(2999, 1999), clBlack);
}
