#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Conversions between the encodings the layer meets at its edges. Inside the program text is UTF-8.

// True when Text is well-formed UTF-8 (no overlong forms, no surrogates, nothing above U+10FFFF).
bool IsValidUtf8(std::string_view Text);

// UTF-16LE bytes to UTF-8. Returns false on an odd byte count or an unpaired surrogate.
bool Utf16LeToUtf8(std::string_view Bytes, std::string& Result);
// The same in two steps, for a caller that places the text itself: the length of the UTF-8 form
// (false as above), then the text written to Out, which has room for that length.
bool Utf16LeToUtf8Length(std::string_view Bytes, std::size_t& Length);
void Utf16LeToUtf8(std::string_view Bytes, char* Out);
// UTF-8 to UTF-16LE bytes; malformed input is taken byte by byte as Windows-1252.
std::string Utf8ToUtf16Le(std::string_view Text);

// Windows-1252 bytes to UTF-8 (the five unassigned bytes map to the C1 controls of the same value).
std::string Cp1252ToUtf8(std::string_view Bytes);
// UTF-8 to Windows-1252; returns false when a character has no Windows-1252 form.
bool Utf8ToCp1252(std::string_view Text, std::string& Result);

// The 8-bit code page of the IDE's own files and tools (project files, version scripts, package
// sources). Here it is Windows-1252; a Win32 build gives these two the system's ANSI code page instead,
// so every caller goes through them rather than through the Windows-1252 functions above.
std::string AnsiToUtf8(std::string_view Bytes);
// A character the code page cannot hold becomes "?", as the system's own conversion writes it.
std::string Utf8ToAnsi(std::string_view Text);

// Decodes one UTF-8 sequence at Pos (advancing Pos); a malformed byte gives itself as a code point.
std::uint32_t NextCodePoint(std::string_view Text, std::size_t& Pos);
void AppendUtf8(std::string& Out, std::uint32_t CodePoint);

// Simple upper-case folding for comparisons without regard to case: ASCII, Latin-1 and
// Latin Extended-A letters. Other characters stay as they are.
std::uint32_t FoldCase(std::uint32_t CodePoint);
// Text folded character by character (ASCII fast path).
std::string FoldText(std::string_view Text);
bool SameTextFolded(std::string_view A, std::string_view B);
