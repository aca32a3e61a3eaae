// Writes numbered lines to standard output and standard error in turn, each with its own unbuffered
// write, so a reader of one shared pipe sees them in exactly this order. With "--zero" it writes a
// text holding a zero byte instead; with "--bytes N" it writes N bytes of a repeating pattern; with
// "--quiet MS" it writes nothing for MS milliseconds, then the system's monotonic clock in
// nanoseconds, which a reader in another process can compare with its own.
//
// Modes for judging how a tool ended: "--exit N" ends at once with status N and writes nothing;
// "--signal N" ends by signal N; "--hang PIDFILE" starts a child that inherits the output, writes both
// process ids into PIDFILE and then both sleep for a minute without a word; "--close-output PIDFILE"
// writes a line, closes its standard output and error, writes its process id into PIDFILE and sleeps
// for a minute, as a resource compiler that never exits would; "--compiler-lines BYTES"
// writes about BYTES of compiler output: numbered warning lines of about 75 bytes, each of which the
// process log keeps.
#include <csignal>
#include <cstdio>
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
    if (argc >= 3 && std::strcmp(argv[1], "--exit") == 0)
        return std::atoi(argv[2]);
    if (argc >= 3 && std::strcmp(argv[1], "--signal") == 0) {
        signal(std::atoi(argv[2]), SIG_DFL);
        raise(std::atoi(argv[2]));
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--hang") == 0) {
        const pid_t Child = fork();
        if (Child == 0) {
            sleep(60);
            _exit(0);
        }
        if (FILE* Out = std::fopen(argv[2], "w")) {
            std::fprintf(Out, "%d %d\n", int(getpid()), int(Child));
            std::fclose(Out);
        }
        sleep(60);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--close-output") == 0) {
        static const char Line[] = "output done\r\n";
        WriteAll(1, Line, sizeof Line - 1);
        close(1);
        close(2);
        if (FILE* Out = std::fopen(argv[2], "w")) {
            std::fprintf(Out, "%d\n", int(getpid()));
            std::fclose(Out);
        }
        sleep(60);
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "--compiler-lines") == 0) {
        const size_t Total = std::strtoul(argv[2], nullptr, 10);
        size_t Written = 0;
        std::string Block;
        for (unsigned long Line = 1; Written < Total; ++Line) {
            Block += "C:\\Orvalis\\Source\\OrvUnit" + std::to_string(Line % 500) + ".pas(" +
                     std::to_string(Line) + ") Warning: W1000 Symbol 'Value" + std::to_string(Line) +
                     "' is deprecated\r\n";
            if (Block.size() >= 65536 || Written + Block.size() >= Total) {
                WriteAll(1, Block.data(), Block.size());
                Written += Block.size();
                Block.clear();
            }
        }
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
