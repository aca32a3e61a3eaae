#include "install/InstallerUtils.h"

#include "platform/os/Files.h"
#include "platform/os/Guid.h"

namespace {

char UpperAscii(char C) {
    return C >= 'a' && C <= 'z' ? char(C - 'a' + 'A') : C;
}

// Number of UTF-8 characters in Text.
size_t CharCount(const std::string& Text) {
    size_t Count = 0;
    for (unsigned char C : Text)
        if ((C & 0xC0) != 0x80)
            ++Count;
    return Count;
}

// Byte offset of character Index (0-based) in Text; Text.size() when Index is at or past the end.
size_t ByteOffsetOfChar(const std::string& Text, size_t Index) {
    size_t Seen = 0;
    for (size_t I = 0; I < Text.size(); ++I) {
        if ((static_cast<unsigned char>(Text[I]) & 0xC0) == 0x80)
            continue;
        if (Seen == Index)
            return I;
        ++Seen;
    }
    return Text.size();
}

std::vector<std::string> SplitFilter(const std::string& Filter) {
    std::vector<std::string> Extensions;
    size_t Start = 0;
    while (Start <= Filter.size()) {
        size_t End = Filter.find(';', Start);
        if (End == std::string::npos)
            End = Filter.size();
        if (End > Start)
            Extensions.push_back(Filter.substr(Start, End - Start));
        Start = End + 1;
    }
    return Extensions;
}

} // namespace

bool StartsWith(const std::string& Text, const std::string& Prefix, bool IgnoreCase) {
    if (Text.size() < Prefix.size())
        return false;
    for (size_t I = 0; I < Prefix.size(); ++I) {
        char A = Text[I];
        char B = Prefix[I];
        if (IgnoreCase) {
            A = UpperAscii(A);
            B = UpperAscii(B);
        }
        if (A != B)
            return false;
    }
    return true;
}

std::string ReadPackageDescription(const std::string& FileName, bool Runtime) {
    std::string Result;
    if (FileExists(FileName)) {
        for (const std::string& Line : ReadTextLines(FileName)) {
            if (Line.find("{$DESCRIPTION") == std::string::npos)
                continue;
            // The cut counts characters, as the source file's 8-bit text would, not UTF-8 bytes.
            const size_t Chars = CharCount(Line);
            if (Chars > 17) {
                const size_t Begin = ByteOffsetOfChar(Line, 15);
                Result = Line.substr(Begin, ByteOffsetOfChar(Line, Chars - 2) - Begin);
            }
            break;
        }
    }
    if (Result.empty())
        Result = Runtime ? "ORVL xxxx Components Runtime Package" : "ORVL xxxx Components";
    return Result;
}

std::string NewGuidText() {
    TGuid Guid;
    if (!CreateGuid(Guid))
        return "";
    return GuidToString(Guid);
}

void FindFiles(const std::string& Folder, std::vector<std::string>& Result, bool Recursive,
               const std::string& Filter, const std::string& Mask) {
    const std::string Base = Folder.empty() || IsPathDelimiter(Folder.back()) ? Folder : Folder + "\\";
    const std::vector<std::string> Extensions = SplitFilter(Filter);
    for (const TFileEntry& Entry : ListFolder(Base, Mask)) {
        bool Wanted = Extensions.empty();
        const std::string Extension = ExtractFileExt(Entry.Name);
        for (const std::string& Allowed : Extensions)
            if (!Wanted && !Extension.empty() && SameFileName(Extension, Allowed))
                Wanted = true;
        if (Wanted)
            Result.push_back(ChangeFileExt(Entry.Name, ""));
        if (Recursive && Entry.IsFolder)
            FindFiles(Base + Entry.Name, Result, Recursive, Filter, Mask);
    }
}
