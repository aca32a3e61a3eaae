#pragma once

#include <string>

// One installer at a time for a user. On Linux a lock file beside the registry file (the registry
// file's name + ".running"), held with flock: two runs on different registry files do not meet, and
// the system lets the lock go when its holder ends, also when it is killed. On Windows a named mutex
// in the user's session, which the system closes with its holder likewise.
class TInstanceLock {
public:
    TInstanceLock() = default;
    TInstanceLock(const TInstanceLock&) = delete;
    TInstanceLock& operator=(const TInstanceLock&) = delete;
    ~TInstanceLock(); // lets the lock go

    // Takes the lock; false when another running process holds it. Raises EOSError when the lock
    // cannot be made at all (a folder that cannot be created), naming it and the reason.
    bool Acquire();
    bool Held() const { return FHeld; }

private:
    bool FHeld = false;
#ifdef _WIN32
    void* FMutex = nullptr;
#else
    int FFd = -1;
#endif
};
