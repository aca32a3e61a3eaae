// Package images must be read back by the platform's PE reader, which is what the registration uses,
// and by an independent tool where one is installed.
#include "tools/ide-sim/PeImageWriter.h"

#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"
#include "platform/os/TextCodec.h"
#include "tests/tools/ToolTestSupport.h"

#include <cstdio>

namespace {

TResource Rcdata(const std::string& Name, const std::string& Data, std::uint16_t Language = 0) {
    TResource Resource;
    Resource.Type = TResourceId::FromNumber(RT_RCDATA_RES);
    Resource.Name = TResourceId::FromText(Name);
    Resource.Language = Language;
    Resource.Data = Data;
    return Resource;
}

std::string Utf16z(const std::string& Text) {
    return Utf8ToUtf16Le(Text) + std::string(2, '\0');
}

std::uint32_t Read32(const std::string& Bytes, std::size_t Offset) {
    return std::uint8_t(Bytes[Offset]) | std::uint8_t(Bytes[Offset + 1]) << 8 |
           std::uint8_t(Bytes[Offset + 2]) << 16 | std::uint32_t(std::uint8_t(Bytes[Offset + 3])) << 24;
}

TEST(PackageImage, DescriptionReadsBackThroughThePlatformReader) {
    // Non-ASCII text travels as UTF-16; the empty text is a present but empty description.
    for (const std::string& Description : {std::string("ORVL Application Components"),
                                           std::string("Composants d'été — Größe 中"), std::string()}) {
        TTempFolder Temp;
        PutFile(Temp / "p.bpl", BuildPackageImage({}, {Rcdata("DESCRIPTION", Utf16z(Description))}));
        EXPECT_EQ(GetPackageDescription(Temp / "p.bpl"), Description);
        const TPeImage Image = TPeImage::LoadFromFile(Temp / "p.bpl");
        EXPECT_FALSE(Image.Is64Bit());
    }
}

TEST(PackageImage, WithoutDescriptionTheReaderFindsNone) {
    TTempFolder Temp;
    PutFile(Temp / "p.bpl", BuildPackageImage({}, {Rcdata("PACKAGEINFO", "x")}));
    EXPECT_EQ(GetPackageDescription(Temp / "p.bpl"), "");
    PutFile(Temp / "empty.bpl", BuildPackageImage({}, {}));
    EXPECT_EQ(GetPackageDescription(Temp / "empty.bpl"), "");
}

TEST(PackageImage, EveryResourceOfAMixedDirectoryIsFound) {
    // Named and numbered entries in one directory, several languages of one name, sizes that are not
    // multiples of the alignment: the directory order and offsets must all hold.
    std::vector<TResource> Resources;
    for (int I = 0; I < 12; ++I)
        Resources.push_back(
            Rcdata("NAME" + std::to_string(I), std::string(std::size_t(I * 7 + 1), char('a' + I))));
    TResource Numbered = Rcdata("", "numbered");
    Numbered.Name = TResourceId::FromNumber(7);
    Resources.push_back(Numbered);
    Resources.push_back(Rcdata("LANGS", "neutral", 0));
    Resources.push_back(Rcdata("LANGS", "english", 0x409));
    TResource Bitmap = Rcdata("TORVLED", std::string(1768, '\x40'));
    Bitmap.Type = TResourceId::FromNumber(RT_BITMAP_ID);
    Resources.push_back(Bitmap);

    TTempFolder Temp;
    PutFile(Temp / "p.bpl", BuildPackageImage({}, Resources));
    const TPeImage Image = TPeImage::LoadFromFile(Temp / "p.bpl");
    for (int I = 0; I < 12; ++I) {
        std::string Data;
        ASSERT_TRUE(Image.FindResource(RT_RCDATA_ID, "name" + std::to_string(I), Data)) << I;
        EXPECT_EQ(Data, std::string(std::size_t(I * 7 + 1), char('a' + I))) << I;
    }
    std::string Data;
    ASSERT_TRUE(Image.FindResource(RT_RCDATA_ID, "LANGS", Data));
    EXPECT_EQ(Data, "neutral") << "the first language is the one read";
    ASSERT_TRUE(Image.FindResource(RT_BITMAP_ID, "TORVLED", Data));
    EXPECT_EQ(Data.size(), 1768u);
    EXPECT_FALSE(Image.FindResource(RT_RCDATA_ID, "TORVLED", Data)) << "a name of another type";
}

TEST(PackageImage, HeaderFieldsFollowTheOptions) {
    TPackageImageOptions Options;
    Options.ImageBase = 0x00500000;
    Options.StackCommit = 0x2000;
    Options.StackReserve = 0x200000;
    const std::string Image = BuildPackageImage(Options, {Rcdata("DESCRIPTION", Utf16z("x"))});
    ASSERT_EQ(Image.compare(0, 2, "MZ"), 0);
    const std::size_t Pe = Read32(Image, 0x3C);
    ASSERT_EQ(Image.compare(Pe, 4, std::string("PE\0\0", 4)), 0);
    const std::size_t Optional = Pe + 24;
    EXPECT_EQ(Read32(Image, Pe + 4) & 0xFFFF, 0x014Cu) << "i386";
    EXPECT_EQ(Read32(Image, Pe + 20) >> 16 & 0x2000, 0x2000u) << "DLL flag";
    EXPECT_EQ(Read32(Image, Optional + 28), 0x00500000u);
    EXPECT_EQ(Read32(Image, Optional + 72), 0x200000u);
    EXPECT_EQ(Read32(Image, Optional + 76), 0x2000u);
    EXPECT_EQ(Read32(Image, Optional + 64), PeChecksum(Image, Optional + 64));
    EXPECT_EQ(Image.size() % 0x200, 0u);
}

// The 64-bit compiler's image: x64 machine, the PE32+ optional header with its 64-bit image base and
// stack sizes (and no base of data), read back by the platform's reader as 64-bit.
TEST(PackageImage, A64BitImageHasThePe32PlusHeaders) {
    TPackageImageOptions Options;
    Options.ImageBase = 0x00500000;
    Options.StackCommit = 0x2000;
    Options.StackReserve = 0x200000;
    Options.Pe32Plus = true;
    const std::string Image = BuildPackageImage(Options, {Rcdata("DESCRIPTION", Utf16z("Orv 64"))});
    const std::size_t Pe = Read32(Image, 0x3C);
    ASSERT_EQ(Image.compare(Pe, 4, std::string("PE\0\0", 4)), 0);
    const std::size_t Optional = Pe + 24;
    EXPECT_EQ(Read32(Image, Pe + 4) & 0xFFFF, 0x8664u) << "x64";
    EXPECT_EQ(Read32(Image, Pe + 20) & 0xFFFF, 0xF0u) << "optional header size";
    EXPECT_EQ(Read32(Image, Pe + 20) >> 16 & 0x2100, 0x2000u) << "a DLL, not marked 32-bit";
    EXPECT_EQ(Read32(Image, Optional) & 0xFFFF, 0x20Bu) << "PE32+";
    EXPECT_EQ(Read32(Image, Optional + 24), 0x00500000u);
    EXPECT_EQ(Read32(Image, Optional + 28), 0u) << "high half of the image base";
    EXPECT_EQ(Read32(Image, Optional + 72), 0x200000u);
    EXPECT_EQ(Read32(Image, Optional + 80), 0x2000u);
    EXPECT_EQ(Read32(Image, Optional + 108), 16u) << "data directories";
    EXPECT_EQ(Read32(Image, Optional + 64), PeChecksum(Image, Optional + 64));
    TTempFolder Temp;
    PutFile(Temp / "p.bpl", Image);
    EXPECT_TRUE(TPeImage::LoadFromFile(Temp / "p.bpl").Is64Bit());
    EXPECT_EQ(GetPackageDescription(Temp / "p.bpl"), "Orv 64");
}

TEST(PackageImage, RefusesDuplicatesAndAnUnalignedBase) {
    EXPECT_THROW(BuildPackageImage({}, {Rcdata("A", "1"), Rcdata("a", "2")}), std::invalid_argument)
        << "names are stored in capitals, so these collide";
    TPackageImageOptions Options;
    Options.ImageBase = 0x00401000;
    EXPECT_THROW(BuildPackageImage(Options, {}), std::invalid_argument);
}

TEST(PackageImage, ChecksumMatchesAHandComputedSum) {
    // The field at 2..5 counts as zero; the odd last byte is a word of its own; the length is added.
    const std::string Bytes("\x01\x02\xAA\xBB\xCC\xDD\xEE", 7);
    EXPECT_EQ(PeChecksum(Bytes, 2), 0x0201u + 0x00EEu + 7u);
    // Carries fold back into the low 16 bits.
    const std::string Big("\xFF\xFF\xFF\xFF\x00\x00\x00\x00", 8);
    EXPECT_EQ(PeChecksum(Big, 4), 0xFFFFu + 8u);
}

TEST(PackageImage, AnIndependentReaderAcceptsTheImage) {
    if (std::system("command -v x86_64-w64-mingw32-objdump >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "mingw-w64 binutils are not installed";
    TTempFolder Temp;
    PutFile(Temp / "p.bpl", BuildPackageImage({}, {Rcdata("DESCRIPTION", Utf16z("Orv Display"))}));
    FILE* Pipe = popen(("x86_64-w64-mingw32-objdump -p '" + (Temp / "p.bpl") + "' 2>&1").c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    std::string Output;
    char Buffer[512];
    std::size_t Got;
    while ((Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, Got);
    EXPECT_EQ(pclose(Pipe), 0) << Output;
    EXPECT_NE(Output.find("file format pei-i386"), std::string::npos) << Output;
    EXPECT_NE(Output.find("]: DESCRIPTION"), std::string::npos) << Output;

    TPackageImageOptions Wide;
    Wide.Pe32Plus = true;
    PutFile(Temp / "p64.bpl", BuildPackageImage(Wide, {Rcdata("DESCRIPTION", Utf16z("Orv Display"))}));
    Pipe = popen(("x86_64-w64-mingw32-objdump -p '" + (Temp / "p64.bpl") + "' 2>&1").c_str(), "r");
    ASSERT_NE(Pipe, nullptr);
    Output.clear();
    while ((Got = fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Output.append(Buffer, Got);
    EXPECT_EQ(pclose(Pipe), 0) << Output;
    EXPECT_NE(Output.find("file format pei-x86-64"), std::string::npos) << Output;
    EXPECT_NE(Output.find("]: DESCRIPTION"), std::string::npos) << Output;
}

} // namespace
