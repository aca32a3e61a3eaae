#include "platform/os/DurableFile.h"

#include "platform/os/OsError.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {

std::string FolderOf(const std::string& Path) {
    const std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string(".")
           : Slash == 0               ? std::string("/")
                                      : Path.substr(0, Slash);
}

// A rename or an unlink is kept only once the folder that lists the file is flushed.
void SyncFolder(const std::string& Path) {
    const int Fd = open(FolderOf(Path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Fd >= 0) {
        fsync(Fd);
        close(Fd);
    }
}

EFCreateError Failure(const char* What, const std::string& Path, int Code) {
    return EFCreateError(std::string(What) + " \"" + Path + "\": " + std::strerror(Code));
}

} // namespace

void WriteFileDurably(const std::string& Path, const std::string& Bytes) {
    const std::string Temp = Path + ".tmp";
    const int Fd = open(Temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (Fd < 0)
        throw Failure("Cannot create", Temp, errno);
    const char* Data = Bytes.data();
    std::size_t Left = Bytes.size();
    while (Left > 0) {
        const ssize_t Count = write(Fd, Data, Left);
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count <= 0) {
            const int Code = Count == 0 ? ENOSPC : errno;
            close(Fd);
            unlink(Temp.c_str());
            throw Failure("Cannot write", Temp, Code);
        }
        Data += Count;
        Left -= static_cast<std::size_t>(Count);
    }
    if (fsync(Fd) != 0 || close(Fd) != 0) {
        const int Code = errno;
        unlink(Temp.c_str());
        throw Failure("Cannot write", Temp, Code);
    }
    if (rename(Temp.c_str(), Path.c_str()) != 0) {
        const int Code = errno;
        unlink(Temp.c_str());
        throw Failure("Cannot replace", Path, Code);
    }
    SyncFolder(Path);
}

bool DeleteFileDurably(const std::string& Path) {
    if (unlink(Path.c_str()) != 0) {
        if (errno == ENOENT)
            return false;
        throw Failure("Cannot delete", Path, errno);
    }
    SyncFolder(Path);
    return true;
}
