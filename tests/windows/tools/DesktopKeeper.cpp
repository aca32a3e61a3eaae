// Holds the Wine session's desktop open while the Windows tests run: the test script starts it first,
// with its output going nowhere, and ends it with the Wine server.
//
// Wine starts the desktop process for the first program that needs a desktop and gives it that
// program's standard error; it ends the desktop once no program uses it. A test program whose output
// is read through a pipe could otherwise be that first program, and the desktop would keep the pipe
// open, so that reading it never ended. A program that stays on the desktop also keeps the Wine
// server from shutting down between two tests.
#include <windows.h>

int main() {
    if (!GetDesktopWindow())
        return 1;
    Sleep(INFINITE);
    return 0;
}
