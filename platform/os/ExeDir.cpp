/*
 * Finds the running program's path through the /proc/self/exe link and cuts it down to its folder.
 */
#include "platform/os/ExeDir.h"

#include "platform/os/Files.h"
#include "platform/os/OsError.h"

#include <cerrno>
#include <cstring>
#include <unistd.h>

std::string ExeFileName() {
    std::string Buffer(256, '\0');
    for (;;) {
        ssize_t Count = readlink("/proc/self/exe", Buffer.data(), Buffer.size());
        if (Count < 0)
            throw EOSError(std::string("Cannot find the running program's file: ") + std::strerror(errno));
        // readlink cuts a long target without an error and adds no terminating zero. A full buffer
        // may therefore hold a cut path, so it is doubled, 256 to 512 and on, until room is left
        // over.
        if (static_cast<std::size_t>(Count) < Buffer.size()) {
            Buffer.resize(static_cast<std::size_t>(Count));
            return Buffer;
        }
        Buffer.resize(Buffer.size() * 2);
    }
}

std::string ExeDir() {
    return ExtractFilePath(ExeFileName());
}
