// The systems every run puts into the engine: sound, input, the renderer (the null one headless),
// the screen size and the heap trim. No window library: headless runs and tests use them alone.

#include "app/ad_overlay.h"
#include "app/memory_trim.h"
#include "app/window.h"
#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/render/ui_canvas.h"
#include "platform/sound/audio.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_input.h"

#include <functional>
#include <memory>

namespace sky::app {

namespace {

// Keeps the UI and the ad networks told of the screen's size at the end of every frame, also
// when nothing is drawn (a headless renderer lays its UI out only when asked).
class ScreenSize final : public System {
public:
    void render() override {
        const Vec2 screen = render::current().screen_size();
        ui::set_screen_size(screen);
        set_ad_screen(screen);
    }
};

// The systems of the current engine (one engine at a time), and how the window reads devices.
struct Platform {
    std::unique_ptr<AudioSystem> audio;
    std::unique_ptr<InputSystem> input;
    std::unique_ptr<ScreenSize> screen;
    std::unique_ptr<MemoryTrim> trim;
    std::function<void()> pump;
};

Platform& platform() {
    static Platform p;
    return p;
}

// The ads on screen see the pointer first; what they take never reaches the game's UI.
void to_ui(const DevicePointerEvent& e) {
    if (AdOverlay::current().take(e, ui::screen_size())) return;
    ui::PointerInput& p = ui::PointerInput::current();
    switch (e.kind) {
    case DevicePointerEvent::Kind::down:
        p.down(e.id, e.position);
        break;
    case DevicePointerEvent::Kind::move:
        p.move(e.id, e.position);
        break;
    case DevicePointerEvent::Kind::up:
        p.up(e.id, e.position);
        break;
    }
}

} // namespace

void attach_platform(Engine& engine, bool headless) {
    Platform& p = platform();
    if (headless) {
        render::install(nullptr);
        sound::install(nullptr);
        p.pump = nullptr;
    }
    Renderer& r = render::current();
    // The networks' test creatives go over the canvases, placed on the window as it is now.
    r.set_ui_source([&engine](UiDrawList& list) {
        ui::set_screen_size(list.screen);
        add_canvas_items(engine, list);
        set_ad_screen(list.screen);
        AdOverlay::current().draw(list);
    });
    input().reset();
    AdOverlay::current().reset();
    input().set_pointer_sink(to_ui);
    p.audio = std::make_unique<AudioSystem>(engine);
    p.input = std::make_unique<InputSystem>(engine, p.pump);
    engine.add_system(p.input.get());
    engine.add_system(p.audio.get());
    engine.add_system(&r);
    p.screen = std::make_unique<ScreenSize>();
    engine.add_system(p.screen.get());
    // Last: it trims after the frame is drawn.
    p.trim = std::make_unique<MemoryTrim>(headless ? nullptr : &engine);
    engine.add_system(p.trim.get());
}

void set_device_pump(std::function<void()> pump) {
    platform().pump = std::move(pump);
}

void detach_platform() {
    platform() = Platform{};
}

} // namespace sky::app
