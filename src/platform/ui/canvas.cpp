/*
 * Turns trees of UI objects into rectangles, for drawing and for finding what a pointer hits.
 * Layout is worked out afresh on each call: root_layout() starts at the canvas object and
 * child_layout() derives each child from its parent. walk() carries this down the active tree for
 * visible_items() and hit_test(), while place() follows only the chain from the canvas to one
 * element. The registry, filled by on_enable() and emptied by on_disable(), tells canvases() what
 * to consider.
 */
#include "platform/ui/canvas.h"

#include "platform/core/engine.h"
#include "platform/core/pointer.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/group.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

#include <algorithm>

namespace sky {

namespace ui {

namespace {
// Both sides stay above zero: set_screen_size() ignores other values and keeps the last size.
Vec2 g_screen{1280, 720};

// Enabled canvases on active objects, in the order they were enabled.
std::vector<Ref<Canvas>>& registry() {
    static std::vector<Ref<Canvas>> r;
    return r;
}

// Alphas multiply and flags can only turn off, so a group cannot undo a lock from above. Two
// nested groups at 0.5 give 0.25.
void apply_groups(const GameObject& o, ElementLayout& l) {
    for (const UiGroup* g : o.get_components<UiGroup>()) {
        if (!g->enabled()) continue;
        l.alpha *= g->clamped_alpha();
        l.interactable = l.interactable && g->interactable;
        l.blocksRaycasts = l.blocksRaycasts && g->blocksRaycasts;
    }
}

// The canvas object's own transform and UiRect play no part: it spans the whole space. Its groups
// do count.
ElementLayout root_layout(const GameObject& canvas_object, const CanvasSpace& space) {
    ElementLayout l;
    l.local = {{0, 0}, space.size};
    l.rect = l.local;
    l.clip = l.local;
    apply_groups(canvas_object, l);
    return l;
}

// A disabled scroll view neither slides nor clips.
const ScrollView* clipping_view(const GameObject& o) {
    const ScrollView* v = o.get_component<ScrollView>();
    return v && v->enabled() ? v : nullptr;
}

// The layout of `child`, laid out in `parent` whose layout is `p`.
ElementLayout child_layout(const ElementLayout& p, const GameObject& parent,
                           const GameObject& child) {
    // Without a UiRect the child fills its parent: anchors at the corners and no extra size.
    Vec2 anchor_min{0, 0}, anchor_max{1, 1}, pivot{0.5f, 0.5f}, size{0, 0};
    if (const UiRect* r = child.get_component<UiRect>()) {
        anchor_min = r->anchorMin;
        anchor_max = r->anchorMax;
        pivot = r->pivot;
        size = r->size;
    }
    // Anchors are fractions of the parent's unscaled rectangle, and `size` is added to the span
    // between them. With a parent 0 to 200 wide, both anchors and the pivot at 0.5, size 50 and
    // local x 10, the span is the point 100, the pivot lands at 110 and the child covers 85 to
    // 135.
    const Vec2 span_min = p.local.min + p.local.size() * anchor_min;
    const Vec2 span_max = p.local.min + p.local.size() * anchor_max;
    const Vec2 extent = (span_max - span_min) + size;
    const Vec3& lp = child.transform().local_position;
    Vec2 at = span_min + (span_max - span_min) * pivot + Vec2(lp.x, lp.y); // the pivot
    CanvasRect local{at - extent * pivot, at - extent * pivot + extent};

    const ScrollView* view = clipping_view(parent);
    if (view && view->content.get() == &child) {
        // The content slides so that position 0 puts the left edges together and 1 the right.
        const float overflow = local.width() - p.local.width();
        // Content no wider than the view keeps its anchored place.
        if (overflow > 0) {
            // Replaces the anchored x. For a view from 0 to 100 and content 300 wide, the overflow
            // is 200, so position 0.5 puts the content's left edge at -100.
            const float dx =
                p.local.min.x - overflow * view->horizontal_normalized_position() - local.min.x;
            local.min.x += dx;
            local.max.x += dx;
            // The pivot moves along, or scaling below would be about the old point.
            at.x += dx;
        }
    }

    const Vec3& ls = child.transform().local_scale;
    const Vec2 scale{ls.x, ls.y};
    ElementLayout l;
    l.local = local;
    // The offset keeps the pivot fixed under scaling: with the pivot at 100 and scale 2 it is
    // -100, and 100 * 2 - 100 is 100 again. `local` stays unscaled, so children are laid out in
    // unscaled units and get the scale through `to_canvas`.
    l.to_canvas = p.to_canvas.then(Xform2{scale, at * (Vec2(1, 1) - scale)});
    l.rect = l.to_canvas.apply(local);
    // A view clips its children, not itself; nested views narrow the clip further.
    l.clip = view && view->clip ? p.clip.intersect(p.rect) : p.clip;
    l.alpha = p.alpha;
    l.interactable = p.interactable;
    l.blocksRaycasts = p.blocksRaycasts;
    apply_groups(child, l);
    return l;
}

// Visits `o` and its active descendants in draw order; `fn` returns false to skip below.
template <typename Fn> void walk(GameObject& o, const ElementLayout& l, Fn& fn) {
    // The starting object is not tested for being active, only its descendants are, so callers
    // check the canvas first.
    if (!fn(o, l)) return;
    for (size_t i = 0; i < o.child_count(); ++i) {
        GameObject& c = *o.child(i);
        if (c.active_in_hierarchy() && !c.marked_for_destruction())
            walk(c, child_layout(l, o, c), fn);
    }
}

bool takes_pointer(const Component& c) {
    return component_cast<PointerHandler>(&c) != nullptr && c.active_and_enabled();
}

bool catches_pointers(const GameObject& o, const ElementLayout& l) {
    if (!l.blocksRaycasts) return false;
    for (auto& c : o.components()) {
        // A graphic stops pointers even with no handler, so a plain panel covers the buttons
        // behind it.
        if (auto* g = component_cast<Graphic>(c.get());
            g && g->raycastTarget && g->active_and_enabled())
            return true;
        if (takes_pointer(*c)) return true;
    }
    return false;
}

ScreenRect along_x(const ScreenRect& r, float from, float to) {
    return {r.x + r.w * from, r.y, r.w * (to - from), r.h};
}
// `from` and `to` measured from the bottom edge.
ScreenRect along_y(const ScreenRect& r, float from, float to) {
    // Window y grows downward, hence the flip: for y 100 and height 40, 0 to 0.25 gives y 130 and
    // height 10.
    return {r.x, r.y + r.h * (1 - to), r.w, r.h * (to - from)};
}
ScreenRect square_at(Vec2 c, float side) {
    return {c.x - side * 0.5f, c.y - side * 0.5f, side, side};
}

// The knob is a square as wide as the track is thick, centred on the value, so at either end half
// of it lies outside the track.
void slider_parts(const Slider& s, CanvasItem& item) {
    const ScreenRect& r = item.rect;
    const float t = s.normalized_value();
    switch (s.direction) {
    case SliderDirection::leftToRight:
        item.fill = along_x(r, 0, t);
        item.knob = square_at({r.x + r.w * t, r.y + r.h * 0.5f}, r.h);
        break;
    case SliderDirection::rightToLeft:
        item.fill = along_x(r, 1 - t, 1);
        item.knob = square_at({r.x + r.w * (1 - t), r.y + r.h * 0.5f}, r.h);
        break;
    case SliderDirection::bottomToTop:
        item.fill = along_y(r, 0, t);
        item.knob = square_at({r.x + r.w * 0.5f, r.y + r.h * (1 - t)}, r.w);
        break;
    case SliderDirection::topToBottom:
        item.fill = along_y(r, 1 - t, 1);
        item.knob = square_at({r.x + r.w * 0.5f, r.y + r.h * t}, r.w);
        break;
    }
}

void add_items(const GameObject& o, const ElementLayout& l, const CanvasSpace& space,
               std::vector<CanvasItem>& out) {
    const CanvasRect seen = l.rect.intersect(l.clip);
    // Only this object is skipped. The walk goes on to its children, which may reach outside its
    // rectangle.
    if (seen.empty()) return;
    const Button* button = o.get_component<Button>();
    // The tint reaches images and texts on the button's own object, not those on its children.
    const Color tint = button && button->enabled() ? button->tint() : Color{1, 1, 1, 1};
    // One object can yield several items, in component order.
    for (auto& cp : o.components()) {
        const Component* c = cp.get();
        if (!c->active_and_enabled()) continue;
        CanvasItem item;
        item.object = &o;
        item.rect = space.to_screen(l.rect);
        item.clip = space.to_screen(l.clip);
        item.fill = item.rect;
        item.knob = item.rect;
        item.alpha = l.alpha;
        item.pixels_per_unit = space.scale;
        if (auto* img = component_cast<ui::Image>(c)) {
            item.kind = CanvasItem::Kind::image;
            item.image = img;
            item.tint = tint;
            if (img->fillMethod == FillMethod::horizontal)
                item.fill = along_x(item.rect, 0, img->fill_amount());
            if (img->fillMethod == FillMethod::vertical)
                item.fill = along_y(item.rect, 0, img->fill_amount());
        } else if (auto* txt = component_cast<Text>(c)) {
            item.kind = CanvasItem::Kind::text;
            item.text = txt;
            item.tint = tint;
        } else if (auto* s = component_cast<Slider>(c)) {
            item.kind = CanvasItem::Kind::slider;
            item.slider = s;
            slider_parts(*s, item);
        } else if (auto* j = component_cast<Joystick>(c)) {
            item.kind = CanvasItem::Kind::joystick;
            item.joystick = j;
            const ScreenRect& r = item.rect;
            // On a 100 by 100 pad with handleRange 1, horizontal 1 moves the knob's centre 50
            // pixels right, onto the edge. Vertical is negated because window y grows downward.
            const Vec2 half{r.w * 0.5f * j->handleRange, r.h * 0.5f * j->handleRange};
            const Vec2 centre = r.center() + Vec2(j->horizontal * half.x, -j->vertical * half.y);
            item.knob = square_at(centre, std::min(r.w, r.h) * 0.5f);
        } else {
            continue;
        }
        out.push_back(item);
    }
}
} // namespace

Vec2 screen_size() {
    return g_screen;
}

void set_screen_size(Vec2 px) {
    if (px.x > 0 && px.y > 0) g_screen = px;
}

CanvasSpace CanvasSpace::fit(Vec2 reference, Vec2 window) {
    CanvasSpace s;
    s.window = window;
    // The smaller ratio makes the whole reference area fit. 1280x720 in 1920x1200 gives min(1.5,
    // 1.67) = 1.5 and a canvas of 1280x800. With a zero side the scale keeps its initial value.
    if (reference.x > 0 && reference.y > 0 && window.x > 0 && window.y > 0)
        s.scale = std::min(window.x / reference.x, window.y / reference.y);
    s.size = window / s.scale;
    return s;
}

std::vector<Canvas*> canvases(const Engine& engine) {
    std::vector<Canvas*> out;
    for (const Ref<Canvas>& ref : registry()) {
        Canvas* canvas = ref.get();
        // The registry is shared by all engines, hence the engine test. Nested canvases are left
        // out because the outer one's walk already covers them.
        if (canvas && &canvas->engine() == &engine && canvas->active_and_enabled() &&
            Canvas::of(canvas->game_object()) == canvas)
            out.push_back(canvas);
    }
    // Stable, so equal sortOrder keeps the order of enabling.
    std::stable_sort(out.begin(), out.end(),
                     [](const Canvas* a, const Canvas* b) { return a->sortOrder < b->sortOrder; });
    return out;
}

std::vector<CanvasItem> visible_items(const Engine& engine, Vec2 window) {
    std::vector<CanvasItem> out;
    for (const Canvas* c : canvases(engine)) {
        std::vector<CanvasItem> items = c->visible_items(window);
        out.insert(out.end(), items.begin(), items.end());
    }
    return out;
}

std::optional<Placement> place(const GameObject& element, Vec2 window) {
    Canvas* canvas = Canvas::of(element);
    if (!canvas) return std::nullopt;
    std::vector<const GameObject*> chain; // element up to the canvas object
    // Ends at the canvas object, which Canvas::of() found on this same parent chain. For the
    // canvas itself the chain is empty and the root layout is the answer.
    for (const GameObject* o = &element; o != &canvas->game_object(); o = o->parent())
        chain.push_back(o);
    Placement p;
    p.canvas = canvas;
    p.space = canvas->space(window);
    p.layout = root_layout(canvas->game_object(), p.space);
    const GameObject* parent = &canvas->game_object();
    // Runs from the canvas down, as each layout needs its parent's.
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        p.layout = child_layout(p.layout, *parent, **it);
        parent = *it;
    }
    return p;
}

Hit hit_test(const Engine& engine, Vec2 px, Vec2 window) {
    const std::vector<Canvas*> all = canvases(engine);
    // Topmost canvas first; the first one with a hit ends the search.
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        const Canvas& canvas = **it;
        const CanvasSpace space = canvas.space(window);
        const Vec2 p = space.to_canvas(px);
        GameObject* top = nullptr;
        auto visit = [&](GameObject& o, const ElementLayout& l) {
            if (!l.clip.contains(p)) return false; // all below is clipped as well
            // Later visits are drawn on top, so the last match wins. A miss still goes on to the
            // children, which may stick out.
            if (l.rect.contains(p) && catches_pointers(o, l)) top = &o;
            return true;
        };
        walk(canvas.game_object(), root_layout(canvas.game_object(), space), visit);
        if (!top) continue;
        Hit h;
        h.element = top;
        // May be null: a graphic can catch the pointer with no handler at or above it.
        h.handler = pointer_target(*h.element);
        h.space = space;
        return h;
    }
    return {};
}

// Climbing lets a label inside a button pass its pointer to the button.
GameObject* pointer_target(GameObject& element) {
    for (GameObject* o = &element; o; o = o->parent())
        for (auto& c : o->components())
            if (takes_pointer(*c)) return o;
    return nullptr;
}

} // namespace ui

ui::CanvasSpace Canvas::space(Vec2 window) const {
    return ui::CanvasSpace::fit(referenceSize, window);
}

std::vector<CanvasItem> Canvas::visible_items(Vec2 window) const {
    std::vector<CanvasItem> out;
    if (!active_and_enabled()) return out;
    const ui::CanvasSpace s = space(window);
    auto visit = [&](const GameObject& o, const ui::ElementLayout& l) {
        ui::add_items(o, l, s, out);
        return true;
    };
    ui::walk(game_object(), ui::root_layout(game_object(), s), visit);
    return out;
}

Canvas* Canvas::of(const GameObject& element) {
    Canvas* found = nullptr;
    // Goes on to the root, so the last canvas found is the outermost.
    for (const GameObject* o = &element; o; o = o->parent())
        if (auto* c = o->get_component<Canvas>()) found = c;
    return found;
}

void Canvas::on_enable() {
    // Joins at the back, so a canvas enabled again is drawn above others of equal sortOrder.
    ui::registry().push_back(this);
}

void Canvas::on_disable() {
    // Also drops references whose canvas is gone.
    std::erase_if(ui::registry(), [this](const Ref<Canvas>& c) { return !c || c.get() == this; });
}

void Canvas::declare(TypeBuilder<Canvas>& t) {
    t.field("referenceSize", &Canvas::referenceSize).field("sortOrder", &Canvas::sortOrder);
}

} // namespace sky
