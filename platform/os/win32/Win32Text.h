#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Text at the edges of the Win32 layer: UTF-8 inside the program, UTF-16 for the wide calls, the
// ANSI code page for the A-calls. Nothing here needs <windows.h> in the caller.

// UTF-8 to UTF-16; a malformed byte becomes U+FFFD.
std::wstring Widen(std::string_view Text);
// UTF-16 to UTF-8; an unpaired surrogate becomes U+FFFD.
std::string Narrow(std::wstring_view Text);

// UTF-16 to the ANSI code page and back, by the system's rules (a character without a form in the
// code page may become a best-fit look-alike or '?').
std::string WideToAnsi(std::wstring_view Text);
std::wstring AnsiToWide(std::string_view Bytes);

// UTF-8 to the ANSI code page. Returns false, and leaves Result unchanged, when a character has no
// form in that code page (a best-fit look-alike or '?' would silently change a name or a path).
// TextCodec.h's AnsiToUtf8 is the way back.
bool Utf8ToAnsiExact(std::string_view Text, std::string& Result);
// The ANSI code page's number (1252 on a western system).
unsigned AnsiCodePage();

// The system's message for a Win32 error code, without its line end ("Access is denied.").
std::string SystemErrorText(std::uint32_t Code);
