/*
 * Builds the menu's shared shapes as `ObjectBuilder` values that the caller then places in its own
 * tree. `rect`, `fill` and `strip` make a bare object with a `UiRect`, to which `paint` and
 * `with_text` add an image or a text. Those two change the builder they are given and return a
 * reference to it, so calls can be chained, while the others return a new builder. Buttons, icons
 * and the top bar are put together from these pieces, and nothing is kept between calls.
 */
#include "gen/main_menu_ui.h"

namespace sky::content::menu {

// Both anchors are the same point, so `size` is the real size, and the pivot lies there too, so
// offsets from a right or top edge are negative. Anchor (1, 0.5) with x -32 leaves 32 units
// between the shape's right edge and its parent's.
ObjectBuilder rect(const std::string& name, float ax, float ay, float x, float y, float w,
                   float h) {
    return ObjectBuilder(name).position(x, y, 0).component(
        "UiRect",
        {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"pivot", {ax, ay}}, {"size", {w, h}}});
}

// With the anchors on opposite corners, `size` is a difference from the parent's size: an inset of
// 10 gives -20 on each axis, 10 for each side.
ObjectBuilder fill(const std::string& name, float inset) {
    return ObjectBuilder(name).component(
        "UiRect",
        {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {-2 * inset, -2 * inset}}});
}

// The width of 0 means no difference from the parent's width, since the anchors span it. The pivot
// follows `ay`, so the strip grows inwards from its edge.
ObjectBuilder strip(const std::string& name, float ay, float h) {
    return ObjectBuilder(name).component(
        "UiRect",
        {{"anchorMin", {0, ay}}, {"anchorMax", {1, ay}}, {"pivot", {0.5, ay}}, {"size", {0, h}}});
}

ObjectBuilder bottom_strip(const std::string& name) {
    return strip(name, 0, footer_height).position(0, banner_space, 0);
}

ObjectBuilder& paint(ObjectBuilder& o, const std::string& colour, bool catches_pointer) {
    return o.component("Image", {{"color", colour}, {"raycastTarget", catches_pointer}});
}

// The fields set here replace any of the same name from `text.fields()`. The label takes no
// pointer hits, which leaves them to the face that `paint` made.
ObjectBuilder& with_text(ObjectBuilder& o, const Label& text, float size, const std::string& colour,
                         const std::string& align) {
    Json fields = text.fields();
    fields["fontSize"] = size;
    fields["color"] = colour;
    fields["alignment"] = align;
    fields["raycastTarget"] = false;
    fields["shrinkToFit"] = true;
    return o.component("Text", fields);
}

ObjectBuilder text_box(const std::string& name, float ax, float ay, float x, float y, float w,
                       float h, const Label& text, float size, const std::string& colour,
                       const std::string& align) {
    ObjectBuilder o = rect(name, ax, ay, x, y, w, h);
    with_text(o, text, size, colour, align);
    return o;
}

// Normal and selected are the same white, so a button that stays selected after a click looks like
// one at rest.
Json button_tints() {
    return {{"normalColor", {1, 1, 1, 1}},
            {"pressedColor", {0.7, 0.7, 0.74, 1}},
            {"selectedColor", {1, 1, 1, 1}},
            {"disabledColor", {0.42, 0.44, 0.5, 0.9}}};
}

// Wraps the one binding in an array. An array passed here would end up nested, so several bindings
// go to `button_calls`.
ObjectBuilder button(const std::string& name, float ax, float ay, float x, float y, float w,
                     float h, const Label& text, const std::string& colour, Json on_click,
                     float size) {
    return button_calls(name, ax, ay, x, y, w, h, text, colour, Json::array({std::move(on_click)}),
                        size);
}

// `on_click` is stored as it comes, so it must already be an array of bindings. An empty label
// adds no `Text` component.
ObjectBuilder button_calls(const std::string& name, float ax, float ay, float x, float y, float w,
                           float h, const Label& text, const std::string& colour, Json on_click,
                           float size) {
    Json fields = button_tints();
    fields["onClick"] = std::move(on_click);
    ObjectBuilder b = rect(name, ax, ay, x, y, w, h);
    paint(b, colour).component("Button", fields);
    // The label sits on the button itself, so that it takes the button's tints too.
    if (!text.empty()) with_text(b, text, size);
    return b;
}

ObjectBuilder coin_icon(const std::string& name, float ax, float ay, float x, float y, float d) {
    ObjectBuilder c = rect(name, ax, ay, x, y, d, d);
    c.component("Image", {{"sprite", "circle"}, {"color", color::gold}, {"raycastTarget", false}});
    ObjectBuilder inner = rect("Inner", 0.5f, 0.5f, 0, 0, d * 0.62f, d * 0.62f);
    inner.component("Image",
                    {{"sprite", "circle"}, {"color", "#e0a21f"}, {"raycastTarget", false}});
    return c.child(inner);
}

ObjectBuilder padlock(const std::string& name, float ax, float ay, float x, float y, float h) {
    // A shackle (a ring: a light disc with a dark one inside) over a body.
    const float w = h * 0.8f;
    ObjectBuilder lock = rect(name, ax, ay, x, y, w, h);
    ObjectBuilder shackle = rect("Shackle", 0.5f, 1, 0, 0, w * 0.72f, w * 0.72f);
    shackle.component("Image",
                      {{"sprite", "circle"}, {"color", "#e6ebf5"}, {"raycastTarget", false}});
    // The hole is a dark disc and not a gap, so it keeps its colour whatever lies behind the icon.
    ObjectBuilder hole = rect("Hole", 0.5f, 0.5f, 0, 0, w * 0.4f, w * 0.4f);
    hole.component("Image", {{"sprite", "circle"}, {"color", "#1a2236"}, {"raycastTarget", false}});
    ObjectBuilder body = rect("Body", 0.5f, 0, 0, 0, w, h * 0.56f);
    body.component("Image", {{"color", "#e6ebf5"}, {"raycastTarget", false}});
    ObjectBuilder keyhole = rect("Keyhole", 0.5f, 0.5f, 0, 0, w * 0.16f, h * 0.22f);
    keyhole.component("Image", {{"color", "#1a2236"}, {"raycastTarget", false}});
    // The body comes after the shackle to cover its lower part. At h = 50 the shackle reaches down
    // to 21.2 units above the bottom and the body up to 28.
    return lock.child(shackle.child(hole)).child(body.child(keyhole));
}

// `on_back` is a single binding, as it goes through `button`. The texts start at 196 and 198,
// clear of the back button, which ends at 170.
ObjectBuilder top_bar(const Label& title, const Label& subtitle, Json on_back) {
    ObjectBuilder bar = strip("TopBar", 1, bar_height);
    paint(bar, color::bar)
        .child(button("Back", 0, 1, 20, -14, 150, 64, "common.back", color::secondary,
                      std::move(on_back)))
        .child(text_box("Title", 0, 1, 196, -10, 600, 52, title, type::title, color::text, "left"))
        .child(text_box("Subtitle", 0, 1, 198, -58, 600, 28, subtitle, type::small, color::muted,
                        "left"));
    return bar;
}

} // namespace sky::content::menu
