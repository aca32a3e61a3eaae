#include "app/OrvDelphiUtils.h"

#include "platform/os/WindowSearch.h"

namespace {

struct TIdeWindow {
    const char* ClassName;
    const char* Title; // nullptr: any title
};

// The IDE's application window, its alignment palette, its object inspector and its main window.
constexpr TIdeWindow IdeWindows[] = {
    {"TApplication", "Delphi"},
    {"TAlignPalette", nullptr},
    {"TPropertyInspector", nullptr},
    {"TAppBuilder", nullptr},
};

} // namespace

TOrvDelphiUtils::TOrvDelphiUtils(TComponent* AOwner) : TComponent(AOwner) {}

bool TOrvDelphiUtils::IsDelphiRunning() const {
    bool found = false;
    for (const TIdeWindow& window : IdeWindows)
        if (FindTopLevelWindow(window.ClassName, window.Title) != 0)
            found = true;
    return found;
}
