#include "platform/os/BulkMemory.h"

#include <cstdint>
#include <new>
#include <sys/mman.h>

namespace {

// Transparent huge pages are this size on x86-64 and on most other systems that have them; a block
// holds them only where a whole aligned one fits, so large blocks are aligned and sized in such steps.
constexpr std::size_t HugePage = 2 * 1024 * 1024;

} // namespace

void* TakeSystemBlock(std::size_t& Bytes, bool& Mapped) {
    if (Bytes < HugePage) {
        Mapped = false;
        return ::operator new(Bytes);
    }
    Bytes = (Bytes + HugePage - 1) & ~(HugePage - 1);
    // Mapped with a huge page's worth to spare, then cut to an aligned start.
    const std::size_t Span = Bytes + HugePage;
    void* Region = mmap(nullptr, Span, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Region == MAP_FAILED)
        throw std::bad_alloc();
    auto Start = reinterpret_cast<std::uintptr_t>(Region);
    auto Aligned = (Start + HugePage - 1) & ~(std::uintptr_t(HugePage) - 1);
    if (Aligned > Start)
        munmap(Region, Aligned - Start);
    const std::size_t Tail = Span - (Aligned - Start) - Bytes;
    if (Tail > 0)
        munmap(reinterpret_cast<void*>(Aligned + Bytes), Tail);
    // Only advice: a system without huge pages gives ordinary ones.
    madvise(reinterpret_cast<void*>(Aligned), Bytes, MADV_HUGEPAGE);
    Mapped = true;
    return reinterpret_cast<void*>(Aligned);
}

void GiveSystemBlock(void* Base, std::size_t Bytes, bool Mapped) {
    if (Mapped)
        munmap(Base, Bytes);
    else
        ::operator delete(Base);
}
