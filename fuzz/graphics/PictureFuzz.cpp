// Feeds arbitrary bytes to the picture loader. A file is either refused with EInvalidGraphic or gives
// a bitmap whose rows can all be walked. Run it with -malloc_limit_mb: a small file must not make the
// loader allocate much more than the pixels its data can make.
#include "platform/graphics/Bitmap.h"
#include "platform/graphics/GraphicsError.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* Data, std::size_t Size) {
    TBitmap Bitmap;
    try {
        Bitmap.LoadFromMemory(std::span<const std::uint8_t>(Data, Size), "fuzz");
    } catch (const EInvalidGraphic&) {
        return 0;
    }
    if (Bitmap.Width() <= 0 || Bitmap.Height() <= 0)
        std::abort();
    unsigned Sum = 0;
    int RowBytes = Bitmap.PixelFormat() == pf8bit ? Bitmap.Width() : Bitmap.Width() * 3;
    for (int Y = 0; Y < Bitmap.Height(); ++Y)
        Sum += Bitmap.ScanLine(Y)[RowBytes - 1];
    return static_cast<int>(Sum & 0);
}
