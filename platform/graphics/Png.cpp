/*
 * Decodes PNG data from memory and writes PNG files through libpng's simplified API, turning
 * failures into EInvalidGraphic. Reading takes the header first, then checks the claimed size, and
 * only then allocates and decodes.
 */
#include "platform/graphics/GraphicsError.h"
#include "platform/graphics/PngCodec.h"

#include <png.h>

#include <cstring>

TPngImage ReadPng(std::span<const std::uint8_t> data, const std::string& name, std::int64_t maxPixels) {
    // Every call throws, so the code after a failed check does not run.
    auto fail = [&](const std::string& reason) {
        throw EInvalidGraphic("Cannot load picture '" + name + "': " + reason);
    };
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data.data(), data.size()))
        fail(std::string("damaged PNG: ") + image.message);
    // The product is taken in 64 bits: 65536 x 65536 would wrap to 0 in 32.
    if (std::int64_t(image.width) * image.height > maxPixels) {
        // libpng's read state is not released by the exception, so it is freed before fail.
        png_image_free(&image);
        fail("PNG too large");
    }
    if (!PngDataCanHoldImage(data)) {
        std::string size = std::to_string(image.width) + " x " + std::to_string(image.height);
        png_image_free(&image);
        fail("damaged PNG: its image data is far too short for " + size + " pixels");
    }
    TPngImage result;
    result.Width = int(image.width);
    result.Height = int(image.height);
    result.Alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
    // Set before the allocation, since PNG_IMAGE_SIZE depends on the format: four bytes per pixel
    // with alpha, three without.
    image.format = result.Alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    result.Pixels.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, result.Pixels.data(), 0, nullptr))
        fail(std::string("damaged PNG: ") + image.message);
    return result;
}

void WritePng(const std::string& fileName, const TPngImage& source) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(source.Width);
    image.height = png_uint_32(source.Height);
    image.format = source.Alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
    // A row stride of 0 tells libpng the rows are tightly packed.
    if (!png_image_write_to_file(&image, fileName.c_str(), 0, source.Pixels.data(), 0, nullptr)) {
        std::string reason = image.message;
        png_image_free(&image);
        throw EInvalidGraphic("Cannot save picture '" + fileName + "': " + reason);
    }
}
