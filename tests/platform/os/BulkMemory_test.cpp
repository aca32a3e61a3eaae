#include "platform/os/BulkMemory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct TPiece {
    unsigned char* At;
    std::size_t Size;
    std::size_t Alignment;
    unsigned char Fill;
};

bool Intact(const TPiece& Piece) {
    for (std::size_t I = 0; I < Piece.Size; ++I)
        if (Piece.At[I] != Piece.Fill)
            return false;
    return true;
}

// Pieces of every size the registry asks for, up to several blocks' worth and one larger than any block
// so far, each aligned as asked and none overlapping another (each is filled, then all are checked).
// Pieces given back and asked for again, and one of the size a large file announces, disturb none.
TEST(BulkMemory, PiecesAreAlignedApartAndReused) {
    TBulkMemory Memory;
    const std::size_t Sizes[] = {1, 3, 8, 24, 100, 4095, 4097, 70000, 3u << 20};
    const std::size_t Alignments[] = {1, 2, 8, 16, 64};
    std::vector<TPiece> Pieces;
    unsigned char Fill = 1;
    for (int Round = 0; Round < 40; ++Round)
        for (std::size_t Size : Sizes)
            for (std::size_t Alignment : Alignments) {
                if (Size > 4097 && Round > 0)
                    continue;
                auto* At = static_cast<unsigned char*>(Memory.allocate(Size, Alignment));
                ASSERT_EQ(reinterpret_cast<std::uintptr_t>(At) % Alignment, 0u) << Size << " " << Alignment;
                std::memset(At, Fill, Size);
                Pieces.push_back({At, Size, Alignment, Fill});
                Fill = static_cast<unsigned char>(Fill % 250 + 1);
            }
    for (const TPiece& Piece : Pieces)
        ASSERT_TRUE(Intact(Piece)) << Piece.Size;

    // Every tenth piece given back and asked for again, then a piece larger than any block so far.
    for (std::size_t I = 0; I < Pieces.size(); I += 10) {
        TPiece& Piece = Pieces[I];
        Memory.deallocate(Piece.At, Piece.Size, Piece.Alignment);
        Piece.At = static_cast<unsigned char*>(Memory.allocate(Piece.Size, Piece.Alignment));
        Piece.Fill = 251;
        std::memset(Piece.At, Piece.Fill, Piece.Size);
    }
    Memory.Expect(8u << 20);
    auto* Large = static_cast<unsigned char*>(Memory.allocate(6u << 20, 16));
    std::memset(Large, 0xEE, 6u << 20);
    for (const TPiece& Piece : Pieces)
        ASSERT_TRUE(Intact(Piece)) << Piece.Size;
}

// A buffer grows keeping what it holds, and moves without copying.
TEST(BulkMemory, ByteBufferGrowsKeepingItsBytes) {
    TByteBuffer Buffer;
    EXPECT_TRUE(Buffer.Empty());
    std::string Expected;
    for (std::size_t Capacity : {std::size_t(10), std::size_t(5000), std::size_t(3) << 20}) {
        Buffer.Reserve(Capacity);
        ASSERT_GE(Buffer.Capacity(), Capacity);
        const std::size_t Add = Buffer.Capacity() - Buffer.Size();
        std::memset(Buffer.Data() + Buffer.Size(), 'a' + static_cast<int>(Expected.size() % 26), Add);
        Expected.append(Add, static_cast<char>('a' + Expected.size() % 26));
        Buffer.SetSize(Buffer.Size() + Add);
        ASSERT_EQ(Buffer.View(), Expected);
    }
    const char* Data = Buffer.Data();
    TByteBuffer Moved(std::move(Buffer));
    EXPECT_EQ(Moved.Data(), Data);
    EXPECT_TRUE(Buffer.Empty());
    Buffer = std::move(Moved);
    EXPECT_EQ(Buffer.View(), Expected);
    Buffer.Release();
    EXPECT_TRUE(Buffer.Empty());
}

} // namespace
