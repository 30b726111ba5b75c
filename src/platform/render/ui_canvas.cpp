/*
 * Turns the visible canvas elements into rectangles and text for the draw list. Items are appended
 * in the order visible_items returns them, and within an element from back to front, so later ones
 * cover earlier ones. Each item gets its element's clip rectangle and a colour multiplied by the
 * element's tint.
 */
#include "platform/render/ui_canvas.h"

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace sky {

namespace {

Vec4 px(const ScreenRect& r) {
    return {r.x, r.y, r.w, r.h};
}

// The element's alpha scales only the colour's alpha, on top of the tint: 0.8 * 0.5 * 0.5 gives
// 0.2.
Color shade(Color c, const CanvasItem& it) {
    return {c.r * it.tint.r, c.g * it.tint.g, c.b * it.tint.b, c.a * it.tint.a * it.alpha};
}

UiDrawItem::Fill fill_of(FillMethod m) {
    switch (m) {
    case FillMethod::horizontal:
        return UiDrawItem::Fill::horizontal;
    case FillMethod::vertical:
        return UiDrawItem::Fill::vertical;
    case FillMethod::radial:
        return UiDrawItem::Fill::radial;
    default:
        return UiDrawItem::Fill::none;
    }
}

} // namespace

void add_canvas_items(const Engine& engine, UiDrawList& list) {
    for (const CanvasItem& it : ui::visible_items(engine, list.screen)) {
        const Vec4 clip = px(it.clip);
        // The reference points into list.items, a vector, so it holds only until the next item is
        // appended; finish setting one item before adding another.
        auto add = [&](UiDrawItem& d) -> UiDrawItem& {
            d.clip = clip;
            return d;
        };
        switch (it.kind) {
        case CanvasItem::Kind::image: {
            UiDrawItem& d =
                add(list.rect(px(it.rect), shade(it.image->color, it), it.image->sprite));
            d.fill_method = fill_of(it.image->fillMethod);
            d.fill = it.image->fill_amount();
            break;
        }
        case CanvasItem::Kind::text: {
            const Text& t = *it.text;
            // Font sizes are in canvas units, while the draw list wants pixels.
            UiDrawItem& d = add(list.text(px(it.rect), t.text, t.fontSize * it.pixels_per_unit,
                                          shade(t.color, it), t.align_x()));
            d.align_y = t.align_y();
            d.shrink_to_fit = t.shrinkToFit;
            break;
        }
        case CanvasItem::Kind::slider: {
            const Slider& s = *it.slider;
            add(list.rect(px(it.rect), shade(s.backgroundColor, it)));
            // A fill with no width or height adds no item.
            if (it.fill.w > 0 && it.fill.h > 0) add(list.rect(px(it.fill), shade(s.fillColor, it)));
            if (s.showHandle) add(list.rect(px(it.knob), shade(s.handleColor, it), "circle"));
            break;
        }
        case CanvasItem::Kind::joystick: {
            const Joystick& j = *it.joystick;
            add(list.rect(px(it.rect), shade(j.baseColor, it), "circle"));
            add(list.rect(px(it.knob), shade(j.knobColor, it), "circle"));
            break;
        }
        }
    }
}

} // namespace sky
