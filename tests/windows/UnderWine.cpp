#include "UnderWine.h"

#include <windows.h>

bool RunningUnderWine() {
    HMODULE Ntdll = GetModuleHandleW(L"ntdll.dll");
    return Ntdll && GetProcAddress(Ntdll, "wine_get_version") != nullptr;
}

void SetProcessVariable(const char* Name, const char* Value) {
    SetEnvironmentVariableA(Name, Value);
}

TFakeIdeWindow::TFakeIdeWindow(const char* ClassName) : FClassName(ClassName) {
    WNDCLASSA Class{};
    Class.lpfnWndProc = DefWindowProcA;
    Class.hInstance = GetModuleHandleA(nullptr);
    Class.lpszClassName = ClassName;
    RegisterClassA(&Class);
    FWindow = CreateWindowExA(0, ClassName, "Delphi 7", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr,
                              Class.hInstance, nullptr);
}

TFakeIdeWindow::~TFakeIdeWindow() {
    if (FWindow)
        DestroyWindow(static_cast<HWND>(FWindow));
    UnregisterClassA(FClassName, GetModuleHandleA(nullptr));
}
