#pragma once

#include <string>

// One installer at a time for a user. On Linux a lock file beside the registry file (the registry
// file's name + ".running"), held with flock: two runs on different registry files do not meet, and
// the system lets the lock go when its holder ends, also when it is killed. On Windows a file held
// open without sharing in the user's application-data folder, which the system closes with its holder
// likewise; it is the user's in every logon session, as the registry journal is.
//
// The caller holds the lock for as long as the object lives: from the start-up checks to the end of
// the run, so that nothing reads or writes the registry beside an interrupted run's journal.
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
    void* FFile = nullptr;
#else
    int FFd = -1;
#endif
};
