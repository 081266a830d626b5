/*
 * Writes an RgbImage to a file through libpng's simplified write interface.
 */
#include "display/PngFile.h"

#include <cstdio>
#include <cstring>
#include <png.h>

namespace trakona {

bool writePng(const std::string& path, const RgbImage& image) {
    // Refuses an empty image or a buffer that does not hold exactly width × height × 3 bytes; for
    // example, 4 × 2 pixels needs 24 bytes.
    if (image.width <= 0 || image.height <= 0 ||
        image.pixels.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3)
        return false;
    png_image png;
    std::memset(&png, 0, sizeof png);
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    const bool ok = png_image_write_to_file(&png, path.c_str(), 0, image.pixels.data(), 0, nullptr) != 0;
    png_image_free(&png);
    // Deletes any partial file after a failed write.
    if (!ok) std::remove(path.c_str());
    return ok;
}

} // namespace trakona
