#include "platform/os/FileDeleteObserver.h"

#include <utility>

namespace {

TFileDeleteObserver& Observer() {
    static TFileDeleteObserver Current;
    return Current;
}

} // namespace

void SetFileDeleteObserver(TFileDeleteObserver Value) {
    Observer() = std::move(Value);
}

void NotifyFileDelete(const std::string& Path, bool Deleted, const std::string& ErrorText) {
    // A copy: the observer may replace itself while it runs.
    if (TFileDeleteObserver Current = Observer())
        Current(Path, Deleted, ErrorText);
}
