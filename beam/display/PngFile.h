// PNG files of the display's pictures (screenshots and recorded frames), through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "display/Palette.h"

namespace trakona {

// An image of 8-bit RGB pixels, row by row from the top.
struct RgbImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> pixels; // 3 bytes per pixel

    Rgb at(int x, int y) const {
        const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
        return {pixels[i], pixels[i + 1], pixels[i + 2]};
    }
};

// Writes the image; false (and no file left) when it cannot.
bool writePng(const std::string& path, const RgbImage& image);

} // namespace trakona
