#include "platform/os/TextCodec.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Windows-1252 code points of the bytes 0x80 to 0x9F; the unassigned ones map to themselves.
constexpr std::uint16_t Cp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                          0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                          0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                          0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

// Length of a well-formed sequence starting at Pos, or 0.
std::size_t SequenceLength(std::string_view Text, std::size_t Pos, std::uint32_t& CodePoint) {
    auto Byte = [&](std::size_t I) { return static_cast<unsigned char>(Text[I]); };
    unsigned char Lead = Byte(Pos);
    if (Lead < 0x80) {
        CodePoint = Lead;
        return 1;
    }
    std::size_t Length;
    std::uint32_t Min;
    if ((Lead & 0xE0) == 0xC0) {
        Length = 2, CodePoint = Lead & 0x1F, Min = 0x80;
    } else if ((Lead & 0xF0) == 0xE0) {
        Length = 3, CodePoint = Lead & 0x0F, Min = 0x800;
    } else if ((Lead & 0xF8) == 0xF0) {
        Length = 4, CodePoint = Lead & 0x07, Min = 0x10000;
    } else {
        return 0;
    }
    if (Pos + Length > Text.size())
        return 0;
    for (std::size_t I = 1; I < Length; ++I) {
        unsigned char C = Byte(Pos + I);
        if ((C & 0xC0) != 0x80)
            return 0;
        CodePoint = (CodePoint << 6) | (C & 0x3F);
    }
    if (CodePoint < Min || CodePoint > 0x10FFFF || (CodePoint >= 0xD800 && CodePoint <= 0xDFFF))
        return 0;
    return Length;
}

// The Windows-1252 byte of a code point, or -1 when the code page has none.
int Cp1252ByteOf(std::uint32_t C) {
    if (C < 0x80 || (C >= 0xA0 && C <= 0xFF))
        return int(C);
    for (int I = 0; I < 32; ++I)
        if (Cp1252High[I] == C)
            return 0x80 + I;
    return -1;
}

} // namespace

bool IsValidUtf8(std::string_view Text) {
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        if (static_cast<unsigned char>(Text[Pos]) < 0x80) {
            ++Pos;
            continue;
        }
        std::uint32_t CodePoint;
        std::size_t Length = SequenceLength(Text, Pos, CodePoint);
        if (Length == 0)
            return false;
        Pos += Length;
    }
    return true;
}

std::uint32_t NextCodePoint(std::string_view Text, std::size_t& Pos) {
    std::uint32_t CodePoint;
    std::size_t Length = SequenceLength(Text, Pos, CodePoint);
    if (Length == 0) {
        CodePoint = static_cast<unsigned char>(Text[Pos]);
        Length = 1;
    }
    Pos += Length;
    return CodePoint;
}

void AppendUtf8(std::string& Out, std::uint32_t C) {
    if (C < 0x80) {
        Out += static_cast<char>(C);
    } else if (C < 0x800) {
        Out += static_cast<char>(0xC0 | (C >> 6));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else if (C < 0x10000) {
        Out += static_cast<char>(0xE0 | (C >> 12));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    } else {
        Out += static_cast<char>(0xF0 | (C >> 18));
        Out += static_cast<char>(0x80 | ((C >> 12) & 0x3F));
        Out += static_cast<char>(0x80 | ((C >> 6) & 0x3F));
        Out += static_cast<char>(0x80 | (C & 0x3F));
    }
}

namespace {

// A registry file is mostly ASCII: runs of UTF-16LE units below 0x80 are measured and narrowed eight at
// a time where the processor has SSE2 (every x86-64 one), four at a time otherwise.
#if defined(__SSE2__)
constexpr std::size_t AsciiRun = 8;

bool IsAsciiRun(const unsigned char* In) {
    const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    const __m128i Beyond = _mm_and_si128(Units, _mm_set1_epi16(static_cast<short>(0xFF80)));
    return _mm_movemask_epi8(_mm_cmpeq_epi16(Beyond, _mm_setzero_si128())) == 0xFFFF;
}

void NarrowAsciiRun(const unsigned char* In, char* Out) {
    const __m128i Units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(In));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(Out), _mm_packus_epi16(Units, Units));
}
#else
constexpr std::size_t AsciiRun = 4;

bool IsAsciiRun(const unsigned char* In) {
    return ((In[0] | In[2] | In[4] | In[6]) & 0x80) == 0 && (In[1] | In[3] | In[5] | In[7]) == 0;
}

void NarrowAsciiRun(const unsigned char* In, char* Out) {
    for (std::size_t I = 0; I < AsciiRun; ++I)
        Out[I] = static_cast<char>(In[2 * I]);
}
#endif

} // namespace

bool Utf16LeToUtf8Length(std::string_view Bytes, std::size_t& Length) {
    if (Bytes.size() % 2 != 0)
        return false;
    const unsigned char* In = reinterpret_cast<const unsigned char*>(Bytes.data());
    const std::size_t Units = Bytes.size() / 2;
    Length = 0;
    for (std::size_t I = 0; I < Units; ++I) {
        if (I + AsciiRun <= Units && IsAsciiRun(In + 2 * I)) {
            Length += AsciiRun;
            I += AsciiRun - 1;
            continue;
        }
        const std::uint32_t C = In[2 * I] | static_cast<std::uint32_t>(In[2 * I + 1]) << 8;
        if (C < 0xD800 || C > 0xDFFF) {
            Length += C < 0x80 ? 1 : C < 0x800 ? 2 : 3;
            continue;
        }
        if (C > 0xDBFF || I + 1 >= Units)
            return false;
        const std::uint32_t Low = In[2 * I + 2] | static_cast<std::uint32_t>(In[2 * I + 3]) << 8;
        if (Low < 0xDC00 || Low > 0xDFFF)
            return false;
        Length += 4;
        ++I;
    }
    return true;
}

void Utf16LeToUtf8(std::string_view Bytes, char* Out) {
    const unsigned char* In = reinterpret_cast<const unsigned char*>(Bytes.data());
    const std::size_t Units = Bytes.size() / 2;
    char* Put = Out;
    for (std::size_t I = 0; I < Units; ++I) {
        if (I + AsciiRun <= Units && IsAsciiRun(In + 2 * I)) {
            NarrowAsciiRun(In + 2 * I, Put);
            Put += AsciiRun;
            I += AsciiRun - 1;
            continue;
        }
        std::uint32_t C = In[2 * I] | static_cast<std::uint32_t>(In[2 * I + 1]) << 8;
        if (C < 0x80) {
            *Put++ = static_cast<char>(C);
            continue;
        }
        if (C >= 0xD800 && C <= 0xDBFF) {
            const std::uint32_t Low = In[2 * I + 2] | static_cast<std::uint32_t>(In[2 * I + 3]) << 8;
            C = 0x10000 + ((C - 0xD800) << 10) + (Low - 0xDC00);
            ++I;
        }
        if (C < 0x800) {
            *Put++ = static_cast<char>(0xC0 | (C >> 6));
            *Put++ = static_cast<char>(0x80 | (C & 0x3F));
        } else if (C < 0x10000) {
            *Put++ = static_cast<char>(0xE0 | (C >> 12));
            *Put++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            *Put++ = static_cast<char>(0x80 | (C & 0x3F));
        } else {
            *Put++ = static_cast<char>(0xF0 | (C >> 18));
            *Put++ = static_cast<char>(0x80 | ((C >> 12) & 0x3F));
            *Put++ = static_cast<char>(0x80 | ((C >> 6) & 0x3F));
            *Put++ = static_cast<char>(0x80 | (C & 0x3F));
        }
    }
}

bool Utf16LeToUtf8(std::string_view Bytes, std::string& Result) {
    // The exact length first: allocating (and zeroing) the worst case, three bytes a unit, would touch
    // three times the memory a mostly ASCII registry file needs.
    std::size_t Length = 0;
    if (!Utf16LeToUtf8Length(Bytes, Length))
        return false;
    std::string Out(Length, '\0');
    Utf16LeToUtf8(Bytes, Out.data());
    Result = std::move(Out);
    return true;
}

std::string Utf8ToUtf16Le(std::string_view Text) {
    // Two bytes per ASCII byte; a longer sequence never gives more bytes than it has (four for four).
    std::string Out(Text.size() * 2 + 4, '\0');
    char* Put = Out.data();
    auto Unit = [&](std::uint32_t U) {
        *Put++ = static_cast<char>(U & 0xFF);
        *Put++ = static_cast<char>(U >> 8);
    };
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        unsigned char Lead = static_cast<unsigned char>(Text[Pos]);
        if (Lead < 0x80) {
            Unit(Lead);
            ++Pos;
            continue;
        }
        std::uint32_t C;
        std::size_t Length = SequenceLength(Text, Pos, C);
        if (Length == 0) {
            C = Lead >= 0xA0 ? Lead : Cp1252High[Lead - 0x80];
            Length = 1;
        }
        Pos += Length;
        if (C >= 0x10000) {
            C -= 0x10000;
            Unit(0xD800 + (C >> 10));
            Unit(0xDC00 + (C & 0x3FF));
        } else {
            Unit(C);
        }
    }
    Out.resize(static_cast<std::size_t>(Put - Out.data()));
    return Out;
}

std::string Cp1252ToUtf8(std::string_view Bytes) {
    std::string Out;
    Out.reserve(Bytes.size() + Bytes.size() / 8);
    for (char Ch : Bytes) {
        unsigned char B = static_cast<unsigned char>(Ch);
        if (B < 0x80)
            Out += Ch;
        else if (B < 0xA0)
            AppendUtf8(Out, Cp1252High[B - 0x80]);
        else
            AppendUtf8(Out, B);
    }
    return Out;
}

bool Utf8ToCp1252(std::string_view Text, std::string& Result) {
    std::string Out;
    Out.reserve(Text.size());
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        const int Byte = Cp1252ByteOf(NextCodePoint(Text, Pos));
        if (Byte < 0)
            return false;
        Out += static_cast<char>(Byte);
    }
    Result = std::move(Out);
    return true;
}

std::uint32_t FoldCase(std::uint32_t C) {
    if (C < 0x80)
        return C >= 'a' && C <= 'z' ? C - 32 : C;
    // Latin-1: U+00E0..U+00FE except the division sign; U+00FF pairs with U+0178.
    if (C >= 0xE0 && C <= 0xFE && C != 0xF7)
        return C - 32;
    if (C == 0xFF)
        return 0x178;
    // Latin Extended-A pairs upper/lower on even/odd code points, with two runs shifted by one.
    if ((C >= 0x100 && C <= 0x137) || (C >= 0x14A && C <= 0x177))
        return C & ~1u;
    if ((C >= 0x139 && C <= 0x148) || (C >= 0x179 && C <= 0x17E))
        return (C & 1u) ? C : C - 1;
    return C;
}

std::string FoldText(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    std::size_t Pos = 0;
    while (Pos < Text.size()) {
        unsigned char B = static_cast<unsigned char>(Text[Pos]);
        if (B < 0x80) {
            Out += static_cast<char>(B >= 'a' && B <= 'z' ? B - 32 : B);
            ++Pos;
            continue;
        }
        std::size_t Start = Pos;
        std::uint32_t C = NextCodePoint(Text, Pos);
        std::uint32_t F = FoldCase(C);
        if (F == C)
            Out.append(Text.substr(Start, Pos - Start));
        else
            AppendUtf8(Out, F);
    }
    return Out;
}

bool SameTextFolded(std::string_view A, std::string_view B) {
    std::size_t I = 0, J = 0;
    while (I < A.size() && J < B.size()) {
        unsigned char X = static_cast<unsigned char>(A[I]), Y = static_cast<unsigned char>(B[J]);
        if (X < 0x80 && Y < 0x80) {
            if (X != Y && FoldCase(X) != FoldCase(Y))
                return false;
            ++I, ++J;
            continue;
        }
        if (FoldCase(NextCodePoint(A, I)) != FoldCase(NextCodePoint(B, J)))
            return false;
    }
    return I == A.size() && J == B.size();
}
