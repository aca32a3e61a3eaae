// The test form as a program: ORVL_SCRIPT drives it; every event it sees goes to standard output.
#include "platform/ui/Application.h"
#include "tests/platform/ui/testform/TestForm.h"

#include <cstdio>

int main() {
    Application->Initialize();
    Application->SetTitle("UI Test");
    TTestForm* form = nullptr;
    Application->CreateForm(&form);
    form->Report = [](const std::string& line) {
        std::printf("%s\n", line.c_str());
        std::fflush(stdout);
    };
    Application->Run();
    return 0;
}
