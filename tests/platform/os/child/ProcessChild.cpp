// Started by the process tests. The first argument chooses what it does; output goes straight to the
// file descriptors, unbuffered, so the order of writes is the order the tests see.
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

namespace {

void Put(int Fd, const std::string& Text) {
    std::size_t Done = 0;
    while (Done < Text.size()) {
        ssize_t Count = write(Fd, Text.data() + Done, Text.size() - Done);
        if (Count <= 0)
            std::exit(2);
        Done += static_cast<std::size_t>(Count);
    }
}

} // namespace

int main(int Count, char** Arguments) {
    std::string Mode = Count > 1 ? Arguments[1] : "";
    if (Mode == "args") {
        // Each argument on a line of its own, between brackets, then the working folder.
        for (int I = 2; I < Count; ++I)
            Put(1, "[" + std::string(Arguments[I]) + "]\n");
        char Folder[4096];
        Put(1, std::string("cwd=") + (getcwd(Folder, sizeof Folder) ? Folder : "?") + "\n");
        return 0;
    }
    if (Mode == "interleave") {
        for (int I = 1; I <= 3; ++I) {
            Put(1, "out" + std::to_string(I) + "\n");
            Put(2, "err" + std::to_string(I) + "\n");
        }
        return 0;
    }
    if (Mode == "grandchild") {
        // The grandchild inherits the output and writes after this process has ended.
        if (fork() == 0) {
            usleep(300 * 1000);
            Put(1, "late\n");
            _exit(0);
        }
        Put(1, "early\n");
        return 0;
    }
    if (Mode == "hang") {
        // A grandchild that would write after 300 ms, and a child that sleeps on.
        if (fork() == 0) {
            usleep(300 * 1000);
            Put(1, "late\n");
            _exit(0);
        }
        sleep(10);
        return 0;
    }
    if (Mode == "bytes") {
        // Arguments after the mode are byte values, written as one block.
        std::string Block;
        for (int I = 2; I < Count; ++I)
            Block += static_cast<char>(std::atoi(Arguments[I]));
        Put(1, Block);
        return 0;
    }
    if (Mode == "big") {
        Put(1, std::string(static_cast<std::size_t>(std::atoi(Arguments[2])), 'x'));
        return 0;
    }
    if (Mode == "stdin") {
        std::size_t Total = 0;
        char Buffer[256];
        ssize_t Got;
        while ((Got = read(0, Buffer, sizeof Buffer)) > 0)
            Total += static_cast<std::size_t>(Got);
        Put(1, "read " + std::to_string(Total) + "\n");
        return 0;
    }
    if (Mode == "sleep") {
        sleep(static_cast<unsigned>(std::atoi(Arguments[2])));
        return 0;
    }
    if (Mode == "silent")
        return 0;
    if (Mode == "exit")
        return std::atoi(Arguments[2]);
    Put(2, "unknown mode\n");
    return 1;
}
