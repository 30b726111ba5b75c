#include "platform/ui/pointer_input.h"

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/pointer.h"
#include "platform/core/reflect.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_event.h"
#include "platform/ui/scroll_view.h"

#include <cmath>
#include <fmt/format.h>
#include <vector>

namespace sky::ui {

namespace {
// Sideways travel in pixels after which a press inside a scroll view becomes a scroll.
constexpr float scroll_threshold_px = 10;

// Gives null when the object is not a T. move relies on this to tell a pointer that is scrolling
// from one that is still pressing.
template <typename T> T* resolve(Handle h) {
    return dynamic_cast<T*>(Object::resolve(h));
}

// The components of `o` as a plain list: callbacks may add components while we call them.
std::vector<Component*> components_of(GameObject& o) {
    std::vector<Component*> out;
    for (auto& c : o.components())
        out.push_back(c.get());
    return out;
}

// The search starts at the object itself, so a press on the view's own background finds that view.
// Inactive or disabled views are passed over in favour of one further up.
ScrollView* scroll_view_above(GameObject* o) {
    for (; o; o = o->parent())
        if (auto* v = o->get_component<ScrollView>(); v && v->active_and_enabled()) return v;
    return nullptr;
}

std::string where(Vec2 px) {
    return fmt::format("({:.0f}, {:.0f})", px.x, px.y);
}
} // namespace

PointerInput& PointerInput::current() {
    static PointerInput p;
    return p;
}

Engine* PointerInput::engine() const {
    return Engine::current_or_null();
}

// Positions follow only after the on_pointer_down calls, because a control such as the joystick
// ignores them until that call has marked it as held.
void PointerInput::deliver_down(GameObject& handler, int pointer, Vec2 px) {
    for (Component* c : components_of(handler))
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->active_and_enabled())
            guarded(c, "on_pointer_down", [&] { h->on_pointer_down(); });
    deliver_at(handler, pointer, px);
}

void PointerInput::deliver_at(GameObject& handler, int pointer, Vec2 px) {
    const auto pl = place(handler, screen_size());
    // An object without a place on a canvas gets no positions, only the down, up and click calls.
    if (!pl) return;
    PointerEvent e{pointer, px, pl->space.to_canvas(px), pl->layout.rect};
    for (Component* c : components_of(handler))
        if (auto* m = dynamic_cast<PointerMotion*>(c); m && c->active_and_enabled())
            guarded(c, "on_pointer_at", [&] { m->on_pointer_at(e); });
}

void PointerInput::deliver_up(GameObject& handler, bool click) {
    // Lifting reaches what was pressed even if it has gone inactive since, so held state clears.
    for (Component* c : components_of(handler))
        if (auto* h = dynamic_cast<PointerHandler*>(c))
            guarded(c, "on_pointer_up", [&] { h->on_pointer_up(); });
    if (!click) return;
    // The list is built afresh because the on_pointer_up callbacks may have added components.
    // Unlike the lift, a click goes only to components that are still active.
    for (Component* c : components_of(handler))
        if (auto* h = dynamic_cast<PointerHandler*>(c); h && c->active_and_enabled())
            guarded(c, "on_pointer_click", [&] { h->on_pointer_click(); });
}

bool PointerInput::down(int pointer, Vec2 px) {
    Engine* e = engine();
    if (!e) return false;
    if (held_.count(pointer)) up(pointer, held_[pointer].last_px);
    return land(pointer, px, hit_test(*e, px, screen_size()));
}

bool PointerInput::land(int pointer, Vec2 px, const Hit& hit) {
    if (!hit) return false;
    Held h;
    h.down_px = h.last_px = px;
    h.element = hit.element->handle();
    if (hit.handler) h.handler = hit.handler->handle();
    held_[pointer] = h;
    if (hit.handler) deliver_down(*hit.handler, pointer, px);
    return true;
}

void PointerInput::move(int pointer, Vec2 px) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    Held& h = it->second;
    const Vec2 before = h.last_px;
    h.last_px = px;
    // Once handed over, the pointer only scrolls. Each move passes on the step since the last one,
    // in canvas units: 30 pixels at a scale of 2 slide the content by 15.
    if (auto* view = resolve<ScrollView>(h.scroll)) {
        if (auto pl = place(view->game_object(), screen_size()))
            view->drag((px.x - before.x) / pl->space.scale);
        return;
    }
    GameObject* handler = resolve<GameObject>(h.handler);
    if (handler) {
        // A handler that follows the pointer keeps it for the whole press, so dragging a slider
        // inside a scroll view never turns into a scroll.
        for (auto& c : handler->components())
            if (dynamic_cast<PointerMotion*>(c.get()) && c->active_and_enabled()) {
                deliver_at(*handler, pointer, px);
                return;
            }
    }
    // Direct presses have no real start position to measure travel from.
    if (h.direct) return;
    // A press that travels sideways inside a scroll view becomes a scroll.
    ScrollView* view = scroll_view_above(handler ? handler : resolve<GameObject>(h.element));
    if (!view || std::abs(px.x - h.down_px.x) <= scroll_threshold_px) return;
    // The handler is cleared before it is lifted, so the final up finds none and sends no second
    // on_pointer_up or click.
    h.handler = {};
    h.scroll = view->handle();
    if (handler) deliver_up(*handler, false);
    // Uses the whole travel since the press, so the content catches up with the pointer. Pressed
    // at x 300, a move to 308 does nothing, one to 315 drags by 15 pixels, and a next one to 320
    // adds 5.
    if (auto pl = place(view->game_object(), screen_size()))
        view->drag((px.x - h.down_px.x) / pl->space.scale);
}

void PointerInput::up(int pointer, Vec2 px) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    // Copied and erased before any callback runs: the erase ends the life of the map entry, and a
    // callback may then press the same id again.
    const Held h = it->second;
    held_.erase(it);
    GameObject* handler = resolve<GameObject>(h.handler);
    if (!handler) return;
    // Lifted over what it pressed: a click. Direct presses (outside a canvas) only lift.
    Engine* e = engine();
    const bool click = !h.direct && e && hit_test(*e, px, screen_size()).handler == handler;
    deliver_up(*handler, click);
}

void PointerInput::cancel_all() {
    std::map<int, Held> all;
    // The map is emptied before the callbacks, so presses they start go into a fresh map and do
    // not disturb this loop.
    all.swap(held_);
    for (auto& [_, h] : all)
        if (GameObject* handler = resolve<GameObject>(h.handler)) deliver_up(*handler, false);
}

void PointerInput::cancel(int pointer) {
    auto it = held_.find(pointer);
    if (it == held_.end()) return;
    const Held h = it->second;
    held_.erase(it);
    if (GameObject* handler = resolve<GameObject>(h.handler)) deliver_up(*handler, false);
}

bool PointerInput::over_ui(Vec2 px) const {
    Engine* e = engine();
    return e && static_cast<bool>(hit_test(*e, px, screen_size()));
}

GameObject* PointerInput::pressed(int pointer) const {
    auto it = held_.find(pointer);
    return it == held_.end() ? nullptr : resolve<GameObject>(it->second.handler);
}

Result<Vec2> PointerInput::point_on(GameObject& element, GameObject& handler, Hit* hit) const {
    const Vec2 window = screen_size();
    const auto pl = place(element, window);
    // Named only in the errors: a press that lands needs no path.
    auto path_of = [&element] { return object_path(element); };
    if (!pl) return Error{"'" + path_of() + "' is not on a canvas"};
    const CanvasRect shown = pl->layout.rect.intersect(pl->layout.clip);
    if (shown.empty()) {
        const bool in_view = pl->layout.clip != CanvasRect{{0, 0}, pl->space.size};
        return Error{
            "'" + path_of() +
            (in_view ? "' is scrolled or clipped out of view" : "' is outside the window")};
    }
    const ScreenRect r = pl->space.to_screen(shown);
    Engine& e = *engine();
    // The centre first, then a grid over the element: a pointer may take any uncovered part.
    std::vector<Vec2> points{r.center()};
    constexpr int n = 5;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            points.push_back({r.x + r.w * (x + 0.5f) / n, r.y + r.h * (y + 0.5f) / n});
    for (Vec2 p : points)
        if (Hit h = hit_test(e, p, window); h.handler == &handler) {
            if (hit) *hit = h;
            return p;
        }
    const Hit at_centre = hit_test(e, r.center(), window);
    if (!at_centre)
        return Error{"'" + path_of() + "' catches no pointer: nothing of it can be hit at " +
                     where(r.center())};
    return Error{"'" + path_of() + "' is covered by '" + object_path(*at_centre.element) + "' at " +
                 where(r.center())};
}

namespace {
enum class Act { click, press, release };
const char* verb(Act a) {
    return a == Act::click ? "click" : a == Act::press ? "press" : "release";
}

// Shared start of the driver commands: returns an error, or sets handler to the object that will
// get the calls. The act only words the message.
Status check_target(GameObject& element, Act a, GameObject*& handler) {
    if (!element.active_in_hierarchy())
        return Error{"'" + object_path(element) + "' is not active: nothing to " + verb(a)};
    handler = pointer_target(element);
    if (!handler) return Error{"'" + object_path(element) + "' takes no pointer input"};
    return {};
}
} // namespace

Status PointerInput::click(GameObject& element) {
    GameObject* handler = nullptr;
    if (Status s = check_target(element, Act::click, handler); !s) return s;
    last_point_.reset();
    if (!Canvas::of(element)) {
        deliver_down(*handler, next_driver_pointer_, {0, 0});
        deliver_up(*handler, true);
        return {};
    }
    Hit hit;
    auto p = point_on(element, *handler, &hit);
    if (!p) return p.error();
    last_point_ = p.value();
    const int id = next_driver_pointer_++;
    land(id, p.value(), hit);
    up(id, p.value());
    return {};
}

Status PointerInput::press(GameObject& element) {
    GameObject* handler = nullptr;
    if (Status s = check_target(element, Act::press, handler); !s) return s;
    last_point_.reset();
    const int id = next_driver_pointer_++;
    if (!Canvas::of(element)) {
        Held h;
        h.handler = h.element = handler->handle();
        h.direct = h.by_driver = true;
        held_[id] = h;
        deliver_down(*handler, id, {0, 0});
        return {};
    }
    // The pointer lands where point_on found the element on top; nothing moved in between.
    Hit hit;
    auto p = point_on(element, *handler, &hit);
    if (!p) return p.error();
    last_point_ = p.value();
    land(id, p.value(), hit);
    if (auto it = held_.find(id); it != held_.end()) it->second.by_driver = true;
    return {};
}

Status PointerInput::release(GameObject& element) {
    last_point_.reset();
    // The driver's pointers that hold this element or the element it is part of.
    std::vector<int> ids;
    for (auto& [id, h] : held_) {
        if (!h.by_driver) continue;
        GameObject* held = resolve<GameObject>(h.handler);
        // Climbs from the element to the held object, so releasing a label inside a pressed button
        // lifts the button.
        for (GameObject* o = &element; held && o; o = o->parent())
            if (o == held) {
                ids.push_back(id);
                break;
            }
    }
    if (ids.empty()) {
        // Not held by a press of the driver: outside a canvas, lift it as the runtime always has.
        GameObject* handler = nullptr;
        if (Status s = check_target(element, Act::release, handler); !s) return s;
        if (!Canvas::of(element)) deliver_up(*handler, false);
        return {};
    }
    // The ids were gathered first because up erases from held_, which must not happen while
    // looping over it. Each pointer is lifted where it last was, so a canvas press can end in a
    // click.
    for (int id : ids) {
        const Vec2 at = held_[id].last_px;
        if (!held_[id].direct) last_point_ = at;
        up(id, at);
    }
    return {};
}

} // namespace sky::ui
