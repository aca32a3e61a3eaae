#pragma once

// True when the program runs under Wine rather than on Windows. Tests that import into
// HKEY_CURRENT_USER run only in the build's throw-away Wine prefix, never against a real user's registry.
bool RunningUnderWine();

// Sets a variable of this process's environment, which the programs it starts inherit; a null Value
// removes it.
void SetProcessVariable(const char* Name, const char* Value);

// A top-level window of a given class, as one of the IDE's windows, for as long as the object lives.
class TFakeIdeWindow {
public:
    explicit TFakeIdeWindow(const char* ClassName);
    ~TFakeIdeWindow();
    TFakeIdeWindow(const TFakeIdeWindow&) = delete;
    TFakeIdeWindow& operator=(const TFakeIdeWindow&) = delete;
    bool Created() const { return FWindow != nullptr; }

private:
    void* FWindow = nullptr;
    const char* FClassName;
};
