#pragma once

#include <functional>
#include <string>

// An observer of the files the file layer deletes, so that a run can keep a record of them: told of
// every deletion DeleteFile made or tried, after it; Deleted tells which, ErrorText says why it
// failed. One observer at a time; an empty function removes it. Nothing here needs the system's
// headers, so the file layer of every system can include it.
using TFileDeleteObserver =
    std::function<void(const std::string& Path, bool Deleted, const std::string& ErrorText)>;
void SetFileDeleteObserver(TFileDeleteObserver Observer);

// Used by the file layer's own sources.
void NotifyFileDelete(const std::string& Path, bool Deleted, const std::string& ErrorText);
