#include "tools/ide-sim/PeImageWriter.h"

#include "platform/os/TextCodec.h"
#include "tools/ide-sim/ByteBuffer.h"

#include <stdexcept>

namespace {

constexpr std::uint32_t FileAlignment = 0x200;
constexpr std::uint32_t SectionAlignment = 0x1000;
constexpr std::uint32_t PeHeaderOffset = 0x80;
constexpr std::uint32_t TextRva = 0x1000;
constexpr std::uint32_t ResourceRva = 0x2000;
constexpr std::uint32_t ResourceDirectoryIndex = 2;

constexpr std::uint16_t MachineI386 = 0x014C;
constexpr std::uint16_t MachineAmd64 = 0x8664;
constexpr std::uint16_t ImageCharacteristics =
    0x2000 /*DLL*/ | 0x0002 /*executable*/ | 0x0004 /*no line numbers*/ | 0x0008 /*no local symbols*/;
constexpr std::uint16_t Characteristics32 = ImageCharacteristics | 0x0100 /*32-bit machine*/;
constexpr std::uint16_t Characteristics64 = ImageCharacteristics | 0x0020 /*large addresses*/;
constexpr std::uint32_t CodeSectionFlags = 0x60000020;     // code, execute, read
constexpr std::uint32_t ResourceSectionFlags = 0x40000040; // initialised data, read

// DllMain(hinst, reason, reserved): mov eax, 1; ret 12 (stdcall), or ret (the x64 convention).
constexpr unsigned char EntryPointCode[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC2, 0x0C, 0x00};
constexpr unsigned char EntryPointCode64[] = {0xB8, 0x01, 0x00, 0x00, 0x00, 0xC3};

std::uint32_t AlignUp(std::uint32_t Value, std::uint32_t Alignment) {
    return (Value + Alignment - 1) / Alignment * Alignment;
}

struct TLanguageNode {
    std::uint16_t Language;
    const TResource* Resource;
};
struct TNameNode {
    TResourceId Name;
    std::vector<TLanguageNode> Languages;
};
struct TTypeNode {
    TResourceId Type;
    std::vector<TNameNode> Names;
};

std::vector<TTypeNode> BuildTree(const std::vector<TResource>& Sorted) {
    std::vector<TTypeNode> Types;
    for (const TResource& Resource : Sorted) {
        if (Types.empty() || !(Types.back().Type == Resource.Type))
            Types.push_back({Resource.Type, {}});
        std::vector<TNameNode>& Names = Types.back().Names;
        if (Names.empty() || !(Names.back().Name == Resource.Name))
            Names.push_back({Resource.Name, {}});
        std::vector<TLanguageNode>& Languages = Names.back().Languages;
        if (!Languages.empty() && Languages.back().Language == Resource.Language)
            throw std::invalid_argument("duplicate resource " + (Resource.Name.IsNumber
                                                                     ? std::to_string(Resource.Name.Number)
                                                                     : Resource.Name.Text));
        Languages.push_back({Resource.Language, &Resource});
    }
    return Types;
}

std::uint32_t DirectorySize(std::size_t Entries) {
    return 16 + 8 * std::uint32_t(Entries);
}

void PutDirectoryHeader(TByteWriter& Out, std::size_t Named, std::size_t Numbered) {
    Out.Put32(0); // characteristics
    Out.Put32(0); // time stamp
    Out.Put32(0); // version
    Out.Put16(std::uint16_t(Named));
    Out.Put16(std::uint16_t(Numbered));
}

template <class TNode, class TGetId> std::size_t CountNamed(const std::vector<TNode>& Nodes, TGetId GetId) {
    std::size_t Count = 0;
    for (const TNode& Node : Nodes)
        Count += GetId(Node).IsNumber ? 0 : 1;
    return Count;
}

} // namespace

std::string BuildResourceSection(const std::vector<TResource>& Resources, std::uint32_t SectionRva) {
    // Loaders look names up in capitals, so the directory holds them that way; "a" and "A" collide.
    std::vector<TResource> Named = Resources;
    for (TResource& Resource : Named) {
        if (!Resource.Type.IsNumber)
            Resource.Type.Text = ResourceNameText(Resource.Type.Text);
        if (!Resource.Name.IsNumber)
            Resource.Name.Text = ResourceNameText(Resource.Name.Text);
    }
    const std::vector<TResource> Sorted = SortedResources(std::move(Named));
    const std::vector<TTypeNode> Types = BuildTree(Sorted);

    // First pass: where every part goes. Directories first (root, then every type's, then every
    // name's), then the name strings, then the data entries, then the data.
    std::uint32_t Offset = DirectorySize(Types.size());
    std::vector<std::uint32_t> TypeDirOffsets, NameDirOffsets;
    for (const TTypeNode& Type : Types) {
        TypeDirOffsets.push_back(Offset);
        Offset += DirectorySize(Type.Names.size());
    }
    for (const TTypeNode& Type : Types)
        for (const TNameNode& Name : Type.Names) {
            NameDirOffsets.push_back(Offset);
            Offset += DirectorySize(Name.Languages.size());
        }
    TByteWriter Strings;
    auto StringOffset = [&](const TResourceId& Id) {
        const std::uint32_t Result = Offset + std::uint32_t(Strings.Size());
        const std::string Wide = Utf8ToUtf16Le(Id.Text);
        Strings.Put16(std::uint16_t(Wide.size() / 2));
        Strings.PutBytes(Wide);
        return Result;
    };
    std::vector<std::uint32_t> TypeNameOffsets, NameNameOffsets;
    for (const TTypeNode& Type : Types) {
        TypeNameOffsets.push_back(Type.Type.IsNumber ? 0 : StringOffset(Type.Type));
        for (const TNameNode& Name : Type.Names)
            NameNameOffsets.push_back(Name.Name.IsNumber ? 0 : StringOffset(Name.Name));
    }
    Strings.Align(4);
    const std::uint32_t DataEntriesOffset = Offset + std::uint32_t(Strings.Size());
    std::uint32_t DataOffset = AlignUp(DataEntriesOffset + 16 * std::uint32_t(Sorted.size()), 8);
    std::vector<std::uint32_t> DataOffsets;
    for (const TResource& Resource : Sorted) {
        DataOffsets.push_back(DataOffset);
        DataOffset = AlignUp(DataOffset + std::uint32_t(Resource.Data.size()), 8);
    }

    // Second pass: write it out in the same order.
    TByteWriter Out;
    auto IdField = [](const TResourceId& Id, std::uint32_t NameOffset) {
        return Id.IsNumber ? std::uint32_t(Id.Number) : (0x80000000u | NameOffset);
    };
    PutDirectoryHeader(
        Out, CountNamed(Types, [](const TTypeNode& N) -> const TResourceId& { return N.Type; }),
        Types.size() - CountNamed(Types, [](const TTypeNode& N) -> const TResourceId& { return N.Type; }));
    for (std::size_t T = 0; T < Types.size(); ++T) {
        Out.Put32(IdField(Types[T].Type, TypeNameOffsets[T]));
        Out.Put32(0x80000000u | TypeDirOffsets[T]);
    }
    std::size_t NameIndex = 0;
    for (const TTypeNode& Type : Types) {
        auto GetName = [](const TNameNode& N) -> const TResourceId& { return N.Name; };
        const std::size_t Named = CountNamed(Type.Names, GetName);
        PutDirectoryHeader(Out, Named, Type.Names.size() - Named);
        for (const TNameNode& Name : Type.Names) {
            Out.Put32(IdField(Name.Name, NameNameOffsets[NameIndex]));
            Out.Put32(0x80000000u | NameDirOffsets[NameIndex]);
            ++NameIndex;
        }
    }
    std::size_t LeafIndex = 0;
    for (const TTypeNode& Type : Types)
        for (const TNameNode& Name : Type.Names) {
            PutDirectoryHeader(Out, 0, Name.Languages.size());
            for (const TLanguageNode& Language : Name.Languages) {
                Out.Put32(Language.Language);
                Out.Put32(DataEntriesOffset + 16 * std::uint32_t(LeafIndex++));
            }
        }
    Out.PutBytes(Strings.Bytes());
    for (std::size_t I = 0; I < Sorted.size(); ++I) {
        Out.Put32(SectionRva + DataOffsets[I]);
        Out.Put32(std::uint32_t(Sorted[I].Data.size()));
        Out.Put32(0); // code page
        Out.Put32(0); // reserved
    }
    for (std::size_t I = 0; I < Sorted.size(); ++I) {
        Out.Align(8);
        Out.PutBytes(Sorted[I].Data);
    }
    return Out.Take();
}

std::uint32_t PeChecksum(const std::string& Image, std::size_t ChecksumOffset) {
    std::uint64_t Sum = 0;
    for (std::size_t I = 0; I < Image.size(); I += 2) {
        if (I == ChecksumOffset || I == ChecksumOffset + 2)
            continue;
        std::uint32_t Word = std::uint8_t(Image[I]);
        if (I + 1 < Image.size())
            Word |= std::uint32_t(std::uint8_t(Image[I + 1])) << 8;
        Sum += Word;
        Sum = (Sum & 0xFFFF) + (Sum >> 16);
    }
    Sum = (Sum & 0xFFFF) + (Sum >> 16);
    return std::uint32_t(Sum) + std::uint32_t(Image.size());
}

std::string BuildPackageImage(const TPackageImageOptions& Options, const std::vector<TResource>& Resources) {
    if (Options.ImageBase % 0x10000 != 0)
        throw std::invalid_argument("image base " + std::to_string(Options.ImageBase) +
                                    " is not a multiple of 64 KiB");
    const std::string ResourceSection = BuildResourceSection(Resources, ResourceRva);
    const std::uint32_t TextRawSize = FileAlignment;
    const std::uint32_t ResourceRawSize = AlignUp(std::uint32_t(ResourceSection.size()), FileAlignment);
    const std::uint32_t HeadersSize = FileAlignment;
    const std::uint32_t ImageSize =
        ResourceRva + AlignUp(std::uint32_t(ResourceSection.size()), SectionAlignment);

    TByteWriter Out;
    // MS-DOS header: only the signature and the offset of the PE header matter today.
    Out.Put16(0x5A4D);
    Out.Put16(0x90);
    Out.Put16(3);
    Out.Put16(0);
    Out.Put16(4);
    Out.Put16(0);
    Out.Put16(0xFFFF);
    Out.Put16(0);
    Out.Put16(0xB8);
    while (Out.Size() < 0x18)
        Out.Put16(0);
    Out.Put16(0x40);
    while (Out.Size() < 0x3C)
        Out.Put8(0);
    Out.Put32(PeHeaderOffset);
    // A real-mode stub that prints its message and ends, as every linker writes one.
    constexpr unsigned char Stub[] = {0x0E, 0x1F, 0xBA, 0x0E, 0x00, 0xB4, 0x09,
                                      0xCD, 0x21, 0xB8, 0x01, 0x4C, 0xCD, 0x21};
    Out.PutBytes(std::string_view(reinterpret_cast<const char*>(Stub), sizeof Stub));
    Out.PutBytes("This program must be run under Win32\r\n$");
    while (Out.Size() < PeHeaderOffset)
        Out.Put8(0);

    const bool Wide = Options.Pe32Plus;
    // The fields that are 64 bits wide in a PE32+ image.
    auto PutWord = [&Out, Wide](std::uint32_t Value) {
        Out.Put32(Value);
        if (Wide)
            Out.Put32(0);
    };
    Out.PutBytes(std::string_view("PE\0\0", 4));
    Out.Put16(Wide ? MachineAmd64 : MachineI386);
    Out.Put16(2); // sections
    Out.Put32(Options.TimeDateStamp);
    Out.Put32(0); // symbol table
    Out.Put32(0); // symbols
    Out.Put16(Wide ? 0xF0 : 0xE0);
    Out.Put16(Wide ? Characteristics64 : Characteristics32);

    Out.Put16(Wide ? 0x20B : 0x10B); // PE32+ or PE32
    Out.Put8(2);                     // linker version
    Out.Put8(25);
    Out.Put32(TextRawSize);
    Out.Put32(ResourceRawSize);
    Out.Put32(0);
    Out.Put32(TextRva); // entry point
    Out.Put32(TextRva); // base of code
    if (!Wide)
        Out.Put32(ResourceRva); // base of data, which PE32+ has not
    PutWord(Options.ImageBase);
    Out.Put32(SectionAlignment);
    Out.Put32(FileAlignment);
    Out.Put16(4); // operating system version
    Out.Put16(0);
    Out.Put16(0); // image version
    Out.Put16(0);
    Out.Put16(4); // subsystem version
    Out.Put16(0);
    Out.Put32(0);
    Out.Put32(ImageSize);
    Out.Put32(HeadersSize);
    const std::size_t ChecksumOffset = Out.Size();
    Out.Put32(0);
    Out.Put16(2); // Windows GUI subsystem
    Out.Put16(0);
    PutWord(Options.StackReserve);
    PutWord(Options.StackCommit);
    PutWord(0x100000); // heap reserve
    PutWord(0x1000);   // heap commit
    Out.Put32(0);
    Out.Put32(16);
    for (std::uint32_t Index = 0; Index < 16; ++Index) {
        const bool IsResource = Index == ResourceDirectoryIndex;
        Out.Put32(IsResource ? ResourceRva : 0);
        Out.Put32(IsResource ? std::uint32_t(ResourceSection.size()) : 0);
    }

    auto PutSection = [&](const char* Name, std::uint32_t VirtualSize, std::uint32_t Rva,
                          std::uint32_t RawSize, std::uint32_t RawOffset, std::uint32_t Flags) {
        std::string Padded(Name);
        Padded.resize(8, '\0');
        Out.PutBytes(Padded);
        Out.Put32(VirtualSize);
        Out.Put32(Rva);
        Out.Put32(RawSize);
        Out.Put32(RawOffset);
        Out.Put32(0); // relocations
        Out.Put32(0); // line numbers
        Out.Put16(0);
        Out.Put16(0);
        Out.Put32(Flags);
    };
    const std::string_view Entry =
        Wide ? std::string_view(reinterpret_cast<const char*>(EntryPointCode64), sizeof EntryPointCode64)
             : std::string_view(reinterpret_cast<const char*>(EntryPointCode), sizeof EntryPointCode);
    PutSection(".text", std::uint32_t(Entry.size()), TextRva, TextRawSize, HeadersSize, CodeSectionFlags);
    PutSection(".rsrc", std::uint32_t(ResourceSection.size()), ResourceRva, ResourceRawSize,
               HeadersSize + TextRawSize, ResourceSectionFlags);
    Out.Align(FileAlignment);

    Out.PutBytes(Entry);
    Out.Align(FileAlignment);
    Out.PutBytes(ResourceSection);
    Out.Align(FileAlignment);

    Out.Patch32(ChecksumOffset, PeChecksum(Out.Bytes(), ChecksumOffset));
    return Out.Take();
}
