#pragma once
// What the renderer draws over the scene: rectangles (panels, images, buttons, with a fill and
// an optional sprite) and text, in draw order, in window pixels with y down.

#include "platform/core/math.h"

#include <string>
#include <vector>

namespace sky {

struct UiDrawItem {
    enum class Kind { rect, text } kind = Kind::rect;
    enum class Fill { none, horizontal, vertical, radial };
    Vec4 rect{0, 0, 0, 0};   ///< x, y (top left), width, height; pixels
    Vec4 clip{0, 0, -1, -1}; ///< nothing outside this is drawn; a negative width: no clip
    Color color{1, 1, 1, 1};
    std::string sprite; ///< rect: a texture name (see texture.h); empty: plain colour
    Fill fill_method = Fill::none;
    float fill =
        1; ///< the drawn part 0..1: from the left, from the bottom, or clockwise from the top
    std::string text;           ///< text: UTF-8, lines split at '\n'
    float font_size = 24;       ///< text: line height in pixels
    float align_x = 0;          ///< text: 0 left, 0.5 centre, 1 right
    float align_y = 0.5f;       ///< text: 0 bottom, 0.5 middle, 1 top
    bool shrink_to_fit = false; ///< text: a line wider than `rect` is drawn smaller to fit it
    bool bold = false;
};

struct UiDrawList {
    Vec2 screen{1280, 720};
    std::vector<UiDrawItem> items;

    UiDrawItem& rect(Vec4 r, Color c, std::string sprite = {}) {
        UiDrawItem& i = items.emplace_back();
        i.rect = r;
        i.color = c;
        i.sprite = std::move(sprite);
        return i;
    }
    UiDrawItem& text(Vec4 r, std::string s, float size, Color c, float align_x = 0.5f,
                     bool bold = false) {
        UiDrawItem& i = items.emplace_back();
        i.kind = UiDrawItem::Kind::text;
        i.rect = r;
        i.text = std::move(s);
        i.font_size = size;
        i.color = c;
        i.align_x = align_x;
        i.bold = bold;
        return i;
    }
};

} // namespace sky
