#include "platform/os/TextCodec.h"

// TextCodec.h's code-page pair where the IDE's files are Windows-1252 (on Windows, win32/ has the
// system's ANSI code page in its place). A character the code page cannot hold becomes '?', as the
// system's own conversion does.

std::string AnsiToUtf8(std::string_view Bytes) {
    return Cp1252ToUtf8(Bytes);
}

std::string Utf8ToAnsi(std::string_view Text) {
    std::string Out;
    Out.reserve(Text.size());
    std::string Held;
    for (std::size_t Pos = 0; Pos < Text.size();) {
        const std::size_t Start = Pos;
        NextCodePoint(Text, Pos);
        if (Utf8ToCp1252(Text.substr(Start, Pos - Start), Held))
            Out += Held;
        else
            Out += '?';
    }
    return Out;
}
