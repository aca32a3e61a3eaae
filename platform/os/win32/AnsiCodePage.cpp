#include "platform/os/TextCodec.h"
#include "platform/os/win32/Win32Text.h"

#include <windows.h>

// TextCodec.h's code-page pair on Windows: the system's ANSI code page. A character it cannot hold
// becomes '?', never a best-fit look-alike ("\xCE\xA9" would become "O"), so a changed name shows.

std::string AnsiToUtf8(std::string_view Bytes) {
    return Narrow(AnsiToWide(Bytes));
}

std::string Utf8ToAnsi(std::string_view Text) {
    std::wstring Wide = Widen(Text);
    std::string Whole = WideToAnsi(Wide);
    if (AnsiToWide(Whole) == Wide)
        return Whole;
    // Some character did not come back as it went: convert one at a time, and a character whose
    // round trip fails (a best fit, or no form at all) becomes '?'.
    std::string Result;
    for (std::size_t Pos = 0; Pos < Wide.size();) {
        std::size_t Length = IS_HIGH_SURROGATE(Wide[Pos]) && Pos + 1 < Wide.size() ? 2 : 1;
        std::wstring_view One(Wide.data() + Pos, Length);
        std::string Converted = WideToAnsi(One);
        Result += AnsiToWide(Converted) == One ? Converted : std::string("?");
        Pos += Length;
    }
    return Result;
}
