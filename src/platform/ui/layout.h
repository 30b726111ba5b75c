#pragma once
// Rectangles of the UI: canvas units and window pixels, and how an element's place is resolved.

#include "platform/core/math.h"

#include <algorithm>

namespace sky {

/// A rectangle in canvas units: origin at the bottom left, y up.
struct CanvasRect {
    Vec2 min{0, 0};
    Vec2 max{0, 0};

    float width() const { return max.x - min.x; }
    float height() const { return max.y - min.y; }
    Vec2 size() const { return max - min; }
    Vec2 center() const { return (min + max) * 0.5f; }
    bool empty() const { return !(max.x > min.x && max.y > min.y); }
    /// Inside or on the edge.
    bool contains(Vec2 p) const {
        return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
    }
    CanvasRect intersect(const CanvasRect& o) const {
        return {glm::max(min, o.min), glm::max(glm::max(min, o.min), glm::min(max, o.max))};
    }
    bool operator==(const CanvasRect&) const = default;
};

/// A rectangle in window pixels: origin at the top left, y down, as the renderer draws.
struct ScreenRect {
    float x = 0, y = 0, w = 0, h = 0;

    bool contains(Vec2 px) const {
        return px.x >= x && px.x <= x + w && px.y >= y && px.y <= y + h;
    }
    Vec2 center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    bool operator==(const ScreenRect&) const = default;
};

namespace ui {

/// How canvas units map to a window: the reference size is scaled by one factor to fit inside the
/// window, and the canvas grows in the other direction to fill it.
struct CanvasSpace {
    Vec2 window{1280, 720}; ///< pixels
    float scale = 1;        ///< pixels per canvas unit
    Vec2 size{1280, 720};   ///< the canvas in canvas units: window / scale

    static CanvasSpace fit(Vec2 reference, Vec2 window);
    Vec2 to_canvas(Vec2 px) const { return {px.x / scale, (window.y - px.y) / scale}; }
    Vec2 to_screen(Vec2 c) const { return {c.x * scale, window.y - c.y * scale}; }
    ScreenRect to_screen(const CanvasRect& r) const {
        return {r.min.x * scale, window.y - r.max.y * scale, r.width() * scale, r.height() * scale};
    }
};

/// Scale then offset, per axis: an element's own space to canvas units.
struct Xform2 {
    Vec2 scale{1, 1};
    Vec2 offset{0, 0};

    Vec2 apply(Vec2 p) const { return p * scale + offset; }
    CanvasRect apply(const CanvasRect& r) const {
        const Vec2 a = apply(r.min), b = apply(r.max);
        return {glm::min(a, b), glm::max(a, b)};
    }
    /// This after `inner`: inner first.
    Xform2 then(const Xform2& inner) const {
        return {scale * inner.scale, scale * inner.offset + offset};
    }
};

/// Where one element is and what its ancestors impose on it.
struct ElementLayout {
    CanvasRect local;         ///< in its parent's space; also the frame its children lay out in
    Xform2 to_canvas;         ///< from its own space (that of `local`) to canvas units
    CanvasRect rect;          ///< where it is, in canvas units
    CanvasRect clip;          ///< canvas units; outside this nothing of it is drawn or hit
    float alpha = 1;          ///< product of the UiGroup alphas on it and above
    bool interactable = true; ///< no UiGroup on it or above locks input
    bool blocksRaycasts = true;
};

} // namespace ui
} // namespace sky
