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

char AsciiUpper(char C) {
    return C >= 'a' && C <= 'z' ? static_cast<char>(C - 32) : C;
}

// The upper-cased character at Pos, advancing Pos; a malformed byte gives a value no character has,
// so that it equals only itself.
std::uint32_t UpperCaseAt(std::string_view Text, std::size_t& Pos) {
    std::size_t Start = Pos;
    std::uint32_t CodePoint = NextCodePoint(Text, Pos);
    if (Pos - Start == 1 && CodePoint >= 0x80)
        return 0x80000000u | CodePoint;
    return UpperCase(CodePoint);
}

} // namespace

std::string FoldRegistryName(std::string_view Name) {
    std::string Result;
    if (IsAscii(Name)) {
        Result.resize(Name.size());
        std::transform(Name.begin(), Name.end(), Result.begin(), AsciiUpper);
        return Result;
    }
    Result.reserve(Name.size());
    for (std::size_t Pos = 0; Pos < Name.size();) {
        std::size_t Start = Pos;
        std::uint32_t Upper = UpperCaseAt(Name, Pos);
        if (Upper & 0x80000000u)
            Result.append(Name.substr(Start, Pos - Start)); // a malformed byte stays as it was
        else
            AppendUtf8(Result, Upper);
    }
    return Result;
}

bool SameRegistryName(std::string_view A, std::string_view B) {
    // Character by character, without building the folded texts: names are compared often.
    std::size_t I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        if (static_cast<unsigned char>(A[I]) < 0x80 && static_cast<unsigned char>(B[J]) < 0x80) {
            if (AsciiUpper(A[I++]) != AsciiUpper(B[J++]))
                return false;
        } else if (UpperCaseAt(A, I) != UpperCaseAt(B, J)) {
            return false;
        }
    }
    return I == A.size() && J == B.size();
}
