#include "UnderWine.h"

#include <windows.h>

bool RunningUnderWine() {
    HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

void SetProcessVariable(const char* Name, const char* Value) {
    SetEnvironmentVariableA(Name, Value);
}
