#include "platform/os/RegistryCase.h"

#include "platform/os/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace {

struct TCaseRun {
    std::uint16_t First;
    std::uint16_t Last;
    std::uint8_t Stride;
    std::int32_t Delta;
};

constexpr TCaseRun CaseRuns[] = {
#include "platform/os/RegistryCaseTable.inc"
};

std::uint32_t UpperCase(std::uint32_t CodePoint) {
    if (CodePoint < 0x80)
        return CodePoint >= 'a' && CodePoint <= 'z' ? CodePoint - 32 : CodePoint;
    if (CodePoint > 0xFFFF)
        return CodePoint;
    // The last run that starts at or before the code point.
    const TCaseRun* Run = std::upper_bound(std::begin(CaseRuns), std::end(CaseRuns), CodePoint,
                                           [](std::uint32_t C, const TCaseRun& R) { return C < R.First; });
    if (Run == std::begin(CaseRuns))
        return CodePoint;
    --Run;
    if (CodePoint > Run->Last || (CodePoint - Run->First) % Run->Stride != 0)
        return CodePoint;
    return static_cast<std::uint32_t>(static_cast<std::int32_t>(CodePoint) + Run->Delta);
}

bool IsAscii(std::string_view Text) {
    return std::all_of(Text.begin(), Text.end(), [](char C) { return static_cast<unsigned char>(C) < 0x80; });
}

} // namespace

std::string FoldRegistryName(std::string_view Name) {
    std::string Result;
    Result.reserve(Name.size());
    if (IsAscii(Name)) {
        for (char C : Name)
            Result += C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
        return Result;
    }
    for (std::size_t Pos = 0; Pos < Name.size();) {
        std::size_t Start = Pos;
        std::uint32_t CodePoint = NextCodePoint(Name, Pos);
        bool Malformed = Pos - Start == 1 && CodePoint >= 0x80;
        std::uint32_t Upper = Malformed ? CodePoint : UpperCase(CodePoint);
        if (Upper == CodePoint)
            Result.append(Name.substr(Start, Pos - Start));
        else
            AppendUtf8(Result, Upper);
    }
    return Result;
}

bool SameRegistryName(std::string_view A, std::string_view B) {
    if (A.size() == B.size() && IsAscii(A) && IsAscii(B))
        return std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) {
            return (X >= 'a' && X <= 'z' ? X - 32 : X) == (Y >= 'a' && Y <= 'z' ? Y - 32 : Y);
        });
    return FoldRegistryName(A) == FoldRegistryName(B);
}
