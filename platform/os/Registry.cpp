#include "platform/os/Registry.h"

#include "platform/os/DurableFile.h"
#include "platform/os/Files.h"
#include "platform/os/OsError.h"
#include "platform/os/RegFile.h"
#include "platform/os/RegistryLayer.h"
#include "platform/os/RegistryWriteHook.h"
#include "platform/os/TextCodec.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <pwd.h>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>

struct TRegKeyHandle {
    std::string Path; // full path, root included
    REGSAM Access;
};

namespace {

constexpr const char* RootName = "HKEY_CURRENT_USER";

struct TStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = -1;
    timespec Modified{};
    timespec Changed{};

    static TStamp Of(const struct stat& Info) {
        return {Info.st_dev, Info.st_ino, Info.st_size, Info.st_mtim, Info.st_ctim};
    }
    // The content is unchanged when size and modification time are (a change of links alone, as a
    // writer makes when it keeps the file, moves only the change time).
    bool SameContent(const TStamp& O) const {
        return Device == O.Device && Inode == O.Inode && Size == O.Size &&
               Modified.tv_sec == O.Modified.tv_sec && Modified.tv_nsec == O.Modified.tv_nsec;
    }
    bool operator==(const TStamp& O) const {
        return Device == O.Device && Inode == O.Inode && Size == O.Size &&
               Modified.tv_sec == O.Modified.tv_sec && Modified.tv_nsec == O.Modified.tv_nsec &&
               Changed.tv_sec == O.Changed.tv_sec && Changed.tv_nsec == O.Changed.tv_nsec;
    }
};

// What this process last read of the file. The stamp alone can miss a rewrite (a new file may get a
// freed inode back within one clock tick), so every writer also counts its writes in the lock file.
struct TCache {
    bool Valid = false;
    std::string Path;
    bool Exists = false;
    TStamp Stamp;
    std::uint64_t Generation = 0;
    TRegFile File;
};

TCache Cache;
std::optional<ERegistryFileError> LastFileError;
std::string LastErrorText;
TRegWriteHook WriteHook = nullptr;
TRegReadHook ReadHook = nullptr;
std::unordered_set<HKEY> OpenHandles;

// The open TRegistryBatch: the write lock it holds for the whole batch, and whether the cached file
// holds changes not yet written (Dirty) or lost some of them to a failure (Broken).
struct TBatchState {
    bool Open = false;
    int LockFd = -1;
    std::string LockPath;
    std::string Path;
    std::string Target;
    bool Dirty = false;
    bool Broken = false;
};

TBatchState Batch;
bool BatchDeferral = true;

void Invalidate() {
    Cache.Valid = false;
}

std::uint64_t ReadGeneration(int Fd) {
    char Buffer[32] = {};
    ssize_t Count = pread(Fd, Buffer, sizeof Buffer - 1, 0);
    return Count > 0 ? std::strtoull(Buffer, nullptr, 10) : 0;
}

std::string FolderOf(const std::string& Path) {
    std::size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? std::string() : Path.substr(0, Slash + 1);
}

// The file that a write replaces and whose lock it takes: Path itself or, when Path is a symbolic
// link, the file the links lead to. Renaming over the link would turn it into a file of its own, and
// the link's target would then be written in place by a later write; so the target is replaced, in
// its own folder, and the link stays. A link to a file that does not exist yet leads to where it
// will be made.
std::string WriteTarget(const std::string& Path) {
    std::string Current = Path;
    for (int Links = 0;; ++Links) {
        struct stat Info;
        if (lstat(Current.c_str(), &Info) != 0 || !S_ISLNK(Info.st_mode))
            return Current;
        if (Links == 40)
            throw ERegistryFileError(Path, 0, "its symbolic links lead round in a loop");
        char Target[PATH_MAX];
        ssize_t Length = readlink(Current.c_str(), Target, sizeof Target);
        if (Length <= 0 || static_cast<std::size_t>(Length) == sizeof Target)
            throw ERegistryFileError(Path, 0,
                                     "its symbolic link \"" + Current + "\" cannot be followed: " +
                                         std::strerror(Length < 0 ? errno : ENAMETOOLONG));
        std::string Next(Target, static_cast<std::size_t>(Length));
        Current = Next.front() == '/' ? Next : FolderOf(Current) + Next;
    }
}

enum class TLockMode { lmShared, lmExclusive };

// The lock file beside the written file. A writer holds it exclusively for a whole change; a reader
// shares it while it reads the file, since a replaced file is kept as the next write's temporary file
// and written over in place: no writer may start that while a reader may still hold the file open.
// A reader finds no lock file where no write has ever been made; it then reads without one.
class TLock {
public:
    TLock(const std::string& Path, TLockMode Mode) {
        if (Batch.Open && Path == Batch.LockPath) {
            // The open batch holds it exclusively already; taking it again would wait for ourselves.
            FFd = Batch.LockFd;
            FBorrowed = true;
            return;
        }
        if (Mode == TLockMode::lmShared) {
            FFd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
            if (FFd < 0)
                return;
        } else {
            FFd = open(Path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
            if (FFd < 0)
                throw ERegistryException("Cannot create the registry lock file \"" + Path +
                                         "\": " + std::strerror(errno));
        }
        while (flock(FFd, Mode == TLockMode::lmShared ? LOCK_SH : LOCK_EX) != 0) {
            if (errno == EINTR)
                continue;
            int Code = errno;
            close(FFd);
            FFd = -1;
            if (Mode == TLockMode::lmShared)
                return;
            throw ERegistryException("Cannot lock the registry file \"" + Path +
                                     "\": " + std::strerror(Code));
        }
    }
    ~TLock() {
        if (FFd >= 0 && !FBorrowed)
            close(FFd); // releases the lock
    }
    TLock(const TLock&) = delete;
    TLock& operator=(const TLock&) = delete;

    bool Held() const { return FFd >= 0; }
    int Fd() const { return FFd; }
    // Writes counted in the lock file; 0 when there is none.
    std::uint64_t Generation() const { return FFd >= 0 ? ReadGeneration(FFd) : 0; }

private:
    int FFd = -1;
    bool FBorrowed = false;
};

TByteBuffer ReadAll(int Fd, const std::string& Path, off_t SizeHint) {
    TByteBuffer Bytes;
    // Room for one byte more than the size said, so that the usual end (nothing more to read) is seen
    // without a larger buffer.
    Bytes.Reserve(SizeHint > 0 ? static_cast<std::size_t>(SizeHint) + 1 : 65536);
    for (;;) {
        if (Bytes.Size() == Bytes.Capacity())
            Bytes.Reserve(Bytes.Capacity() * 2);
        ssize_t Count = read(Fd, Bytes.Data() + Bytes.Size(), Bytes.Capacity() - Bytes.Size());
        if (Count < 0 && errno == EINTR)
            continue;
        if (Count < 0)
            throw ERegistryFileError(Path, 0, std::string("cannot be read: ") + std::strerror(errno));
        if (Count == 0)
            break;
        Bytes.SetSize(Bytes.Size() + static_cast<std::size_t>(Count));
    }
    return Bytes;
}

// The registry file as one reading found it: its bytes, or the news that the cache still holds them.
struct TSnapshot {
    bool Exists = false;
    bool Cached = false;
    TStamp Stamp;
    TByteBuffer Bytes;
};

// Reads the file unless neither it nor the write count changed since the cache was filled. Under a
// lock the file cannot change meanwhile. Without one (Locked false) a file that changed while it was
// read gives false, and the caller reads again.
bool TakeSnapshot(const std::string& Path, std::uint64_t Generation, bool Locked, TSnapshot& Result) {
    Result = TSnapshot();
    int Fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
    if (Fd < 0) {
        if (errno != ENOENT)
            throw ERegistryFileError(Path, 0, std::string("cannot be opened: ") + std::strerror(errno));
        Result.Cached = Cache.Valid && Cache.Path == Path && !Cache.Exists && Cache.Generation == Generation;
        return true;
    }
    struct stat Info;
    if (fstat(Fd, &Info) != 0) {
        int Code = errno;
        close(Fd);
        throw ERegistryFileError(Path, 0, std::string("cannot be read: ") + std::strerror(Code));
    }
    Result.Exists = true;
    Result.Stamp = TStamp::Of(Info);
    if (Cache.Valid && Cache.Path == Path && Cache.Exists && Cache.Stamp == Result.Stamp &&
        Cache.Generation == Generation) {
        close(Fd);
        Result.Cached = true;
        return true;
    }
    if (ReadHook)
        ReadHook();
    try {
        Result.Bytes = ReadAll(Fd, Path, Info.st_size);
    } catch (...) {
        close(Fd);
        throw;
    }
    struct stat After;
    bool Unchanged = Locked || (fstat(Fd, &After) == 0 && TStamp::Of(After).SameContent(Result.Stamp));
    close(Fd);
    return Unchanged;
}

// The registry a snapshot shows, parsed once and kept in the cache. A missing or empty file is an
// empty registry.
TRegFile& Adopt(const std::string& Path, std::uint64_t Generation, TSnapshot& Shot) {
    if (Shot.Cached)
        return Cache.File;
    Invalidate();
    Cache.File = Shot.Bytes.Empty() ? TRegFile() : TRegFile::ParseReleasing(Shot.Bytes, Path);
    Cache.Path = Path;
    Cache.Exists = Shot.Exists;
    Cache.Stamp = Shot.Stamp;
    Cache.Generation = Generation;
    Cache.Valid = true;
    return Cache.File;
}

// The current contents for a reader: the bytes are taken under the shared lock, which is let go
// before they are parsed, so that writers wait no longer than the reading itself.
TRegFile& ReadState() {
    std::string Path = RegistryFileName();
    std::string LockPath = WriteTarget(Path) + ".lock";
    TSnapshot Shot;
    std::uint64_t Generation = 0;
    // Only a file read without a lock can change under its reader, and only until a writer has
    // made the lock file: the next attempt takes it.
    constexpr int MaxUnlockedAttempts = 10;
    for (int Attempt = 0;; ++Attempt) {
        TLock Lock(LockPath, TLockMode::lmShared);
        Generation = Lock.Generation();
        if (TakeSnapshot(Path, Generation, Lock.Held(), Shot))
            break;
        if (Attempt == MaxUnlockedAttempts)
            throw ERegistryFileError(Path, 0,
                                     "it keeps changing while it is read, and its lock file \"" + LockPath +
                                         "\" cannot be opened");
    }
    return Adopt(Path, Generation, Shot);
}

void Hook(TDurableStage Stage) {
    if (!WriteHook)
        return;
    switch (Stage) {
    case TDurableStage::dsTempPartlyWritten:
        WriteHook(TRegWriteStage::rwTempPartlyWritten);
        break;
    case TDurableStage::dsTempSynced:
        WriteHook(TRegWriteStage::rwTempSynced);
        break;
    case TDurableStage::dsRenamed:
        WriteHook(TRegWriteStage::rwRenamed);
        break;
    }
}

// Replaces the file Path (never a symbolic link: see WriteTarget) by Bytes. The replaced file is kept
// as the next write's temporary file: readers hold the shared lock while they read (see ReadState),
// so the kept file is never written over while one may still be reading it.
void WriteDurably(const std::string& Path, const std::string& Bytes) {
    try {
        WriteFileDurably(Path, Bytes, {TTemporaryFile::tfReused, Hook});
    } catch (const EFCreateError& Error) {
        throw ERegistryException(Error.what());
    }
}

// Writes File over the registry file and counts the write in the lock file for the other processes.
void Publish(TRegFile& File, const std::string& Path, const std::string& Target, int LockFd,
             std::uint64_t Generation) {
    try {
        std::string Bytes = File.Serialize();
        Invalidate();
        WriteDurably(Target, Bytes);
    } catch (...) {
        Invalidate();
        throw;
    }
    // Count the write for the other processes (fixed width, so the lock file never needs truncating),
    // then remember what is on disk now.
    char Count[24];
    int Length =
        std::snprintf(Count, sizeof Count, "%020llu", static_cast<unsigned long long>(Generation + 1));
    if (pwrite(LockFd, Count, static_cast<std::size_t>(Length), 0) != Length)
        Invalidate(); // others may miss this write by its count; this process must not trust its cache either
    struct stat Info;
    if (stat(Path.c_str(), &Info) == 0) {
        Cache.Path = Path;
        Cache.Exists = true;
        Cache.Stamp = TStamp::Of(Info);
        Cache.Generation = Generation + 1;
        Cache.Valid = true;
    }
}

// Runs Change on the current contents under the lock and, when it reports a change, writes the file.
// Change returns the result code; the file is written only when Changed is set. Inside an open batch
// the change stays in the cached file until the batch commits.
template <typename TChange> LONG Mutate(TChange&& Change) {
    std::string Path = RegistryFileName();
    std::string Target = WriteTarget(Path);
    std::string Folder = FolderOf(Target);
    if (!Folder.empty() && !ForceDirectories(Folder))
        throw ERegistryException("Cannot create the registry folder \"" + Folder +
                                 "\": " + std::strerror(errno));
    TLock Lock(Target + ".lock", TLockMode::lmExclusive);
    const bool Deferred = Batch.Open && BatchDeferral && Target == Batch.Target;
    std::uint64_t Generation = Lock.Generation();
    TSnapshot Shot;
    LONG Result;
    try {
        TakeSnapshot(Path, Generation, true, Shot);
        TRegFile& File = Adopt(Path, Generation, Shot);
        bool Changed = false;
        Result = Change(File, Changed);
        if (!Changed)
            return Result;
        if (Deferred) {
            Batch.Dirty = true;
            return Result;
        }
        Publish(File, Path, Target, Lock.Fd(), Generation);
    } catch (...) {
        // The cache is dropped with whatever the batch had not written yet.
        if (Batch.Open && Batch.Dirty)
            Batch.Broken = true;
        Invalidate();
        throw;
    }
    return Result;
}

// Runs Body and turns the layer's exceptions into the codes of the raw interface.
template <typename TBody> LONG Guarded(TBody&& Body) {
    try {
        return Body();
    } catch (const ERegistryFileError& Error) {
        LastFileError = Error;
        LastErrorText = Error.what();
        return ERROR_BADDB;
    } catch (const ERegistryException& Error) {
        LastFileError.reset();
        LastErrorText = Error.what();
        return ERROR_CANTWRITE;
    }
}

bool IsPredefined(HKEY Key) {
    auto Value = reinterpret_cast<std::uintptr_t>(Key);
    return Value >= 0x80000000 && Value <= 0x80000006;
}

// Full path and access of an open key; Error is set when the handle names nothing usable.
bool Resolve(HKEY Key, std::string& Path, REGSAM& Access, LONG& Error) {
    if (Key == HKEY_CURRENT_USER) {
        Path = RootName;
        Access = KEY_ALL_ACCESS;
        return true;
    }
    if (IsPredefined(Key)) {
        Error = ERROR_FILE_NOT_FOUND; // only the current user's keys are kept
        return false;
    }
    if (!Key || OpenHandles.count(Key) == 0) {
        Error = ERROR_INVALID_HANDLE;
        return false;
    }
    Path = Key->Path;
    Access = Key->Access;
    return true;
}

// Appends a backslash-separated sub-key to Path; false when a name in it is empty.
bool Join(std::string& Path, const char* SubKey) {
    std::string_view Sub = SubKey ? SubKey : "";
    while (!Sub.empty() && Sub.front() == '\\')
        Sub.remove_prefix(1);
    while (!Sub.empty() && Sub.back() == '\\')
        Sub.remove_suffix(1);
    if (Sub.empty())
        return true;
    if (Sub.find("\\\\") != std::string_view::npos)
        return false;
    Path += '\\';
    Path += Sub;
    return true;
}

HKEY NewHandle(std::string Path, REGSAM Access) {
    HKEY Handle = new TRegKeyHandle{std::move(Path), Access};
    OpenHandles.insert(Handle);
    return Handle;
}

// Strings handed in through the A functions are UTF-8; anything else is taken as Windows-1252.
std::string NormalizeData(DWORD Type, const BYTE* Data, DWORD Size) {
    std::string Bytes(reinterpret_cast<const char*>(Data), Data ? Size : 0);
    if (Type != REG_SZ && Type != REG_EXPAND_SZ && Type != REG_MULTI_SZ)
        return Bytes;
    if (!IsValidUtf8(Bytes))
        Bytes = Cp1252ToUtf8(Bytes);
    return RegWithTerminators(Type, std::move(Bytes));
}

} // namespace

TRegistryBatch::TRegistryBatch() {
    if (Batch.Open)
        throw std::logic_error("A registry batch is already open");
    TBatchState State;
    State.Path = RegistryFileName();
    State.Target = WriteTarget(State.Path);
    std::string Folder = FolderOf(State.Target);
    if (!Folder.empty() && !ForceDirectories(Folder))
        throw ERegistryException("Cannot create the registry folder \"" + Folder +
                                 "\": " + std::strerror(errno));
    State.LockPath = State.Target + ".lock";
    State.LockFd = open(State.LockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (State.LockFd < 0)
        throw ERegistryException("Cannot create the registry lock file \"" + State.LockPath +
                                 "\": " + std::strerror(errno));
    while (flock(State.LockFd, LOCK_EX) != 0) {
        if (errno == EINTR)
            continue;
        int Code = errno;
        close(State.LockFd);
        throw ERegistryException("Cannot lock the registry file \"" + State.LockPath +
                                 "\": " + std::strerror(Code));
    }
    State.Open = true;
    Batch = std::move(State);
}

TRegistryBatch::~TRegistryBatch() {
    if (Batch.Dirty || Batch.Broken)
        Invalidate();    // the changes never committed go with the cache
    close(Batch.LockFd); // releases the lock
    Batch = TBatchState();
}

void TRegistryBatch::Commit() {
    if (Batch.Broken) {
        Batch.Broken = false;
        Batch.Dirty = false;
        Invalidate();
        throw ERegistryException(
            "The registry changes of this step could not all be made; none was written to \"" + Batch.Path +
            "\"");
    }
    if (!Batch.Dirty)
        return;
    Batch.Dirty = false;
    if (!Cache.Valid || Cache.Path != Batch.Path)
        throw ERegistryException(
            "The registry changes of this step were lost before they could be written to \"" + Batch.Path +
            "\"");
    Publish(Cache.File, Batch.Path, Batch.Target, Batch.LockFd, ReadGeneration(Batch.LockFd));
}

void TRegistryBatch::Drop() {
    Batch.Dirty = false;
    Batch.Broken = false;
    Invalidate();
}

void SetRegistryBatchDeferral(bool Deferred) {
    BatchDeferral = Deferred;
}

void SetRegistryWriteHook(TRegWriteHook Hook) {
    WriteHook = Hook;
}

void SetRegistryReadHook(TRegReadHook Hook) {
    ReadHook = Hook;
}

std::string RegistryFileName() {
    const char* Explicit = std::getenv("ORVL_REGISTRY");
    if (Explicit && *Explicit)
        return ResolvePath(Explicit);
    std::string Config;
    const char* Xdg = std::getenv("XDG_CONFIG_HOME");
    if (Xdg && *Xdg == '/') {
        Config = Xdg;
    } else {
        const char* Home = std::getenv("HOME");
        std::string HomeDir = Home && *Home ? Home : "";
        if (HomeDir.empty()) {
            if (passwd* Entry = getpwuid(getuid()))
                HomeDir = Entry->pw_dir;
        }
        Config = HomeDir + "/.config";
    }
    return ResolvePath(IncludeTrailingPathDelimiter(Config) + "orvl-installer/HKCU.reg");
}

std::string RegistryLastErrorText() {
    return LastErrorText;
}

LONG RegOpenKeyExA(HKEY Key, const char* SubKey, DWORD, REGSAM Desired, HKEY* Result) {
    if (!Result)
        return ERROR_INVALID_PARAMETER;
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error;
    if (!Join(Path, SubKey))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        TRegFile& File = ReadState();
        if (Path != RootName && !File.KeyExists(Path))
            return ERROR_FILE_NOT_FOUND;
        *Result = NewHandle(Path, Desired);
        return ERROR_SUCCESS;
    });
}

LONG RegCreateKeyExA(HKEY Key, const char* SubKey, DWORD, char*, DWORD, REGSAM Desired, void*, HKEY* Result,
                     DWORD* Disposition) {
    if (!Result)
        return ERROR_INVALID_PARAMETER;
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : Error;
    if (!Join(Path, SubKey))
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        bool Created = false;
        if (Path != RootName && !ReadState().KeyExists(Path)) {
            if (!(Access & KEY_CREATE_SUB_KEY))
                return ERROR_ACCESS_DENIED;
            Mutate([&](TRegFile& File, bool& Changed) -> LONG {
                if (!File.KeyExists(Path)) {
                    File.CreateKey(Path, Created);
                    Changed = true;
                }
                return ERROR_SUCCESS;
            });
        }
        if (Disposition)
            *Disposition = Created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
        *Result = NewHandle(Path, Desired);
        return ERROR_SUCCESS;
    });
}

LONG RegQueryValueExA(HKEY Key, const char* ValueName, DWORD*, DWORD* Type, BYTE* Data, DWORD* DataSize) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error;
    if (!(Access & KEY_QUERY_VALUE))
        return ERROR_ACCESS_DENIED;
    if (Data && !DataSize)
        return ERROR_INVALID_PARAMETER;
    return Guarded([&]() -> LONG {
        TRegFile& File = ReadState();
        TRegFileKey* Found = File.FindKey(Path);
        if (!Found)
            return Path == RootName || File.KeyExists(Path) ? ERROR_FILE_NOT_FOUND : ERROR_KEY_DELETED;
        const TRegFileValue* Value = Found->FindValue(ValueName ? ValueName : "");
        if (!Value)
            return ERROR_FILE_NOT_FOUND;
        std::string_view Bytes = Value->Data;
        std::string Terminated;
        if ((Value->Type == REG_SZ || Value->Type == REG_EXPAND_SZ) &&
            (Bytes.empty() || Bytes.back() != '\0')) {
            Terminated = std::string(Bytes) + '\0';
            Bytes = Terminated;
        }
        return RegHandOutValue(Value->Type, Bytes, Type, Data, DataSize);
    });
}

LONG RegSetValueExA(HKEY Key, const char* ValueName, DWORD, DWORD Type, const BYTE* Data, DWORD DataSize) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error == ERROR_FILE_NOT_FOUND ? ERROR_ACCESS_DENIED : Error;
    if (!(Access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    if (!Data && DataSize > 0)
        return ERROR_INVALID_PARAMETER;
    std::string Name = ValueName ? ValueName : "";
    std::string Bytes = NormalizeData(Type, Data, DataSize);
    return Guarded([&]() -> LONG {
        return Mutate([&](TRegFile& File, bool& Changed) -> LONG {
            if (Path != RootName && !File.KeyExists(Path))
                return ERROR_KEY_DELETED;
            TRegFileKey* Existing = File.FindKey(Path);
            const TRegFileValue* Old = Existing ? Existing->FindValue(Name) : nullptr;
            if (Old && Old->Type == Type && std::string_view(Old->Data) == Bytes)
                return ERROR_SUCCESS; // nothing to write
            bool Created;
            File.SetValue(File.CreateKey(Path, Created), Name, Type, Bytes);
            Changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteValueA(HKEY Key, const char* ValueName) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error;
    if (!(Access & KEY_SET_VALUE))
        return ERROR_ACCESS_DENIED;
    std::string Name = ValueName ? ValueName : "";
    return Guarded([&]() -> LONG {
        TRegFile& File = ReadState();
        TRegFileKey* Found = File.FindKey(Path);
        if (!Found || !Found->FindValue(Name))
            return ERROR_FILE_NOT_FOUND;
        return Mutate([&](TRegFile& Current, bool& Changed) -> LONG {
            TRegFileKey* Target = Current.FindKey(Path);
            if (!Target || !Current.DeleteValue(*Target, Name))
                return ERROR_FILE_NOT_FOUND;
            Changed = true;
            return ERROR_SUCCESS;
        });
    });
}

LONG RegDeleteKeyA(HKEY Key, const char* SubKey) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error;
    if (!Join(Path, SubKey))
        return ERROR_INVALID_PARAMETER;
    if (Path == RootName)
        return ERROR_ACCESS_DENIED;
    return Guarded([&]() -> LONG {
        if (!ReadState().KeyExists(Path))
            return ERROR_FILE_NOT_FOUND;
        return Mutate([&](TRegFile& File, bool& Changed) -> LONG {
            Changed = File.DeleteKey(Path);
            return Changed ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
        });
    });
}

LONG RegFlushKey(HKEY Key) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    return Resolve(Key, Path, Access, Error) ? ERROR_SUCCESS : Error;
}

LONG RegCloseKey(HKEY Key) {
    if (IsPredefined(Key))
        return ERROR_SUCCESS;
    if (!Key || OpenHandles.erase(Key) == 0)
        return ERROR_INVALID_HANDLE;
    delete Key;
    return ERROR_SUCCESS;
}

// ---- Listings and errors for the registry class (RegistryLayer.h) ----------------------------

namespace {

// Runs List on the current contents and the path of the open key Key.
template <typename TList> LONG ListNames(HKEY Key, TList&& List) {
    std::string Path;
    REGSAM Access;
    LONG Error;
    if (!Resolve(Key, Path, Access, Error))
        return Error;
    return Guarded([&]() -> LONG {
        List(ReadState(), Path);
        return ERROR_SUCCESS;
    });
}

} // namespace

LONG RegListSubKeyNames(HKEY Key, std::vector<std::string>& Names) {
    return ListNames(Key, [&](TRegFile& File, const std::string& Path) { Names = File.SubKeyNames(Path); });
}

LONG RegListValueNames(HKEY Key, std::vector<std::string>& Names) {
    return ListNames(Key, [&](TRegFile& File, const std::string& Path) {
        // A key deleted behind an open handle has nothing left to list; that is no damage.
        if (TRegFileKey* Found = File.FindKey(Path))
            for (const TRegFileValue& Value : Found->Values)
                Names.push_back(std::string(Value.Name));
    });
}

void RaiseRegistryDamaged() {
    if (LastFileError)
        throw ERegistryFileError(*LastFileError);
    throw ERegistryException(LastErrorText);
}
