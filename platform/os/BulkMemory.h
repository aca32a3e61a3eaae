#pragma once

#include <cstddef>
#include <memory_resource>
#include <string_view>
#include <vector>

// Memory for data built in one go from a large input and dropped as a whole (a parsed registry file).
// It is taken from the system in blocks that grow as it fills, and blocks from a few megabytes up are
// backed by huge pages where the system offers them: a first read of a large file then takes a few
// page faults instead of one for every 4 KB it fills, which costs more than the parsing itself on
// machines where a fault is dear. Small pieces given back are reused for pieces of their size class;
// the blocks go back to the system with the object.
class TBulkMemory : public std::pmr::memory_resource {
public:
    TBulkMemory() = default;
    ~TBulkMemory() override;
    TBulkMemory(const TBulkMemory&) = delete;
    TBulkMemory& operator=(const TBulkMemory&) = delete;

    // The next block holds at least Bytes, so that data whose size is foreseen lands in one block.
    void Expect(std::size_t Bytes);

private:
    // Pieces up to this size are rounded up to a multiple of Step and reused; larger ones, and those
    // aligned more strictly than Step (none of the registry's), stay until the blocks go.
    static constexpr std::size_t Step = 16;
    static constexpr std::size_t LargestReused = 4096;

    struct TBlock {
        void* Base;
        std::size_t Size;
        bool Mapped;
    };
    struct TFreePiece {
        TFreePiece* Next;
    };

    void* do_allocate(std::size_t Bytes, std::size_t Alignment) override;
    void do_deallocate(void* Piece, std::size_t Bytes, std::size_t Alignment) override;
    bool do_is_equal(const std::pmr::memory_resource& Other) const noexcept override {
        return this == &Other;
    }
    void* Carve(std::size_t Bytes, std::size_t Alignment);
    void NewBlock(std::size_t AtLeast);

    std::vector<TBlock> FBlocks;
    char* FNext = nullptr;
    char* FEnd = nullptr;
    std::size_t FNextSize = 64 * 1024;
    TFreePiece* FFree[LargestReused / Step + 1] = {};
};

// Bytes read from a file, held in memory that is neither zeroed first nor copied when the file turns
// out larger than its size said; large buffers are backed by huge pages like TBulkMemory's blocks.
class TByteBuffer {
public:
    TByteBuffer() = default;
    ~TByteBuffer() { Release(); }
    TByteBuffer(TByteBuffer&& Other) noexcept;
    TByteBuffer& operator=(TByteBuffer&& Other) noexcept;

    // Room for at least Capacity bytes, keeping the first Size() of them.
    void Reserve(std::size_t Capacity);
    char* Data() { return FData; }
    std::size_t Size() const { return FSize; }
    std::size_t Capacity() const { return FCapacity; }
    void SetSize(std::size_t Size) { FSize = Size; }
    bool Empty() const { return FSize == 0; }
    std::string_view View() const { return {FData, FSize}; }
    // Gives the memory back at once.
    void Release();

private:
    char* FData = nullptr;
    std::size_t FSize = 0;
    std::size_t FCapacity = 0;
    bool FMapped = false;
};

// The system's side of both: a block of at least Bytes (rounded up to whole pages), huge-page backed
// when it is large enough to hold some; Mapped tells how it must be given back.
void* TakeSystemBlock(std::size_t& Bytes, bool& Mapped);
void GiveSystemBlock(void* Base, std::size_t Bytes, bool Mapped);
