/*
 * Reads descriptions and resources out of package files kept as fixtures, for 32-bit and 64-bit
 * images alike, and then checks how bad files are refused. Whole files go through the path-based
 * calls, while the damage cases load a good image into memory, change one field and hand the bytes
 * to the image class. A refusal has to be an EPackageError whose text gives the reason; where a
 * fixture is loaded by path, the text has to name that path too.
 */
#include "platform/os/OsError.h"
#include "platform/os/PeResources.h"

#include <fstream>
#include <gtest/gtest.h>

namespace {

std::string Fixture(const std::string& Name) {
    return std::string(ORVL_OS_FIXTURES) + "/" + Name;
}

std::string Slurp(const std::string& Path) {
    std::ifstream File(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(File), {});
}

// The text windres put into the fixtures' DESCRIPTION resource, as UTF-8.
const std::string Description = "Orvalis Test Components \xE2\x80\x94 \xC3\xA9"
                                "dition \xC2\xAB"
                                "32/64\xC2\xBB";

// Passes only when the load throws EPackageError and its text holds both the full fixture path and
// the reason. A load that returns is recorded as a failure, and an exception of another type
// leaves the helper and fails the calling test.
void ExpectLoadError(const std::string& Name, const std::string& Reason) {
    try {
        GetPackageDescription(Fixture(Name));
        ADD_FAILURE() << Name << " loaded";
    } catch (const EPackageError& Error) {
        std::string Text = Error.what();
        EXPECT_NE(Text.find(Fixture(Name)), std::string::npos) << Text;
        EXPECT_NE(Text.find(Reason), std::string::npos) << Text;
    }
}

} // namespace

TEST(PeResources, ReadsTheDescriptionOfImagesMadeByTheToolchain) {
    struct TCase {
        const char* File;
        bool Is64Bit;
        std::string Expected;
    } Cases[] = {
        {"desc32.bpl", false, Description}, {"desc64.bpl", true, Description},
        {"nodesc32.bpl", false, ""},                                    // resources, but no DESCRIPTION
        {"nodesc64.bpl", true, ""},         {"nores32.bpl", false, ""}, // no resource directory at all
        {"nores64.bpl", true, ""},
    };
    for (const TCase& C : Cases) {
        EXPECT_EQ(GetPackageDescription(Fixture(C.File)), C.Expected) << C.File;
        EXPECT_EQ(TPeImage::LoadFromFile(Fixture(C.File)).Is64Bit(), C.Is64Bit) << C.File;
    }
}

TEST(PeResources, ResourceNamesCompareWithoutCaseAndOtherResourcesStayReachable) {
    TPeImage Image = TPeImage::LoadFromFile(Fixture("nodesc64.bpl"));
    std::string Data;
    // The name is asked for in lower case and must still match; the two lookups below show that a
    // name alone is not enough, since the type has to match as well.
    ASSERT_TRUE(Image.FindResource(RT_RCDATA_ID, "packageinfo", Data));
    EXPECT_EQ(Data.substr(0, 17), "not a description");
    EXPECT_FALSE(Image.FindResource(RT_RCDATA_ID, "DESCRIPTION", Data));
    EXPECT_FALSE(Image.FindResource(6, "PACKAGEINFO", Data)); // other type
}

TEST(PeResources, RefusesFilesThatAreNoValidImageNamingFileAndReason) {
    ExpectLoadError("notpe.bpl", "no \"MZ\" header");
    ExpectLoadError("truncated32.bpl", "truncated");
#ifdef _WIN32
    ExpectLoadError("missing.bpl", "Cannot open file"); // the system's own words follow, in its language
#else
    ExpectLoadError("missing.bpl", "No such file");
#endif
}

TEST(PeResources, DamagedHeadersAreReportedNotFollowed) {
    std::string Good = Slurp(Fixture("desc32.bpl"));
    ASSERT_GT(Good.size(), 0x200u);
    // Takes the low two of the four offset bytes at 0x3C, low byte first, which is enough while
    // the fixture's PE header starts below 65536. The casts to unsigned char keep a byte of 0x80
    // or more from turning negative before the shift.
    std::uint32_t Pe = static_cast<unsigned char>(Good[0x3C]) | static_cast<unsigned char>(Good[0x3D]) << 8;
    struct TCase {
        const char* Why;
        std::size_t Offset;
        std::string Bytes;
        const char* Reason;
    } Cases[] = {
        {"PE offset beyond the end", 0x3C, std::string("\xFF\xFF\x00\x00", 4), "truncated"},
        {"no PE signature", Pe, "XX", "no \"PE\" signature"},
        {"unknown optional header", Pe + 24, std::string("\x07\x01", 2), "neither PE32 nor PE32+"},
        {"section count far too high", Pe + 6, std::string("\xFF\x00", 2), "section table"},
    };
    // Offsets count from the four-byte signature: the section count lies 2 bytes into the file
    // header, at Pe + 6, and the optional header follows the 20-byte file header, at Pe + 24.
    for (const TCase& C : Cases) {
        // Each case starts from a fresh copy, so one field is wrong and the reason reported can be
        // traced to it.
        std::string Bad = Good;
        Bad.replace(C.Offset, C.Bytes.size(), C.Bytes);
        try {
            TPeImage("bad.bpl", Bad);
            ADD_FAILURE() << C.Why << ": accepted";
        } catch (const EPackageError& Error) {
            EXPECT_NE(std::string(Error.what()).find(C.Reason), std::string::npos)
                << C.Why << ": " << Error.what();
        }
    }
}
