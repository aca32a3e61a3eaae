#include "platform/os/win32/Win32Text.h"

#include <windows.h>

namespace {

std::wstring ToWide(UINT CodePage, DWORD Flags, std::string_view Text) {
    if (Text.empty())
        return std::wstring();
    int Size = MultiByteToWideChar(CodePage, Flags, Text.data(), static_cast<int>(Text.size()), nullptr, 0);
    std::wstring Result(static_cast<std::size_t>(Size > 0 ? Size : 0), L'\0');
    if (Size > 0)
        MultiByteToWideChar(CodePage, Flags, Text.data(), static_cast<int>(Text.size()), Result.data(), Size);
    return Result;
}

} // namespace

std::wstring Widen(std::string_view Text) {
    return ToWide(CP_UTF8, 0, Text);
}

std::string Narrow(std::wstring_view Text) {
    if (Text.empty())
        return std::string();
    int Size = WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0,
                                   nullptr, nullptr);
    std::string Result(static_cast<std::size_t>(Size > 0 ? Size : 0), '\0');
    if (Size > 0)
        WideCharToMultiByte(CP_UTF8, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size,
                            nullptr, nullptr);
    return Result;
}

std::string WideToAnsi(std::wstring_view Text) {
    if (Text.empty())
        return std::string();
    int Size = WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), nullptr, 0, nullptr,
                                   nullptr);
    std::string Result(static_cast<std::size_t>(Size > 0 ? Size : 0), '\0');
    if (Size > 0)
        WideCharToMultiByte(CP_ACP, 0, Text.data(), static_cast<int>(Text.size()), Result.data(), Size,
                            nullptr, nullptr);
    return Result;
}

std::wstring AnsiToWide(std::string_view Bytes) {
    return ToWide(CP_ACP, 0, Bytes);
}

// A text holds only characters of the code page when it comes back unchanged; the system's flags for
// this (no best fit, the default-character report) are not kept alike by every implementation.
bool Utf8ToAnsiExact(std::string_view Text, std::string& Result) {
    std::wstring Wide = Widen(Text);
    std::string Converted = WideToAnsi(Wide);
    if (AnsiToWide(Converted) != Wide)
        return false;
    Result = std::move(Converted);
    return true;
}

unsigned AnsiCodePage() {
    return GetACP();
}

std::string SystemErrorText(std::uint32_t Code) {
    wchar_t* Buffer = nullptr;
    DWORD Length = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                      FORMAT_MESSAGE_IGNORE_INSERTS,
                                  nullptr, Code, 0, reinterpret_cast<wchar_t*>(&Buffer), 0, nullptr);
    std::wstring Text = Length && Buffer ? std::wstring(Buffer, Length) : std::wstring();
    if (Buffer)
        LocalFree(Buffer);
    while (!Text.empty() && (Text.back() == L'\n' || Text.back() == L'\r' || Text.back() == L' '))
        Text.pop_back();
    if (Text.empty())
        return "system error " + std::to_string(Code);
    return Narrow(Text);
}
