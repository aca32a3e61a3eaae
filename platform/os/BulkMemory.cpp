#include "platform/os/BulkMemory.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <utility>

TBulkMemory::~TBulkMemory() {
    for (const TBlock& Block : FBlocks)
        GiveSystemBlock(Block.Base, Block.Size, Block.Mapped);
}

void TBulkMemory::Expect(std::size_t Bytes) {
    FNextSize = std::max(FNextSize, Bytes);
}

void* TBulkMemory::do_allocate(std::size_t Bytes, std::size_t Alignment) {
    if (Bytes > LargestReused || Alignment > Step)
        return Carve(Bytes, Alignment);
    const std::size_t Class = (std::max<std::size_t>(Bytes, 1) + Step - 1) / Step;
    if (TFreePiece* Piece = FFree[Class]) {
        FFree[Class] = Piece->Next;
        return Piece;
    }
    return Carve(Class * Step, Step);
}

void TBulkMemory::do_deallocate(void* Piece, std::size_t Bytes, std::size_t Alignment) {
    if (Bytes > LargestReused || Alignment > Step)
        return;
    const std::size_t Class = (std::max<std::size_t>(Bytes, 1) + Step - 1) / Step;
    FFree[Class] = new (Piece) TFreePiece{FFree[Class]};
}

void* TBulkMemory::Carve(std::size_t Bytes, std::size_t Alignment) {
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

void TBulkMemory::NewBlock(std::size_t AtLeast) {
    std::size_t Size = std::max(FNextSize, AtLeast);
    bool Mapped = false;
    void* Base = TakeSystemBlock(Size, Mapped);
    FBlocks.push_back({Base, Size, Mapped});
    FNext = static_cast<char*>(Base);
    FEnd = FNext + Size;
    FNextSize = Size * 2;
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
