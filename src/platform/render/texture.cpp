/*
 * Draws the named textures pixel by pixel on the CPU, loads others from PNG files and shrinks
 * images into mip levels. make_texture tries the generated names first and falls back to read_png
 * under the content folder. The larger patterns go through paint, which hands a function the 0..1
 * and integer coordinates of a pixel and passes its colour to put. The patterns depend on the
 * coordinates alone, so a name gives the same picture each time. Failed reads and writes come back
 * as Error values.
 */
#include "platform/render/texture.h"

#include <algorithm>
#include <cmath>
#include <stb_image.h>
#include <stb_image_write.h>

namespace sky {

namespace {

constexpr int size = 256;

// Cheap repeatable value noise in 0..1.
float hash(int x, int y) {
    // The products are expected to overflow: unsigned arithmetic wraps, where signed overflow
    // would be undefined.
    uint32_t h = static_cast<uint32_t>(x) * 374761393u + static_cast<uint32_t>(y) * 668265263u;
    // Multiplying carries bits only upwards, so the shifts fold the high bits back into the low
    // ones that are kept.
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<float>((h ^ (h >> 16)) & 0xffff) / 65535.0f;
}

void put(Image& im, int x, int y, float r, float g, float b, float a = 1) {
    uint8_t* p = im.pixel(x, y);
    auto c = [](float v) {
        return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
    };
    p[0] = c(r);
    p[1] = c(g);
    p[2] = c(b);
    p[3] = c(a);
}

Image blank(int w = size, int h = size) {
    Image im;
    im.width = w;
    im.height = h;
    // Every byte is 255, so a blank image is already opaque white. The cast comes first to keep
    // the product out of int.
    im.rgba.assign(static_cast<size_t>(w) * h * 4, 255);
    return im;
}

template <typename Fn> Image paint(Fn fn) {
    Image im = blank();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Only alpha has a starting value: fn must set r, g and b for every pixel.
            float r, g, b, a = 1;
            // u and v run from 0 to 255/256 and never reach 1, which is where the next repeat
            // begins.
            fn(static_cast<float>(x) / size, static_cast<float>(y) / size, x, y, r, g, b, a);
            put(im, x, y, r, g, b, a);
        }
    return im;
}

// u runs across the road (0 left edge, 1 right edge), v along it; the texture repeats along v.
Image road() {
    return paint([](float u, float v, int x, int y, float& r, float& g, float& b, float&) {
        float n = 0.30f + 0.08f * hash(x, y) + 0.04f * hash(x / 4, y / 4);
        r = g = b = n;
        // Strict bounds on pixel columns: the left line covers x = 11 to 20, since 0.04 * 256 =
        // 10.24 and 0.08 * 256 = 20.48.
        const bool edge = (u > 0.04f && u < 0.08f) || (u > 0.92f && u < 0.96f);
        // Dashes fill rows 0 to 63 and 128 to 191. The period of 0.5 fits twice into the texture,
        // so they continue evenly across a repeat.
        const bool centre = std::fabs(u - 0.5f) < 0.015f && std::fmod(v, 0.5f) < 0.25f;
        if (edge || centre) r = g = b = 0.92f;
        if (u < 0.02f || u > 0.98f) {
            r = 0.85f;
            g = 0.15f;
            b = 0.12f;
        }
    });
}

Image arrows() {
    return paint([](float u, float v, int, int, float& r, float& g, float& b, float&) {
        // A chevron pointing along +v, on white (the detail texture multiplies).
        const float d = std::fabs(u - 0.5f);
        // Adding the distance from the centre bends the band into a V: at d = 0 it lies at v 0.3
        // to 0.42, at d = 0.25 at v 0.1 to 0.22, so the tip leads.
        const float w = std::fmod(v + d * 0.8f, 0.5f);
        const bool mark = d < 0.3f && w > 0.3f && w < 0.42f;
        r = mark ? 1.0f : 1.0f;
        g = mark ? 0.85f : 1.0f;
        b = mark ? 0.1f : 1.0f;
    });
}

} // namespace

const std::vector<std::string_view>& generated_texture_names() {
    // The views point at string literals, which live as long as the program. A name added here
    // needs its own branch in make_texture, or it would pass the check there and be looked for as
    // a file.
    static const std::vector<std::string_view> names = {
        "white",    "checker", "road",  "arrows",   "stripes", "grass",
        "concrete", "tyre",    "metal", "particle", "grid",    "circle"};
    return names;
}

bool texture_name_valid(std::string_view name) {
    const auto& g = generated_texture_names();
    if (std::find(g.begin(), g.end(), name) != g.end()) return true;
    // ".png" alone is too short to pass, and the comparison is case-sensitive. Whether the file
    // exists shows only when it is read.
    return name.size() > 4 && name.substr(name.size() - 4) == ".png";
}

Result<Image> make_texture(std::string_view name, const std::filesystem::path& content_dir) {
    if (name == "white") return blank(4, 4);
    if (name == "checker")
        return paint([](float, float, int x, int y, float& r, float& g, float& b, float&) {
            // Squares of 32 pixels, eight to a side; the even count keeps the colours alternating
            // across a repeat.
            const bool on = ((x / 32) + (y / 32)) % 2 == 0;
            r = g = b = on ? 0.95f : 0.08f;
        });
    if (name == "road") return road();
    if (name == "arrows") return arrows();
    if (name == "stripes")
        return paint([](float u, float v, int, int, float& r, float& g, float& b, float&) {
            const bool on = std::fmod(u + v, 0.5f) < 0.25f;
            r = 1;
            g = b = on ? 1.0f : 0.15f;
        });
    if (name == "grass")
        return paint([](float, float, int x, int y, float& r, float& g, float& b, float&) {
            // The sum can reach 1.1; put cuts it off at 1.
            const float n = 0.75f + 0.25f * hash(x, y) + 0.1f * hash(x / 8, y / 8);
            r = g = b = n;
        });
    if (name == "concrete")
        return paint([](float, float, int x, int y, float& r, float& g, float& b, float&) {
            // Grain in 2x2 blocks gives 0.8 to 0.95; a joint every 64 pixels takes 0.25 off that.
            const float n =
                0.8f + 0.15f * hash(x / 2, y / 2) + ((x % 64 == 0 || y % 64 == 0) ? -0.25f : 0.0f);
            r = g = b = n;
        });
    if (name == "tyre")
        return paint([](float u, float, int, int, float& r, float& g, float& b, float&) {
            r = g = b = std::fmod(u * 16, 1.0f) < 0.5f ? 1.0f : 0.6f;
        });
    if (name == "metal")
        return paint([](float, float v, int x, int, float& r, float& g, float& b, float&) {
            // The hash of the column shifts each column's wave by up to one radian, which breaks
            // up the horizontal bands.
            r = g = b = 0.85f + 0.15f * std::sin(v * 80 + hash(x, 0));
        });
    if (name == "grid")
        return paint([](float, float, int x, int y, float& r, float& g, float& b, float&) {
            r = g = b = (x % 32 < 2 || y % 32 < 2) ? 0.2f : 1.0f;
        });
    if (name == "particle") {
        Image im = blank(64, 64);
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) {
                // Measured at pixel centres, so both ends match: x = 0 gives -0.984 and x = 63
                // gives 0.984.
                const float dx = (x + 0.5f) / 32 - 1, dy = (y + 0.5f) / 32 - 1;
                const float a = std::clamp(1 - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
                // Squaring softens the fall-off: halfway out alpha is 0.25, not 0.5. The colour
                // stays white even where alpha is 0, so filtering brings in no dark fringe.
                put(im, x, y, 1, 1, 1, a * a);
            }
        return im;
    }
    if (name == "circle") {
        Image im = blank(128, 128);
        for (int y = 0; y < 128; ++y)
            for (int x = 0; x < 128; ++x) {
                const float dx = (x + 0.5f) / 64 - 1, dy = (y + 0.5f) / 64 - 1;
                // The factor 48 squeezes the fade into the outer 1/48 of the radius, about 1.3
                // pixels, which leaves a solid disc with a smooth rim.
                const float a = std::clamp((1 - std::sqrt(dx * dx + dy * dy)) * 48, 0.0f, 1.0f);
                put(im, x, y, 1, 1, 1, a);
            }
        return im;
    }
    if (!texture_name_valid(name)) return Error{"no texture named '" + std::string(name) + "'"};
    return read_png(content_dir / std::string(name));
}

std::vector<uint8_t> half_size(const std::vector<uint8_t>& pixels, int width, int height,
                               int channels) {
    const int w = std::max(1, width / 2), h = std::max(1, height / 2);
    std::vector<uint8_t> out(static_cast<size_t>(w) * h * channels);
    auto at = [&](int x, int y, int c) {
        // The clamp acts where a side is 1: there 2 * x + 1 is 1 and reads column 0 again.
        return pixels[(static_cast<size_t>(std::min(y, height - 1)) * width +
                       std::min(x, width - 1)) *
                          channels +
                      c];
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < channels; ++c) {
                // Four bytes add up to as much as 1020, so the sum is an int. The + 2 below
                // rounds: 1, 2, 2, 2 gives (7 + 2) / 4 = 2.
                const int sum = at(2 * x, 2 * y, c) + at(2 * x + 1, 2 * y, c) +
                                at(2 * x, 2 * y + 1, c) + at(2 * x + 1, 2 * y + 1, c);
                out[(static_cast<size_t>(y) * w + x) * channels + c] =
                    static_cast<uint8_t>((sum + 2) / 4);
            }
    return out;
}

std::vector<Image> mip_chain(const Image& base) {
    std::vector<Image> out{base};
    // Goes on until both sides are 1, the shorter one waiting there: 8x2, 4x1, 2x1, 1x1. A 256x256
    // base gives nine levels.
    while (out.back().width > 1 || out.back().height > 1) {
        const Image& a = out.back();
        Image b;
        b.width = std::max(1, a.width / 2);
        b.height = std::max(1, a.height / 2);
        b.rgba = half_size(a.rgba, a.width, a.height, 4);
        // push_back may move the vector's storage and leave a dangling, so b is finished first and
        // a is taken anew on each pass.
        out.push_back(std::move(b));
    }
    return out;
}

Status write_png(const std::filesystem::path& file, const Image& image) {
    if (image.width <= 0 || image.height <= 0)
        return Error{"cannot write " + file.string() + ": empty image"};
    if (!stbi_write_png(file.c_str(), image.width, image.height, 4, image.rgba.data(),
                        image.width * 4))
        return Error{"cannot write " + file.string()};
    return {};
}

Result<Image> read_png(const std::filesystem::path& file) {
    int w = 0, h = 0, n = 0;
    // The last argument asks for four channels whatever the file holds; n receives the file's own
    // count.
    unsigned char* data = stbi_load(file.c_str(), &w, &h, &n, 4);
    if (!data)
        return Error{"cannot read image " + file.string() + ": " +
                     (stbi_failure_reason() ? stbi_failure_reason() : "?")};
    Image im;
    im.width = w;
    im.height = h;
    im.rgba.assign(data, data + static_cast<size_t>(w) * h * 4);
    stbi_image_free(data);
    return im;
}

} // namespace sky
