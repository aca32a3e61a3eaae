#include "platform/os/PeResources.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/TextCodec.h"

namespace {

std::uint16_t U16(std::string_view B, std::size_t At) {
    return static_cast<std::uint16_t>(static_cast<unsigned char>(B[At]) |
                                      static_cast<unsigned char>(B[At + 1]) << 8);
}

std::uint32_t U32(std::string_view B, std::size_t At) {
    return static_cast<std::uint32_t>(U16(B, At)) | static_cast<std::uint32_t>(U16(B, At + 2)) << 16;
}

bool Fits(std::size_t Size, std::uint64_t At, std::uint64_t Length) {
    return At <= Size && Length <= Size - At;
}

constexpr std::size_t DirectoryHeaderSize = 16;
constexpr std::size_t DirectoryEntrySize = 8;
constexpr std::size_t DataEntrySize = 16;
constexpr std::uint32_t HighBit = 0x80000000u;

[[noreturn]] void CannotLoad(const std::string& FileName, const std::string& Reason) {
    throw EPackageError(FileName, Reason);
}

} // namespace

TPeImage::TPeImage(std::string FileName, std::string Bytes)
    : FFileName(std::move(FileName)), FBytes(std::move(Bytes)) {
    auto Fail = [&](const std::string& Reason) { CannotLoad(FFileName, Reason); };
    std::string_view B = FBytes;
    const std::size_t Size = B.size();
    if (Size < 64 || B[0] != 'M' || B[1] != 'Z')
        Fail("the file is not a Windows image (no \"MZ\" header)");
    std::uint32_t PeOffset = U32(B, 0x3C);
    if (!Fits(Size, PeOffset, 24))
        Fail("the file is truncated (the PE header lies beyond its end)");
    if (B.substr(PeOffset, 4) != std::string_view("PE\0\0", 4))
        Fail("the file is not a Windows image (no \"PE\" signature)");
    std::size_t Coff = PeOffset + 4;
    std::uint16_t SectionCount = U16(B, Coff + 2);
    std::uint16_t OptionalSize = U16(B, Coff + 16);
    std::size_t Optional = Coff + 20;
    if (OptionalSize < 2 || !Fits(Size, Optional, OptionalSize))
        Fail("the file is truncated (the optional header lies beyond its end)");
    std::uint16_t Magic = U16(B, Optional);
    std::size_t CountAt = 0, DirectoriesAt = 0;
    if (Magic == 0x10B) {
        CountAt = 92, DirectoriesAt = 96;
    } else if (Magic == 0x20B) {
        CountAt = 108, DirectoriesAt = 112;
        FIs64Bit = true;
    } else {
        Fail("the optional header is neither PE32 nor PE32+");
    }
    if (OptionalSize < DirectoriesAt)
        Fail("the optional header is too short");
    std::uint32_t DirectoryCount = U32(B, Optional + CountAt);
    constexpr std::uint32_t ResourceIndex = 2;
    if (DirectoryCount > ResourceIndex && OptionalSize >= DirectoriesAt + (ResourceIndex + 1) * 8) {
        FResourceRva = U32(B, Optional + DirectoriesAt + ResourceIndex * 8);
        FResourceSize = U32(B, Optional + DirectoriesAt + ResourceIndex * 8 + 4);
    }

    std::size_t Table = Optional + OptionalSize;
    if (!Fits(Size, Table, static_cast<std::uint64_t>(SectionCount) * 40))
        Fail("the file is truncated (the section table lies beyond its end)");
    for (std::uint16_t I = 0; I < SectionCount; ++I) {
        std::size_t At = Table + static_cast<std::size_t>(I) * 40;
        TSection Section{U32(B, At + 12), U32(B, At + 8), U32(B, At + 20), U32(B, At + 16)};
        if (Section.RawSize > 0 && !Fits(Size, Section.RawOffset, Section.RawSize))
            Fail("the file is truncated (section " + std::to_string(I + 1) + " lies beyond its end)");
        FSections.push_back(Section);
    }
    if (FResourceRva != 0 || FResourceSize != 0) {
        auto Mapped = [&](std::uint32_t Rva) {
            for (const TSection& S : FSections) {
                std::uint32_t Span = S.VirtualSize > S.RawSize ? S.VirtualSize : S.RawSize;
                if (Rva >= S.VirtualAddress && Rva - S.VirtualAddress < Span &&
                    Rva - S.VirtualAddress < S.RawSize)
                    return true;
            }
            return false;
        };
        if (!Mapped(FResourceRva))
            Fail("the resource directory lies outside every section");
    }
}

TPeImage TPeImage::LoadFromFile(const std::string& FileName) {
    std::string Bytes;
    try {
        Bytes = ReadFileBytes(FileName);
    } catch (const EFOpenError& Error) {
        throw EPackageError(FileName, Error.what());
    }
    return TPeImage(FileName, std::move(Bytes));
}

bool TPeImage::FindResource(std::uint16_t TypeId, std::string_view Name, std::string& Data) const {
    if (FResourceRva == 0 && FResourceSize == 0)
        return false;
    std::string_view B = FBytes;
    auto Fail = [&](const std::string& Reason) {
        CannotLoad(FFileName, "the resource directory is damaged (" + Reason + ")");
    };
    // File offset of Length bytes at an address of the loaded image, all inside one section's data.
    auto Offset = [&](std::uint64_t Rva, std::uint64_t Length) -> std::size_t {
        for (const TSection& S : FSections) {
            if (Rva >= S.VirtualAddress && Rva - S.VirtualAddress <= S.RawSize &&
                Length <= S.RawSize - (Rva - S.VirtualAddress))
                return static_cast<std::size_t>(S.RawOffset + (Rva - S.VirtualAddress));
        }
        CannotLoad(FFileName, "the resource directory is damaged (an entry lies outside the image's data)");
    };
    // The entries of the directory at Relative (from the resource directory's start).
    struct TEntry {
        std::uint32_t Name;
        std::uint32_t Target;
    };
    auto Entries = [&](std::uint32_t Relative) {
        std::size_t At = Offset(static_cast<std::uint64_t>(FResourceRva) + Relative, DirectoryHeaderSize);
        std::uint32_t Count = static_cast<std::uint32_t>(U16(B, At + 12)) + U16(B, At + 14);
        std::size_t First = Offset(static_cast<std::uint64_t>(FResourceRva) + Relative + DirectoryHeaderSize,
                                   static_cast<std::uint64_t>(Count) * DirectoryEntrySize);
        std::vector<TEntry> List;
        List.reserve(Count);
        for (std::uint32_t I = 0; I < Count; ++I)
            List.push_back(
                {U32(B, First + I * DirectoryEntrySize), U32(B, First + I * DirectoryEntrySize + 4)});
        return List;
    };
    auto NameEquals = [&](std::uint32_t Relative, std::string_view Wanted) {
        std::size_t At = Offset(static_cast<std::uint64_t>(FResourceRva) + Relative, 2);
        std::uint16_t Length = U16(B, At);
        std::size_t Chars = Offset(static_cast<std::uint64_t>(FResourceRva) + Relative + 2, Length * 2ull);
        if (Length != Wanted.size())
            return false;
        for (std::size_t I = 0; I < Length; ++I) {
            std::uint32_t C = U16(B, Chars + I * 2);
            if (FoldCase(C) != FoldCase(static_cast<unsigned char>(Wanted[I])))
                return false;
        }
        return true;
    };
    auto Subdirectory = [&](const TEntry& Entry) {
        if (!(Entry.Target & HighBit))
            Fail("a directory entry names data where a directory belongs");
        return Entry.Target & ~HighBit;
    };

    std::uint32_t TypeDirectory = 0;
    bool Found = false;
    for (const TEntry& Entry : Entries(0))
        if (!(Entry.Name & HighBit) && Entry.Name == TypeId) {
            TypeDirectory = Subdirectory(Entry);
            Found = true;
            break;
        }
    if (!Found)
        return false;
    std::uint32_t NameDirectory = 0;
    Found = false;
    for (const TEntry& Entry : Entries(TypeDirectory))
        if ((Entry.Name & HighBit) && NameEquals(Entry.Name & ~HighBit, Name)) {
            NameDirectory = Subdirectory(Entry);
            Found = true;
            break;
        }
    if (!Found)
        return false;
    std::vector<TEntry> Languages = Entries(NameDirectory);
    if (Languages.empty())
        return false;
    if (Languages.front().Target & HighBit)
        Fail("a language entry names a directory where data belongs");
    std::size_t DataEntry =
        Offset(static_cast<std::uint64_t>(FResourceRva) + Languages.front().Target, DataEntrySize);
    std::uint32_t DataRva = U32(B, DataEntry);
    std::uint32_t DataSize = U32(B, DataEntry + 4);
    std::size_t At = Offset(DataRva, DataSize);
    Data.assign(B.substr(At, DataSize));
    return true;
}

std::string GetPackageDescription(const std::string& FileName) {
    TPeImage Image = TPeImage::LoadFromFile(FileName);
    std::string Data;
    if (!Image.FindResource(RT_RCDATA_ID, "DESCRIPTION", Data))
        return std::string();
    // Zero-terminated UTF-16; an unpaired surrogate becomes U+FFFD rather than failing the load.
    std::string Result;
    for (std::size_t I = 0; I + 1 < Data.size(); I += 2) {
        std::uint32_t C = U16(Data, I);
        if (C == 0)
            break;
        if (C >= 0xD800 && C <= 0xDBFF && I + 3 < Data.size()) {
            std::uint32_t Low = U16(Data, I + 2);
            if (Low >= 0xDC00 && Low <= 0xDFFF) {
                C = 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
                I += 2;
            }
        }
        if (C >= 0xD800 && C <= 0xDFFF)
            C = 0xFFFD;
        AppendUtf8(Result, C);
    }
    return Result;
}
