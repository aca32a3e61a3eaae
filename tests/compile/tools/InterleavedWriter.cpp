// Writes numbered lines to standard output and standard error in turn, each with its own unbuffered
// write, so a reader of one shared pipe sees them in exactly this order. With "--zero" it writes a
// text holding a zero byte instead; with "--bytes N" it writes N bytes of a repeating pattern; with
// "--quiet MS" it writes nothing for MS milliseconds, then the system's monotonic clock in
// nanoseconds, which a reader in another process can compare with its own.
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <unistd.h>

namespace {

void WriteAll(int Fd, const char* Data, size_t Size) {
    while (Size > 0) {
        ssize_t Done = write(Fd, Data, Size);
        if (Done <= 0)
            std::exit(2);
        Data += Done;
        Size -= size_t(Done);
    }
}

} // namespace

int main(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], "--zero") == 0) {
        // The zero sits at offset 4 of the first 16-byte chunk; the second chunk follows intact.
        static const char Text[] = "abcd\0efghijklmnoPQRSTUVWXYZ012345";
        WriteAll(1, Text, sizeof Text - 1);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--quiet") == 0) {
        long Ms = std::strtol(argv[2], nullptr, 10);
        timespec Pause{Ms / 1000, (Ms % 1000) * 1000000};
        while (nanosleep(&Pause, &Pause) != 0) {
        }
        timespec Now;
        clock_gettime(CLOCK_MONOTONIC, &Now);
        std::string Line = "written at " + std::to_string(Now.tv_sec * 1000000000LL + Now.tv_nsec) + "\r\n";
        WriteAll(1, Line.data(), Line.size());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--bytes") == 0) {
        size_t Total = std::strtoul(argv[2], nullptr, 10);
        std::string Block;
        for (int I = 0; I < 4096; ++I)
            Block += char('a' + I % 26);
        while (Total > 0) {
            size_t Part = Total < Block.size() ? Total : Block.size();
            WriteAll(1, Block.data(), Part);
            Total -= Part;
        }
        return 0;
    }
    for (int I = 1; I <= 6; ++I) {
        std::string Out = "out " + std::to_string(I) + "\r\n";
        std::string Err = "err " + std::to_string(I) + "\r\n";
        WriteAll(1, Out.data(), Out.size());
        WriteAll(2, Err.data(), Err.size());
    }
    for (int I = 1; I < argc; ++I) {
        std::string Arg = std::string("arg <") + argv[I] + ">\r\n";
        WriteAll(1, Arg.data(), Arg.size());
    }
    return 0;
}
