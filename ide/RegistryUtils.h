#pragma once

#include "platform/os/Registry.h"

#include <string>

// Reads the string value ValueName of Key under RootKey, opening the key for reading only.
// Returns true and sets Value when the key and a value of a string type (plain or expandable) are
// there. Anything else - a missing key or value, a value of another type, a registry file that
// cannot be read - returns false and leaves Value as it was; nothing is reported.
bool RegReadString(HKEY RootKey, const std::string& Key, const std::string& ValueName, std::string& Value);
