#pragma once

#include <string>
#include <string_view>

// Key and value names of the registry compare as the system's registry compares them: each UTF-16
// character of the Basic Multilingual Plane upper-cased by its simple one-character mapping, so
// "Ключ" and "КЛЮЧ" name one key while "Straße" and "STRASSE" name two ("ß" has no one-character
// capital). Characters beyond that plane compare as they are.

// Name upper-cased character by character; equal results mean equal names. Malformed UTF-8 bytes
// stay as they are.
std::string FoldRegistryName(std::string_view Name);
bool SameRegistryName(std::string_view A, std::string_view B);
