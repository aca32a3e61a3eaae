#include "resources/Resources.h"

#include <cctype>

extern const TResource OrvlResourceTable[];
extern const int OrvlResourceCount;

namespace {

bool SameNameIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

} // namespace

const TResource* FindProgramResource(std::string_view name) {
    for (const TResource& r : AllResources()) {
        if (SameNameIgnoringCase(r.Name, name))
            return &r;
    }
    return nullptr;
}

std::span<const TResource> AllResources() {
    return {OrvlResourceTable, std::size_t(OrvlResourceCount)};
}
