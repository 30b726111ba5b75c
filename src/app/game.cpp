#include "app/game.h"

#include "platform/core/core_types.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/prefs/store.h"
#include "platform/ui/ui_types.h"

#include <charconv>

namespace sky::app {

void register_all_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_core_types();
    register_ui_types();
}

Game::Game(Options options) : options_(std::move(options)) {}

Game::~Game() = default;

namespace {
void setup_store(const Options& o) {
    std::filesystem::path dir;
    if (o.data_dir) {
        dir = *o.data_dir;
    } else {
        auto d = prefs::default_data_dir();
        if (!d) {
            log::warn("{}; saved progress is kept in memory for this run only", d.error().message);
            prefs::install(prefs::Store::in_memory());
            return;
        }
        dir = d.value();
    }
    auto store = prefs::Store::open(dir);
    if (!store) {
        log::warn("{}; saved progress is kept in memory for this run only", store.error().message);
        prefs::install(prefs::Store::in_memory());
        return;
    }
    prefs::install(std::move(store).value());
}
} // namespace

Status Game::boot() {
    if (options_.log_level == "debug") log::set_min_level(log::Level::debug);
    else if (options_.log_level == "warn") log::set_min_level(log::Level::warn);
    else if (options_.log_level == "error") log::set_min_level(log::Level::error);

    setup_store(options_);
    device::Settings ds;
    ds.memory_mb = options_.device_memory_mb;
    ds.offline = options_.offline;
    // Headless runs (tests, bots) never start a browser; they only record what they would open.
    std::unique_ptr<device::Launcher> launcher;
    if (options_.headless) launcher = std::make_unique<device::RecordingLauncher>();
    else launcher = std::make_unique<device::SpawnLauncher>();
    device::install(std::make_unique<device::Device>(std::move(launcher), ds));
    device::current().set_quit_hook([this] { engine_.quit(); });

    register_all_types();

    const auto scenes = options_.content_dir / "scenes";
    engine_.set_scene_list({{"Splash", scenes / "Splash.json"},
                            {"MainMenu", scenes / "MainMenu.json"},
                            {"Mode1", scenes / "Mode1.json"}},
                           {{"Test Scene 1", scenes / "Test Scene 1.json"}});

    Status s;
    if (!options_.scene) {
        s = engine_.load_scene(0);
    } else {
        s = load_scene_by_name_or_file(*options_.scene);
    }
    if (!s.ok()) return s;
    engine_.apply_scene_change();
    return {};
}

Status Game::load_scene_by_name_or_file(const std::string& what) {
    int index = 0;
    auto [end, ec] = std::from_chars(what.data(), what.data() + what.size(), index);
    if (ec == std::errc() && end == what.data() + what.size()) return engine_.load_scene(index);
    for (const SceneEntry& e : engine_.scene_list())
        if (e.name == what) return engine_.load_scene(what);
    if (what == "Test Scene 1") return engine_.load_scene(what);
    std::error_code fec;
    if (std::filesystem::is_regular_file(what, fec)) return engine_.load_scene_file(what);
    return Error{"no scene named '" + what + "' in the scene list, and no such file"};
}

void Game::frame() { engine_.frame(options_.frame_time); }

} // namespace sky::app
