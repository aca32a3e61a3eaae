#include "platform/os/InstanceLock.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/Registry.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

TInstanceLock::~TInstanceLock() {
    if (FFd >= 0)
        close(FFd);
}

bool TInstanceLock::Acquire() {
    if (FHeld)
        return true;
    const std::string Path = RegistryFileName() + ".running";
    const std::string Folder = ExtractFilePath(Path);
    if (!Folder.empty() && !ForceDirectories(Folder))
        throw EOSError("Cannot create the folder \"" + Folder + "\": " + std::strerror(errno));
    const int Fd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (Fd < 0)
        throw EOSError("Cannot create the lock file \"" + Path + "\": " + std::strerror(errno));
    while (flock(Fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR)
            continue;
        const int Code = errno;
        close(Fd);
        if (Code == EWOULDBLOCK)
            return false;
        throw EOSError("Cannot lock the file \"" + Path + "\": " + std::strerror(Code));
    }
    FFd = Fd;
    FHeld = true;
    return true;
}
