#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The one way this program writes a file whole: the generated project files, the registry file, the
// registry journal and the result file all go through WriteFileDurably.
//
// The new bytes go to a temporary file beside the target (so the rename stays within one folder and
// volume), which is flushed to the disk and renamed over the target; then the folder is flushed so
// that the rename itself is kept (on Windows the rename is made write-through instead). A crash at any
// moment leaves the old file or the new one, never a part, and the new one is on disk when the call
// returns. A link at the target is replaced by the file, never written through. The file keeps the
// permissions of the file it replaces, or gets those of a new file. Every failure of any step raises
// EFCreateError naming the file and the reason; the target then holds what it held and no temporary
// file is left.

// Points of a write where a test build may stop the process, to show that the target is always the
// old file or the new one.
enum class TDurableStage : std::uint8_t { dsTempPartlyWritten, dsTempSynced, dsRenamed };

enum class TTemporaryFile : std::uint8_t {
    tfFresh, // a new file of a name no one else uses, made for this write
    // Path + ".tmp", kept from the previous write: the replaced file is renamed there afterwards, so
    // the next write overwrites blocks in place instead of freeing and allocating them again, which
    // costs more than the write on a disk that discards freed blocks. Only for a file whose writers
    // are serialised by a lock of their own, as the registry file's are.
    tfReused,
};

struct TDurableWrite {
    TTemporaryFile Temporary = TTemporaryFile::tfFresh;
    // Called at each stage of the write (tests stop the process there); null: nothing is called.
    void (*Stage)(TDurableStage) = nullptr;
};

// Replaces the file Path by Bytes as told above. Path follows the file layer's rules (Files.h).
void WriteFileDurably(const std::string& Path, std::string_view Bytes, const TDurableWrite& How = {});

// Removes the file Path so that its removal is on disk when this returns; false when it was not there.
// Raises EFCreateError when it stays, or when its removal cannot be made durable.
bool DeleteFileDurably(const std::string& Path);

// Several whole files made durable together, as the project files of one install are: each is still
// written whole to a temporary file beside its target and renamed over it, so a crash leaves every
// target with its old content or its new one, never a part. But the temporaries are all written
// before any is flushed, all are flushed before any is renamed, and each folder is flushed once after
// the renames: one flush a file and one a folder instead of two a file, and the flushes of files
// written together mostly find their blocks already on disk.
//
// Write refuses what WriteFileWhole refuses (a folder or a read-only file at the path). Nothing is
// replaced before Commit; a batch that goes without Commit, or whose Commit failed before the renames,
// leaves no temporary behind. Every failure raises EFCreateError naming the file and the reason; a
// rename that fails leaves the files renamed before it in place. (On Windows each file is written by
// WriteFileWhole at Commit: a rename there is made write-through and needs no folder flush.)
class TDurableBatch {
public:
    TDurableBatch() = default;
    TDurableBatch(const TDurableBatch&) = delete;
    TDurableBatch& operator=(const TDurableBatch&) = delete;
    ~TDurableBatch();

    void Write(const std::string& Path, std::string_view Bytes);
    // Lines each followed by carriage return and line feed, as WriteTextFile writes them.
    void WriteText(const std::string& Path, const std::vector<std::string>& Lines);
    void Commit();

private:
    struct TStaged {
        std::string Path;      // as the caller named it, for messages
        std::string Target;    // the file to replace
        std::string Temporary; // on Windows the new bytes themselves
    };
    void Discard();
    std::vector<TStaged> FStaged;
};
