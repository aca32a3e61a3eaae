// Reads standard input until its end, then reports how many bytes came and where it ran.
#include <climits>
#include <string>
#include <unistd.h>

int main() {
    char Buffer[256];
    size_t Total = 0;
    for (;;) {
        ssize_t Got = read(0, Buffer, sizeof Buffer);
        if (Got <= 0)
            break;
        Total += size_t(Got);
    }
    char Folder[PATH_MAX];
    std::string Where = getcwd(Folder, sizeof Folder) ? Folder : "?";
    std::string Text = "input ended after " + std::to_string(Total) + " bytes in " + Where + "\r\n";
    (void)!write(1, Text.data(), Text.size());
    return 0;
}
