#pragma once
// Images and the game's textures. Textures are generated at start-up from a name ("road",
// "arrows", "checker"...), or read from a PNG file named by its path ("textures/flag.png", under
// the content folder). Every texture has a full mip chain; the quality settings' mip limit picks
// which level is drawn.

#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

namespace sky {

/// An RGBA image, 8 bits a channel, rows from the top.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgba;

    uint8_t* pixel(int x, int y) { return &rgba[(static_cast<size_t>(y) * width + x) * 4]; }
    const uint8_t* pixel(int x, int y) const {
        return &rgba[(static_cast<size_t>(y) * width + x) * 4];
    }
};

/// The names of the generated textures.
const std::vector<std::string_view>& generated_texture_names();
/// A generated texture's name, or a path ending in ".png".
bool texture_name_valid(std::string_view name);
/// The texture called `name`: generated, or read from `content_dir` / name.
Result<Image> make_texture(std::string_view name, const std::filesystem::path& content_dir);
/// Each level half the size of the one before (box filter), down to 1x1; level 0 is `base`.
/// One mip level below `pixels` (`width` x `height`, `channels` bytes a texel, rows in order):
/// half the size each way (at least 1), each texel the rounded mean of the 2x2 it covers, the
/// last row and column repeated where a size is odd.
std::vector<uint8_t> half_size(const std::vector<uint8_t>& pixels, int width, int height,
                               int channels);
std::vector<Image> mip_chain(const Image& base);

Status write_png(const std::filesystem::path& file, const Image& image);
Result<Image> read_png(const std::filesystem::path& file);

} // namespace sky
