#include "platform/os/BulkMemory.h"

#include <new>

// Large pages need a privilege an installer does not hold, so blocks are ordinary memory here.

void* TakeSystemBlock(std::size_t& Bytes, bool& Mapped) {
    Mapped = false;
    return ::operator new(Bytes);
}

void GiveSystemBlock(void* Base, std::size_t, bool) {
    ::operator delete(Base);
}
