#include "platform/os/BulkMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

namespace {

// Pieces above this go to the blocks directly; the registry's keys, names and values are far smaller.
constexpr std::size_t LargestPooledPiece = 4096;

// The pool hands out pieces of its own sizes one after the other, which keeps no stricter alignment
// than this; pieces that need more (none of the registry's) come from the blocks themselves.
constexpr std::size_t PooledAlignment = 8;

std::pmr::pool_options PoolOptions() {
    std::pmr::pool_options Options;
    Options.largest_required_pool_block = LargestPooledPiece;
    return Options;
}

} // namespace

TBulkMemory::TBulkMemory() : FPool(PoolOptions(), &FBlocks) {}

TBulkMemory::~TBulkMemory() = default;

void TBulkMemory::Expect(std::size_t Bytes) {
    FBlocks.NextSize = std::max(FBlocks.NextSize, Bytes);
}

void* TBulkMemory::do_allocate(std::size_t Bytes, std::size_t Alignment) {
    if (Alignment > PooledAlignment)
        return FBlocks.allocate(Bytes, Alignment);
    return FPool.allocate(Bytes, Alignment);
}

void TBulkMemory::do_deallocate(void* Piece, std::size_t Bytes, std::size_t Alignment) {
    if (Alignment > PooledAlignment)
        return; // kept until the blocks go
    FPool.deallocate(Piece, Bytes, Alignment);
}

TBulkMemory::TBlocks::~TBlocks() {
    for (const TBlock& Block : FBlocks)
        GiveSystemBlock(Block.Base, Block.Size, Block.Mapped);
}

void* TBulkMemory::TBlocks::do_allocate(std::size_t Bytes, std::size_t Alignment) {
    auto Aligned = [&] {
        auto At = reinterpret_cast<std::uintptr_t>(FNext);
        return reinterpret_cast<char*>((At + Alignment - 1) & ~(std::uintptr_t(Alignment) - 1));
    };
    char* Piece = FNext ? Aligned() : nullptr;
    if (!Piece || Piece > FEnd || static_cast<std::size_t>(FEnd - Piece) < Bytes) {
        NewBlock(Bytes + Alignment);
        Piece = Aligned();
    }
    FNext = Piece + Bytes;
    return Piece;
}

void TBulkMemory::TBlocks::NewBlock(std::size_t AtLeast) {
    std::size_t Size = std::max(NextSize, AtLeast);
    bool Mapped = false;
    void* Base = TakeSystemBlock(Size, Mapped);
    FBlocks.push_back({Base, Size, Mapped});
    FNext = static_cast<char*>(Base);
    FEnd = FNext + Size;
    NextSize = Size * 2;
}

TByteBuffer::TByteBuffer(TByteBuffer&& Other) noexcept
    : FData(std::exchange(Other.FData, nullptr)), FSize(std::exchange(Other.FSize, 0)),
      FCapacity(std::exchange(Other.FCapacity, 0)), FMapped(Other.FMapped) {}

TByteBuffer& TByteBuffer::operator=(TByteBuffer&& Other) noexcept {
    if (this != &Other) {
        Release();
        FData = std::exchange(Other.FData, nullptr);
        FSize = std::exchange(Other.FSize, 0);
        FCapacity = std::exchange(Other.FCapacity, 0);
        FMapped = Other.FMapped;
    }
    return *this;
}

void TByteBuffer::Reserve(std::size_t Capacity) {
    if (Capacity <= FCapacity)
        return;
    bool Mapped = false;
    void* Base = TakeSystemBlock(Capacity, Mapped);
    if (FSize > 0)
        std::memcpy(Base, FData, FSize);
    std::size_t Size = FSize;
    Release();
    FData = static_cast<char*>(Base);
    FSize = Size;
    FCapacity = Capacity;
    FMapped = Mapped;
}

void TByteBuffer::Release() {
    if (FData)
        GiveSystemBlock(FData, FCapacity, FMapped);
    FData = nullptr;
    FSize = 0;
    FCapacity = 0;
}
