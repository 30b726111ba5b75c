#pragma once
// A scene fixture with the UI types: canvases and elements built in a few lines, and pointers
// put down at canvas points (1280x720 window unless a test sets another).

#include "platform/core/fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/rect.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_types.h"

namespace sky::test {

class UiFixture : public SceneFixture {
protected:
    UiFixture() {
        register_ui_types();
        ui::set_screen_size({1280, 720});
        ui::PointerInput::current().cancel_all();
    }
    ~UiFixture() override {
        ui::PointerInput::current().cancel_all();
        ui::set_screen_size({1280, 720});
    }

    GameObject& canvas(const std::string& name = "Canvas") {
        GameObject& o = object(name);
        o.add_component<Canvas>();
        return o;
    }
    /// An element of `size` whose centre sits at `centre`, in canvas units from the parent's
    /// bottom left (anchors and pivot at the bottom left corner plus half the size).
    GameObject& element(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size) {
        GameObject& o = object(name, &parent);
        auto& r = o.add_component<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.size = size;
        o.transform().local_position = {centre.x, centre.y, 0};
        return o;
    }
    /// An element with an Image, the usual thing pointers hit.
    GameObject& panel(const std::string& name, GameObject& parent, Vec2 centre, Vec2 size) {
        GameObject& o = element(name, parent, centre, size);
        o.add_component<ui::Image>();
        return o;
    }
    /// A panel with a Button whose click pings the Recorder on `name`.
    Button& button(const std::string& name, GameObject& parent, Vec2 centre,
                   Vec2 size = {100, 50}) {
        GameObject& o = panel(name, parent, centre, size);
        auto& rec = o.add_component<Recorder>();
        auto& b = o.add_component<Button>();
        b.onClick.push_back(Binding{&rec.game_object(), &type_of<Recorder>(), "Ping", {}});
        return b;
    }
    /// Window pixels of a canvas point at the 1280x720 reference size (y flipped).
    static Vec2 px(Vec2 canvas) { return {canvas.x, 720 - canvas.y}; }
    /// A tap: a pointer down and up at one canvas point.
    void tap(Vec2 canvas_point, int pointer = 0) {
        ui::PointerInput::current().down(pointer, px(canvas_point));
        ui::PointerInput::current().up(pointer, px(canvas_point));
    }
    std::vector<std::string> pings() const { return entries(""); }
    static size_t count(const std::string& entry) {
        size_t n = 0;
        for (auto& e : journal())
            n += e == entry;
        return n;
    }
};

} // namespace sky::test
