#include "platform/os/SystemViewer.h"

#include "platform/os/Files.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* Viewer = "xdg-open";

// The viewer's full path from PATH, or the empty text: looked up before anything is started, so that
// a missing viewer is reported instead of failing unseen in a detached child.
std::string FindViewer() {
    const char* Path = std::getenv("PATH");
    std::string Folders = Path && *Path ? Path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t Start = 0;
    while (Start <= Folders.size()) {
        std::size_t End = Folders.find(':', Start);
        if (End == std::string::npos)
            End = Folders.size();
        const std::string Folder = Folders.substr(Start, End - Start);
        if (!Folder.empty()) {
            const std::string Candidate = Folder + "/" + Viewer;
            if (access(Candidate.c_str(), X_OK) == 0)
                return Candidate;
        }
        Start = End + 1;
    }
    return {};
}

} // namespace

bool OpenWithSystemViewer(const std::string& Path, std::string& ErrorText) {
    const std::string Program = FindViewer();
    if (Program.empty()) {
        ErrorText = std::string(Viewer) + " was not found in PATH";
        return false;
    }
    const std::string Document = ResolvePath(Path);
    const pid_t Child = fork();
    if (Child < 0) {
        ErrorText = std::strerror(errno);
        return false;
    }
    if (Child == 0) {
        // The first child only starts the viewer in a new session and ends, so the viewer is adopted
        // by the system and nothing is left for the installer to wait for.
        setsid();
        const pid_t Grandchild = fork();
        if (Grandchild != 0)
            _exit(Grandchild < 0 ? 1 : 0);
        const int Null = open("/dev/null", O_RDWR);
        if (Null >= 0) {
            dup2(Null, 0);
            dup2(Null, 1);
            dup2(Null, 2);
            if (Null > 2)
                close(Null);
        }
        const char* Arguments[] = {Program.c_str(), Document.c_str(), nullptr};
        execv(Program.c_str(), const_cast<char* const*>(Arguments));
        _exit(127);
    }
    int Status = 0;
    while (waitpid(Child, &Status, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(Status) || WEXITSTATUS(Status) != 0) {
        ErrorText = std::string(Viewer) + " could not be started";
        return false;
    }
    return true;
}
