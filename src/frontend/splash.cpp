#include "frontend/splash.h"

#include "frontend/scene_list.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/device/device.h"
#include "platform/prefs/store.h"
#include "platform/render/render_settings.h"
#include "platform/ui/image.h"
#include "progress/keys.h"

#include <algorithm>
#include <cmath>

namespace sky {

// The run-wide flag, read and written through any live splash.
template <> struct FieldCodec<frontend::Splash::LoadCalledField> {
    static constexpr const char* kind = "true or false";
    static Status check(const Json& v, const CheckContext& ctx) {
        return FieldCodec<bool>::check(v, ctx);
    }
    static void assign(frontend::Splash::LoadCalledField&, const Json& v, const BindContext&) {
        frontend::Splash::set_load_called(v.get<bool>());
    }
    static Json dump(const frontend::Splash::LoadCalledField&) {
        return frontend::Splash::load_called();
    }
};

} // namespace sky

namespace sky::frontend {

Ref<Splash> Splash::instance;
bool Splash::load_called_ = false;

namespace {
// Device memory bands, in MB: up to the first, textures at an eighth of their size; up to the
// second, at a quarter; above, as quality level 0 has them.
constexpr int small_memory_max = 1199;
constexpr int medium_memory_max = 1999;

// The bar creeps towards this much of its length while the splash waits, ...
constexpr float bar_waiting_share = 0.9f;
constexpr double bar_waiting_pace = 4.0; // seconds to cover about two thirds of that
// ... and runs full in a quarter of a second once the menu loads.
constexpr float bar_loading_speed = 4.0f;
} // namespace

void Splash::declare(TypeBuilder<Splash>& t) {
    t.field("loadingBar", &Splash::loadingBar)
        .field("LoadCalled", &Splash::load_called_field_)
        .op("LoadScene", &Splash::LoadScene);
}

void Splash::awake() {
    instance = this;
    ads::splash().set(this);
}

void Splash::start() {
    prefs::current().set_int(progress::keys::showopenads_once, 0);
    invoke("LoadScene", time_out); // game time: a paused splash waits with it

    QualitySettings& quality = quality_settings();
    quality.set_level(0, true);
    const int memory = device::current().system_memory_mb();
    if (memory <= small_memory_max) {
        quality.set_texture_mip_limit(3);
    } else if (memory <= medium_memory_max) {
        quality.set_texture_mip_limit(2);
    } else {
        return; // enough memory: quality level 0 stands as it is
    }
    quality.set_pixel_light_count(0);
}

void Splash::update() {
    ui::Image* bar = loadingBar.get();
    if (!bar) return;
    const double dt = engine().clock().unscaled_delta;
    waited_ += dt;
    if (!load_called_) {
        const double share = 1.0 - std::exp(-waited_ / bar_waiting_pace);
        bar->set_fill_amount(std::max(bar->fill_amount(), bar_waiting_share * float(share)));
    } else {
        bar->set_fill_amount(bar->fill_amount() + bar_loading_speed * float(dt));
    }
}

void Splash::LoadScene() {
    if (load_called_) return;
    load_called_ = true;
    if (Status s = engine().load_scene_async(scenes::main_menu); !s.ok())
        log::error("Splash: the menu cannot be loaded: {}", s.error().message);
}

} // namespace sky::frontend
