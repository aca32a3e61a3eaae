// Starts a grandchild that inherits standard output and writes to it after this program has ended, so
// the pipe stays open past the end of the direct child.
#include <string>
#include <sys/types.h>
#include <unistd.h>

int main() {
    pid_t Child = fork();
    if (Child < 0)
        return 2;
    if (Child == 0) {
        usleep(400 * 1000);
        const std::string Late = "grandchild done\r\n";
        (void)!write(1, Late.data(), Late.size());
        _exit(0);
    }
    const std::string Early = "child done\r\n";
    (void)!write(1, Early.data(), Early.size());
    return 0;
}
