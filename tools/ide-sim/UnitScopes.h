#pragma once

#include <string>
#include <vector>

// From XE2 on the units of the run-time library and the VCL carry a scope in their names
// ("Winapi.Windows", "System.SysUtils", "Vcl.Controls"). A source that names them without it, as the
// library's sources do, compiles only when the scope is among the unit scope names (-NS); otherwise
// the compiler does not find the unit.

// A unit named in a "uses" clause, with the line it is named on (counting from 1).
struct TUsedUnit {
    std::string Name;
    int Line = 0;
};

// The units of every "uses" clause of a Pascal unit, in order. Comments ({ }, (* *), //) and string
// literals are skipped; a clause runs to its ";".
std::vector<TUsedUnit> FindUsedUnits(const std::vector<std::string>& Lines);

// The scope a short run-time library or VCL unit name lives in from XE2 on ("Windows" -> "Winapi");
// empty for a unit that has none, such as the library's own.
std::string UnitScopeOf(const std::string& UnitName);

// True when Scopes holds Scope, without regard to letter case.
bool HasUnitScope(const std::vector<std::string>& Scopes, const std::string& Scope);
