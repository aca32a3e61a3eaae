// The floor for the installer's reading of tool output: it replays the tool runs of an install, as
// the IDE stand-in recorded them (IDE_SIM_RECORD: one line a run, the working folder and then the
// arguments, separated by tabs), one after the other, each with its standard output and standard
// error on one pipe that it reads 16 bytes at a time and throws away, as the installer reads it, with
// nothing else done per read. Ends with status 0 when every run ended with status 0.
//
// tool_output_floor RECORD
#include <spawn.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

std::vector<std::string> Fields(const std::string& Line) {
    std::vector<std::string> Result;
    std::size_t Start = 0;
    for (;;) {
        const std::size_t Tab = Line.find('\t', Start);
        Result.push_back(Line.substr(Start, Tab - Start));
        if (Tab == std::string::npos)
            return Result;
        Start = Tab + 1;
    }
}

bool Replay(const std::vector<std::string>& Run) {
    int Ends[2];
    if (pipe(Ends) != 0)
        return false;
    posix_spawn_file_actions_t Actions;
    posix_spawn_file_actions_init(&Actions);
    posix_spawn_file_actions_addchdir_np(&Actions, Run[0].c_str());
    posix_spawn_file_actions_adddup2(&Actions, Ends[1], 1);
    posix_spawn_file_actions_adddup2(&Actions, Ends[1], 2);
    posix_spawn_file_actions_addclose(&Actions, Ends[0]);
    posix_spawn_file_actions_addclose(&Actions, Ends[1]);
    std::vector<char*> Argv;
    for (std::size_t I = 1; I < Run.size(); ++I)
        Argv.push_back(const_cast<char*>(Run[I].c_str()));
    Argv.push_back(nullptr);
    pid_t Pid = -1;
    const int Failed = posix_spawn(&Pid, Argv[0], &Actions, nullptr, Argv.data(), environ);
    posix_spawn_file_actions_destroy(&Actions);
    close(Ends[1]);
    if (Failed != 0) {
        close(Ends[0]);
        return false;
    }
    char Buffer[16];
    while (read(Ends[0], Buffer, sizeof Buffer) > 0)
        ;
    close(Ends[0]);
    int Status = 0;
    return waitpid(Pid, &Status, 0) == Pid && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: tool_output_floor RECORD\n");
        return 2;
    }
    std::ifstream Record(argv[1]);
    bool Ok = true;
    int Runs = 0;
    for (std::string Line; std::getline(Record, Line);) {
        const std::vector<std::string> Run = Fields(Line);
        if (Run.size() < 2)
            continue;
        Ok = Replay(Run) && Ok;
        ++Runs;
    }
    return Ok && Runs > 0 ? 0 : 1;
}
