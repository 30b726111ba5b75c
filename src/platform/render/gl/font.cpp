/*
 * Packs the glyphs of a regular and a bold font into one single-channel atlas with a chain of
 * smaller levels, then turns UTF-8 text into positioned, textured quads. Loading fills a per-glyph
 * table and the line metrics, all in pixels at pack_size; measuring and layout only read them and
 * scale by size / pack_size. Both go through the same decoding and glyph lookup, so a line's
 * measured width matches the advances used to place it.
 */
#include "platform/render/gl/font.h"

#include "platform/render/texture.h"

#include <fstream>
#include <iterator>
#include <stb_rect_pack.h>
#include <stb_truetype.h>

namespace sky {

namespace {
// Printable ASCII, Latin-1 and Latin Extended-A, and the few other accented letters the
// pseudo-language writes (so that a translated or pseudo text never shows as '?').
constexpr int first_a = 32, count_a = 95, first_b = 160, count_b = 96 + 128;
// Order matters: a code point's position here is also its slot in the third part of the glyph
// table.
constexpr int extra[] = {0x180, 0x181,  0x191,  0x192,  0x1A4,  0x1A5,  0x24A,
                         0x24B, 0x1E3E, 0x1E3F, 0x1E7C, 0x1E7D, 0x1E8A, 0x1E8B};
constexpr int count_c = static_cast<int>(std::size(extra));
} // namespace

// Only what laying out text needs: the font files go once their glyphs are packed.
struct FontAtlas::Impl {
    // First index: 0 regular, 1 bold. The second runs through the three ranges back to back, in
    // the order glyph_index() computes.
    stbtt_packedchar chars[2][count_a + count_b + count_c];
    float ascent[2], descent[2], line_gap[2];
};

// Malformed input never stops decoding: a bad byte yields U+FFFD and the scan resumes at the very
// next byte, so valid text after it survives. Example: C3 A9 has n = 1, C3 & 1F = 3, and (3 << 6)
// | 29 = E9, "é".
std::vector<uint32_t> decode_utf8(std::string_view s) {
    std::vector<uint32_t> out;
    for (size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        int n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : -1;
        // A sequence cut off by the end of the text is caught here, before the loop below reads
        // its continuation bytes.
        if (n < 0 || i + n >= s.size()) {
            out.push_back(0xFFFD);
            ++i;
            continue;
        }
        uint32_t cp = n == 0 ? c : (c & (0x3F >> n));
        bool ok = true;
        for (int k = 1; k <= n; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d >> 6) != 2) ok = false;
            cp = (cp << 6) | (d & 0x3F);
        }
        out.push_back(ok ? cp : 0xFFFD);
        i += ok ? n + 1 : 1;
    }
    return out;
}

Result<std::unique_ptr<FontAtlas>> FontAtlas::load(const std::filesystem::path& dir) {
    std::unique_ptr<FontAtlas> f(new FontAtlas());
    f->impl_ = std::make_unique<Impl>();
    Impl& im = *f->impl_;
    const char* files[2] = {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"};
    // Declared outside the loop because packing reads the font bytes again after both fonts are
    // opened.
    std::vector<unsigned char> ttf[2];
    stbtt_fontinfo info[2];
    for (int i = 0; i < 2; ++i) {
        std::ifstream in(dir / files[i], std::ios::binary);
        if (!in)
            return Error{"no font " + (dir / files[i]).string() +
                         " (the fonts-dejavu-core package has it)"};
        ttf[i].assign(std::istreambuf_iterator<char>(in), {});
        if (!stbtt_InitFont(&info[i], ttf[i].data(), stbtt_GetFontOffsetForIndex(ttf[i].data(), 0)))
            return Error{"cannot read the font " + (dir / files[i]).string()};
        int a, d, g;
        stbtt_GetFontVMetrics(&info[i], &a, &d, &g);
        const float scale = stbtt_ScaleForPixelHeight(&info[i], pack_size);
        im.ascent[i] = a * scale;
        im.descent[i] = d * scale;
        im.line_gap[i] = g * scale;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(atlas_size) * atlas_size, 0);
    stbtt_pack_context pc;
    if (!stbtt_PackBegin(&pc, pixels.data(), atlas_size, atlas_size, 0, 2, nullptr))
        return Error{"cannot pack the font atlas"};
    // Must precede the packing call. Glyphs get twice the horizontal samples; the quads stb
    // returns already allow for it.
    stbtt_PackSetOversampling(&pc, 2, 1);
    bool ok = true;
    for (int i = 0; i < 2; ++i) {
        stbtt_pack_range ranges[3] = {};
        ranges[0].font_size = pack_size;
        ranges[0].first_unicode_codepoint_in_range = first_a;
        ranges[0].num_chars = count_a;
        ranges[0].chardata_for_range = im.chars[i];
        ranges[1].font_size = pack_size;
        ranges[1].first_unicode_codepoint_in_range = first_b;
        ranges[1].num_chars = count_b;
        ranges[1].chardata_for_range = im.chars[i] + count_a;
        ranges[2].font_size = pack_size;
        ranges[2].array_of_unicode_codepoints = const_cast<int*>(extra);
        ranges[2].num_chars = count_c;
        ranges[2].chardata_for_range = im.chars[i] + count_a + count_b;
        ok = stbtt_PackFontRanges(&pc, ttf[i].data(), 0, ranges, 3) && ok;
    }
    stbtt_PackEnd(&pc);
    if (!ok) return Error{"the font atlas is too small for the glyphs"};
    f->levels_.push_back(std::move(pixels));
    // Each pass halves the level pushed last, ending at 1 x 1; a size of 4 would add levels of 2
    // and 1.
    for (int size = atlas_size; size > 1; size /= 2)
        f->levels_.push_back(half_size(f->levels_.back(), size, size, 1));
    return f;
}

// Defined here, where Impl is a complete type, as deleting it requires.
FontAtlas::~FontAtlas() = default;

namespace {
// Maps a code point to its table slot: "é" (233) gives 95 + (233 - 160) = 168. Anything not
// packed, U+FFFD included, becomes '?'.
int glyph_index(uint32_t cp) {
    if (cp >= first_a && cp < first_a + count_a) return static_cast<int>(cp - first_a);
    if (cp >= first_b && cp < first_b + count_b) return count_a + static_cast<int>(cp - first_b);
    for (int k = 0; k < count_c; ++k)
        if (static_cast<uint32_t>(extra[k]) == cp) return count_a + count_b + k;
    return '?' - first_a;
}
} // namespace

float FontAtlas::measure(std::string_view text, float size, bool bold) const {
    const int f = bold ? 1 : 0;
    float x = 0, best = 0;
    for (uint32_t cp : decode_utf8(text)) {
        if (cp == '\n') {
            best = std::max(best, x);
            x = 0;
            continue;
        }
        x += impl_->chars[f][glyph_index(cp)].xadvance;
    }
    return std::max(best, x) * size / pack_size;
}

// Width grows linearly with size, so one ratio suffices. Shrinking stops at half: at size 20 and
// measured width 100, a width of 80 gives 16, but 30 gives 10 and the text still overflows. A
// width of zero or less means no limit.
float FontAtlas::fit_size(std::string_view text, float size, float width, bool bold) const {
    const float w = measure(text, size, bold);
    if (!(width > 0) || w <= width) return size;
    return size * std::max(0.5f, width / w);
}

std::vector<GlyphQuad> FontAtlas::layout(std::string_view text, Vec4 rect, float size,
                                         float align_x, float align_y, bool bold) const {
    std::vector<GlyphQuad> out;
    const int f = bold ? 1 : 0;
    const Impl& im = *impl_;
    const float s = size / pack_size;
    std::vector<std::string_view> lines;
    for (size_t start = 0;;) {
        const size_t nl = text.find('\n', start);
        lines.push_back(
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start));
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    // stb's descent is negative below the baseline, so subtracting it adds height.
    const float line_h = (im.ascent[f] - im.descent[f] + im.line_gap[f]) * s;
    const float block_h = line_h * static_cast<float>(lines.size()) - im.line_gap[f] * s;
    // y grows downwards, and align_y 1 is the top. With 60 spare pixels, 1 adds 0, 0.5 adds 30 and
    // 0 adds 60.
    float baseline = rect.y + (rect.w - block_h) * (1 - align_y) + im.ascent[f] * s;
    for (std::string_view line : lines) {
        const float w = measure(line, size, bold);
        const float x = rect.x + (rect.z - w) * align_x;
        float px = 0, py = 0;
        for (uint32_t cp : decode_utf8(line)) {
            stbtt_aligned_quad q;
            stbtt_GetPackedQuad(im.chars[f], atlas_size, atlas_size, glyph_index(cp), &px, &py, &q,
                                0);
            // The pen has already advanced, so dropping a quad without width keeps the spacing.
            if (q.x1 > q.x0)
                out.push_back(
                    {{x + q.x0 * s, baseline + q.y0 * s, (q.x1 - q.x0) * s, (q.y1 - q.y0) * s},
                     {q.s0, q.t0, q.s1, q.t1}});
        }
        baseline += line_h;
    }
    return out;
}

} // namespace sky
