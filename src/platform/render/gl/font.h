#pragma once
// Text: DejaVu Sans (regular and bold) packed into one glyph atlas with stb_truetype, laid out
// into textured quads in pixels (y down).

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/render/ui_draw_list.h"

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

namespace sky {

struct GlyphQuad {
    Vec4 rect; ///< x, y, width, height in pixels
    Vec4 uv;   ///< u0, v0, u1, v1 in the atlas
};

class FontAtlas {
public:
    static constexpr int atlas_size = 1024;
    static constexpr float pack_size = 44; ///< pixel height the glyphs are packed at

    /// Reads DejaVuSans.ttf and DejaVuSans-Bold.ttf from `dir` and packs them.
    static Result<std::unique_ptr<FontAtlas>> load(const std::filesystem::path& dir);
    ~FontAtlas();

    /// Coverage, one byte a pixel, rows from the top: level 0 is atlas_size squared, each next
    /// level half the size of the one before (each texel the rounded mean of four) down to 1x1.
    /// The levels are made where the atlas is packed, so that putting it on the GPU generates
    /// no mipmaps there (that took a software GL driver about 70 ms). Empty once taken.
    const std::vector<std::vector<uint8_t>>& levels() const { return levels_; }
    /// Hands the levels over (to be put on the GPU): the layout needs only the glyphs' boxes.
    std::vector<std::vector<uint8_t>> take_levels() { return std::move(levels_); }
    /// Width of one line of `text` at `size` pixels.
    float measure(std::string_view text, float size, bool bold) const;
    /// The size at most `size` at which the widest line of `text` fits `width` pixels, but no
    /// smaller than half of `size`: past that a text is better cut than unreadable.
    float fit_size(std::string_view text, float size, float width, bool bold) const;
    /// Quads of `text` placed in `rect` (y down), line by line: `align_x` 0 left .. 1 right,
    /// `align_y` 0 bottom .. 1 top.
    std::vector<GlyphQuad> layout(std::string_view text, Vec4 rect, float size, float align_x,
                                  float align_y, bool bold) const;

private:
    FontAtlas() = default;
    struct Impl;
    std::unique_ptr<Impl> impl_;
    std::vector<std::vector<uint8_t>> levels_;
};

/// Unicode code points of UTF-8 text; a broken sequence gives U+FFFD.
std::vector<uint32_t> decode_utf8(std::string_view s);

} // namespace sky
