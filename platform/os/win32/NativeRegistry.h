#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The system's registry through its A-calls, with UTF-8 text on this side: names and string data
// are converted to the ANSI code page on the way in and back on the way out, as the IDEs (ANSI
// programs) see the same keys. Kept apart from Registry.h, whose Win32-style names and types would
// clash with <windows.h>; handles are the system's, carried as integers. Results are Win32 codes.
namespace NativeRegistry {

using TKey = std::uintptr_t;

// The system's handle of a predefined root key, given as Registry.h spells it (0x80000000 to
// 0x80000006); 0 for any other value.
TKey Predefined(std::uintptr_t Value);

long Open(TKey Parent, const std::string& SubKey, std::uint32_t Access, TKey& Result);
// Disposition receives 1 (created) or 2 (opened), as the system gives it.
long Create(TKey Parent, const std::string& SubKey, std::uint32_t Options, std::uint32_t Access, TKey& Result,
            std::uint32_t& Disposition);
long Close(TKey Key);
// Returns once the key's changes are on disk.
long Flush(TKey Key);

// The whole value: string types in UTF-8, each string with its terminating zero (and the list's
// final zero for REG_MULTI_SZ); other types as stored.
long Query(TKey Key, const std::string& Name, std::uint32_t& Type, std::string& Data);
// Data as Query gives it; string types must be UTF-8 or ANSI and carry their terminating zeros.
// A string that the ANSI code page cannot hold is refused, with the reason in LastErrorText().
long Set(TKey Key, const std::string& Name, std::uint32_t Type, const std::string& Data);
long DeleteValue(TKey Key, const std::string& Name);
// Deletes SubKey with everything below it.
long DeleteTree(TKey Parent, const std::string& SubKey);
// Deletes the open key itself, with everything below it.
long DeleteOpenKey(TKey Key);

long SubKeyNames(TKey Key, std::vector<std::string>& Names);
long ValueNames(TKey Key, std::vector<std::string>& Names);

// Why the last call that failed before reaching the system was refused.
const std::string& LastErrorText();

} // namespace NativeRegistry
