#include "ide/RegistryUtils.h"

#include <vector>

namespace {

bool QueryString(HKEY key, const std::string& valueName, std::string& value) {
    DWORD type = REG_NONE;
    DWORD size = 0;
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
        return false;
    if (type != REG_SZ && type != REG_EXPAND_SZ)
        return false;
    std::vector<BYTE> data(size + 1, 0);
    if (RegQueryValueExA(key, valueName.c_str(), nullptr, &type, data.data(), &size) != ERROR_SUCCESS)
        return false;
    // A string ends at its first zero, as the classic registry class reads it.
    const char* text = reinterpret_cast<const char*>(data.data());
    value.assign(text, std::char_traits<char>::length(text));
    return true;
}

} // namespace

bool RegReadString(HKEY RootKey, const std::string& Key, const std::string& ValueName, std::string& Value) {
    HKEY key = nullptr;
    bool read = false;
    try {
        if (RegOpenKeyExA(RootKey, Key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        std::string text;
        read = QueryString(key, ValueName, text);
        if (read)
            Value = std::move(text);
    } catch (...) {
        // Detection treats an unreadable value like a missing one.
        read = false;
    }
    if (key != nullptr)
        RegCloseKey(key);
    return read;
}
