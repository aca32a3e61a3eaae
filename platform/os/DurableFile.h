#pragma once

#include <string>

// Files that must survive a crash or a power loss whole: a journal that tells what to undo.

// Replaces the file Path by Bytes so that a crash at any moment leaves either the old file or the new
// one, and the new one is on disk when this returns (written beside it, flushed, renamed over it, the
// folder flushed). Raises EFCreateError naming the file and the reason.
void WriteFileDurably(const std::string& Path, const std::string& Bytes);

// Removes the file Path so that its removal is on disk when this returns; false when it was not there.
// Raises EFCreateError when it stays.
bool DeleteFileDurably(const std::string& Path);
