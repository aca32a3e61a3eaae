#include "tools/ide-sim/ResFile.h"

#include "platform/os/TextCodec.h"
#include "tools/ide-sim/ByteBuffer.h"

namespace {

void PutId(TByteWriter& Out, const TResourceId& Id) {
    if (Id.IsNumber) {
        Out.Put16(0xFFFF);
        Out.Put16(Id.Number);
    } else {
        Out.PutBytes(Utf8ToUtf16Le(Id.Text));
        Out.Put16(0);
    }
}

void PutEntry(TByteWriter& Out, const TResource& Resource) {
    TByteWriter Header;
    PutId(Header, Resource.Type);
    PutId(Header, Resource.Name);
    Header.Align(4);
    Header.Put32(0); // data version
    Header.Put16(Resource.MemoryFlags);
    Header.Put16(Resource.Language);
    Header.Put32(0); // version
    Header.Put32(0); // characteristics
    Out.Put32(std::uint32_t(Resource.Data.size()));
    Out.Put32(std::uint32_t(Header.Size() + 8));
    Out.PutBytes(Header.Bytes());
    Out.PutBytes(Resource.Data);
    Out.Align(4);
}

TResourceId GetId(TByteReader& In) {
    const std::uint16_t First = In.Get16();
    if (First == 0xFFFF)
        return TResourceId::FromNumber(In.Get16());
    std::string Wide;
    for (std::uint16_t Unit = First; Unit != 0; Unit = In.Get16()) {
        Wide.push_back(char(Unit));
        Wide.push_back(char(Unit >> 8));
    }
    std::string Text;
    if (!Utf16LeToUtf8(Wide, Text))
        throw std::out_of_range("malformed UTF-16 name");
    return TResourceId::FromText(Text);
}

} // namespace

std::string WriteResFile(const std::vector<TResource>& Resources) {
    TByteWriter Out;
    TResource Marker;
    Marker.Type = TResourceId::FromNumber(0);
    Marker.Name = TResourceId::FromNumber(0);
    Marker.MemoryFlags = 0;
    PutEntry(Out, Marker);
    for (const TResource& Resource : Resources)
        PutEntry(Out, Resource);
    return Out.Take();
}

std::vector<TResource> ReadResFile(std::string_view Bytes, const std::string& FileName) {
    std::vector<TResource> Result;
    TByteReader In(Bytes);
    std::size_t EntryStart = 0;
    try {
        bool First = true;
        while (In.Remaining() > 0) {
            EntryStart = In.Position();
            const std::uint32_t DataSize = In.Get32();
            const std::uint32_t HeaderSize = In.Get32();
            if (HeaderSize < 24 || HeaderSize > In.Remaining() + 8)
                throw std::out_of_range("bad header size");
            TResource Resource;
            Resource.Type = GetId(In);
            Resource.Name = GetId(In);
            In.Align(4);
            In.Get32();
            Resource.MemoryFlags = In.Get16();
            Resource.Language = In.Get16();
            In.Seek(EntryStart + HeaderSize);
            Resource.Data = std::string(In.GetBytes(DataSize));
            In.Align(4);
            if (First) {
                // The empty first entry is what tells a 32-bit file from a 16-bit one.
                if (DataSize != 0 || !Resource.Type.IsNumber || Resource.Type.Number != 0)
                    throw std::out_of_range("not a 32-bit resource file");
                First = false;
                continue;
            }
            Result.push_back(std::move(Resource));
        }
        if (First)
            throw std::out_of_range("empty file");
    } catch (const std::out_of_range& Error) {
        throw EResFileError(FileName + ": not a valid 32-bit resource file (" + Error.what() + " at offset " +
                            std::to_string(EntryStart) + ")");
    }
    return Result;
}
