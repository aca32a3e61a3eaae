// Started by the Windows process tests. The first argument chooses what it does; output goes straight
// to the standard handles with WriteFile, unbuffered, so the order of writes is the order the tests see.
#include "platform/os/ProgramArguments.h"

#include <cstdlib>
#include <string>
#include <vector>
#include <windows.h>

namespace {

void Put(DWORD Which, const std::string& Text) {
    DWORD Written = 0;
    if (!WriteFile(GetStdHandle(Which), Text.data(), static_cast<DWORD>(Text.size()), &Written, nullptr))
        ExitProcess(2);
}

std::string Utf8(const wchar_t* Text) {
    int Size = WideCharToMultiByte(CP_UTF8, 0, Text, -1, nullptr, 0, nullptr, nullptr);
    std::string Result(static_cast<std::size_t>(Size > 0 ? Size - 1 : 0), '\0');
    if (Size > 1)
        WideCharToMultiByte(CP_UTF8, 0, Text, -1, Result.data(), Size, nullptr, nullptr);
    return Result;
}

// Starts this program again with Arguments, handing on the standard handles.
void StartSelf(const std::wstring& Arguments) {
    wchar_t Self[MAX_PATH];
    GetModuleFileNameW(nullptr, Self, MAX_PATH);
    std::wstring Line = L"\"" + std::wstring(Self) + L"\" " + Arguments;
    STARTUPINFOW Startup{};
    Startup.cb = sizeof Startup;
    Startup.dwFlags = STARTF_USESTDHANDLES;
    Startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    Startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    Startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION Info{};
    if (!CreateProcessW(Self, Line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &Startup, &Info))
        ExitProcess(3);
    CloseHandle(Info.hThread);
    CloseHandle(Info.hProcess);
}

// Reads standard input to its end; the number of bytes.
std::size_t DrainInput() {
    std::size_t Total = 0;
    char Buffer[256];
    DWORD Got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), Buffer, sizeof Buffer, &Got, nullptr) && Got > 0)
        Total += Got;
    return Total;
}

} // namespace

int main(int Count, char** Values) {
    std::vector<std::string> Arguments = ProgramArguments(Count, Values);
    std::string Mode = Arguments.size() > 1 ? Arguments[1] : "";
    if (Mode == "args") {
        // The command line as received, each argument after the mode between brackets, the folder.
        Put(STD_OUTPUT_HANDLE, "line=" + Utf8(GetCommandLineW()) + "\n");
        for (std::size_t I = 2; I < Arguments.size(); ++I)
            Put(STD_OUTPUT_HANDLE, "[" + Arguments[I] + "]\n");
        wchar_t Folder[MAX_PATH];
        GetCurrentDirectoryW(MAX_PATH, Folder);
        Put(STD_OUTPUT_HANDLE, "cwd=" + Utf8(Folder) + "\n");
        return 0;
    }
    if (Mode == "interleave") {
        for (int I = 1; I <= 3; ++I) {
            Put(STD_OUTPUT_HANDLE, "out" + std::to_string(I) + "\n");
            Put(STD_ERROR_HANDLE, "err" + std::to_string(I) + "\n");
        }
        return 0;
    }
    if (Mode == "empty-write") {
        // An empty write between two others, which a reader must not take for the end.
        Put(STD_OUTPUT_HANDLE, "a");
        Put(STD_OUTPUT_HANDLE, "");
        Sleep(100);
        Put(STD_OUTPUT_HANDLE, "b");
        return 0;
    }
    if (Mode == "grandchild") {
        StartSelf(L"late");
        Put(STD_OUTPUT_HANDLE, "early\n");
        return 0;
    }
    if (Mode == "hang") {
        // A grandchild that would write after 300 ms, and a child that sleeps on.
        StartSelf(L"late");
        Sleep(10000);
        return 0;
    }
    if (Mode == "late") {
        Sleep(300);
        Put(STD_OUTPUT_HANDLE, "late\n");
        return 0;
    }
    if (Mode == "bytes") {
        std::string Block;
        for (std::size_t I = 2; I < Arguments.size(); ++I)
            Block += static_cast<char>(std::atoi(Arguments[I].c_str()));
        Put(STD_OUTPUT_HANDLE, Block);
        return 0;
    }
    if (Mode == "big" && Arguments.size() > 2) {
        Put(STD_OUTPUT_HANDLE, std::string(static_cast<std::size_t>(std::atoi(Arguments[2].c_str())), 'x'));
        return 0;
    }
    if (Mode == "stdin") {
        Put(STD_OUTPUT_HANDLE, "read " + std::to_string(DrainInput()) + "\n");
        return 0;
    }
    if (Mode == "console") {
        Put(STD_OUTPUT_HANDLE, GetConsoleWindow() ? "console window\n" : "no console window\n");
        return 0;
    }
    if (Mode == "window" && Arguments.size() > 3) {
        // A top-level window of the given class and title, as the IDE's main window; it stays until
        // standard input ends.
        WNDCLASSA Class{};
        Class.lpfnWndProc = DefWindowProcA;
        Class.hInstance = GetModuleHandleA(nullptr);
        Class.lpszClassName = Arguments[2].c_str();
        if (!RegisterClassA(&Class))
            return 4;
        HWND Window = CreateWindowExA(0, Arguments[2].c_str(), Arguments[3].c_str(), WS_OVERLAPPEDWINDOW, 0,
                                      0, 100, 100, nullptr, nullptr, Class.hInstance, nullptr);
        if (!Window)
            return 5;
        Put(STD_OUTPUT_HANDLE, "ready\n");
        DrainInput();
        DestroyWindow(Window);
        return 0;
    }
    if (Mode == "silent")
        return 0;
    if (Mode == "exit" && Arguments.size() > 2)
        return std::atoi(Arguments[2].c_str());
    Put(STD_ERROR_HANDLE, "unknown mode\n");
    return 1;
}
