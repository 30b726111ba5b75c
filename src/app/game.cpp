#include "app/game.h"

#include "ads/ads_manager.h"
#include "ads/settings.h"
#include "app/autopilot.h"
#include "app/flight_test_hud.h"
#include "app/save_notice.h"
#include "app/test_drive.h"
#include "app/window.h"
#include "audio/sound_manager.h"
#include "frontend/frontend_types.h"
#include "frontend/splash.h"
#include "level/game_manager.h"
#include "platform/adnet/networks.h"
#include "platform/anim/anim_types.h"
#include "platform/cinematic/cinematic_types.h"
#include "platform/core/core_types.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/device/device.h"
#include "platform/physics/physics_types.h"
#include "platform/physics/physics_world.h"
#include "platform/prefs/store.h"
#include "platform/render/render_types.h"
#include "platform/render/renderer.h"
#include "platform/sound/sound_types.h"
#include "platform/telemetry/client.h"
#include "platform/ui/canvas.h"
#include "platform/ui/strings.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_types.h"
#include "records/records_types.h"
#include "settings/settings_manager.h"
#include "spaceship/spaceship_types.h"
#include "track/track_types.h"

#include <charconv>
#include <fstream>
#include <nlohmann/json.hpp>

namespace sky::app {

void register_all_types() {
    static bool done = false;
    if (done) return;
    done = true;
    register_core_types();
    register_ui_types();
    register_render_types();
    register_sound_types();
    adnet::register_adnet_types();
    telemetry::register_telemetry_types();
    ads::register_ads_types();
    register_anim_types();
    register_cinematic_types();
    register_physics_types();
    register_vehicle_types();
    track::register_track_types();
    audio::register_audio_types();
    level::register_level_types();
    frontend::register_frontend_types();
    spaceship::register_spaceship_types();
    records::register_records_types();
    register_test_drive_types();
    register_flight_test_types();
    register_save_notice_types();
    settings::register_settings_types();
    type_of<Autopilot>();
}

Game::Game(Options options) : options_(std::move(options)) {
}

Game::~Game() = default;

namespace {
// Saved progress in the data folder. A folder that another running game holds is refused: the two
// would overwrite each other's coins. Any other trouble leaves the game playing on what it could
// read, in memory, and the save notice tells the player.
Status setup_store(const Options& o) {
    // A new boot in the same process (tests) lets go of the previous run's folder first.
    prefs::install(nullptr);
    std::filesystem::path dir;
    if (o.data_dir) {
        dir = *o.data_dir;
    } else {
        auto d = prefs::default_data_dir();
        if (!d) {
            log::warn("{}; saved progress is kept in memory for this run only", d.error().message);
            prefs::install(prefs::Store::in_memory());
            return {};
        }
        dir = d.value();
    }
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    auto lock = prefs::FolderLock::take(dir);
    if (!lock) return lock.error();
    auto store = prefs::Store::open(dir, std::move(lock).value());
    if (!store) {
        log::warn("{}; saved progress is kept in memory for this run only", store.error().message);
        prefs::install(prefs::Store::in_memory());
        return {};
    }
    prefs::install(std::move(store).value());
    return {};
}

// Ads and analytics: the simulated networks on the chosen profile, the analytics client writing
// into the data folder, the settings file's ids, and the object that runs them inside the frame.
Status setup_ads_and_analytics(const Options& o, Engine& engine) {
    ads::Settings ad_settings;
    telemetry::Settings analytics_settings;
    if (o.settings_file) {
        std::ifstream in(*o.settings_file);
        if (!in) return Error{"cannot read the settings file " + o.settings_file->string()};
        const nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
        if (j.is_discarded() || !j.is_object())
            return Error{"the settings file " + o.settings_file->string() +
                         " is not a JSON object"};
        if (j.contains("ads")) {
            auto r = ads::parse_settings(j["ads"]);
            if (!r) return r.error();
            ad_settings = std::move(r).value();
        }
        if (j.contains("analytics")) {
            auto r = telemetry::parse_settings(j["analytics"]);
            if (!r) return r.error();
            analytics_settings = r.value();
        }
    }
    auto profile = adnet::profile_named(o.ads_profile);
    if (!profile || profile->manual)
        return Error{"unknown ads profile '" + o.ads_profile + "' (always, never, flaky or slow)"};
    adnet::primary::Network::Config pc;
    pc.profile = *profile;
    pc.seed = o.seed;
    if (ad_settings.primary_app_id) pc.app_id = *ad_settings.primary_app_id;
    adnet::secondary::Network::Config sc;
    sc.profile = *profile;
    sc.seed = o.seed ^ 0x5eed5eed5eed5eedull;
    // The creatives are placed on the window (the UI's screen; the window keeps them told).
    const Vec2 window = ui::screen_size();
    pc.screen = sc.screen = {static_cast<int>(window.x), static_cast<int>(window.y)};
    auto primary = std::make_unique<adnet::primary::Network>(pc);
    auto secondary = std::make_unique<adnet::secondary::Network>(sc);
    auto online = [] { return device::current().internet_reachable(); };
    primary->set_online(online);
    secondary->set_online(online);
    // A player at the window closes full-screen ads with their close button. Headless runs have
    // no player, and driven runs keep to the profile so that a script gets the same answers in
    // the same frames with or without the window (the driver closes an ad with `ads` "close").
    const bool player_closes = !o.headless && !o.drive && render::current().draws();
    primary->set_player_closes(player_closes);
    secondary->set_player_closes(player_closes);
    adnet::install(std::move(primary), std::move(secondary));
    ads::settings() = std::move(ad_settings);
    std::filesystem::path log_file;
    if (!prefs::current().file().empty())
        log_file = prefs::current().file().parent_path() / "analytics.jsonl";
    telemetry::install(std::make_unique<telemetry::Client>(analytics_settings, log_file));
    GameObject& services = engine.create_object("Services");
    engine.dont_destroy_on_load(services);
    services.add_component<adnet::AdNetworkRunner>();
    services.add_component<telemetry::AnalyticsClientRunner>();
    SaveNotice::create(engine);
    return {};
}
} // namespace

void apply_log_level(const Options& o) {
    if (o.log_level == "debug")
        log::set_min_level(log::Level::debug);
    else if (o.log_level == "warn")
        log::set_min_level(log::Level::warn);
    else if (o.log_level == "error")
        log::set_min_level(log::Level::error);
}

Status Game::boot() {
    apply_log_level(options_);

    if (Status saved = setup_store(options_); !saved.ok()) return saved;
    // The texts' language, from the data folder's lang/ when it is not built in; a language
    // that cannot be read leaves the game in English, with one line in the log.
    if (Status lang =
            strings::set_language(options_.language, prefs::current().file().parent_path());
        !lang.ok())
        log::warn("{}", lang.error().message);
    device::Settings ds;
    ds.memory_mb = options_.device_memory_mb;
    ds.offline = options_.offline;
    // Headless runs (tests, bots) never start a browser; they only record what they would open.
    std::unique_ptr<device::Launcher> launcher;
    if (options_.headless)
        launcher = std::make_unique<device::RecordingLauncher>();
    else
        launcher = std::make_unique<device::SpawnLauncher>();
    device::install(std::make_unique<device::Device>(std::move(launcher), ds));
    device::current().set_quit_hook([this] { engine_.quit(); });

    register_all_types();
    // A new run (a second boot in this process too) goes through its splash once.
    frontend::Splash::set_load_called(false);
    // One physics world for the whole run: gravity and the rest outlive scenes.
    install_physics(engine_, std::make_unique<PhysicsWorld>());
    attach_platform(engine_, options_.headless);
    if (Status ads = setup_ads_and_analytics(options_, engine_); !ads.ok()) return ads;
    // The player's display and control settings, applied from here on in every scene.
    settings::SettingsManager::create(engine_);

    // Headless runs are the same frames every time, background loads included.
    engine_.set_background_loads_wait(options_.headless);
    const auto scenes = options_.content_dir / "scenes";
    engine_.set_scene_list({{"Splash", scenes / "Splash.json"},
                            {"MainMenu", scenes / "MainMenu.json"},
                            {"Mode1", scenes / "Mode1.json"}},
                           {{"Test Scene 1", scenes / "Test Scene 1.json"},
                            {"Flight Test", scenes / "Flight Test.json"}});

    // The autopilot plays the levels: without --scene it starts on the gameplay scene, at the
    // saved level.
    if (options_.autopilot) Autopilot::install(engine_);
    Status s;
    if (!options_.scene && options_.autopilot) {
        s = engine_.load_scene(2);
    } else if (!options_.scene) {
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
    if (what == "Test Scene 1" || what == "Flight Test") return engine_.load_scene(what);
    std::error_code fec;
    if (std::filesystem::is_regular_file(what, fec)) return engine_.load_scene_file(what);
    return Error{"no scene named '" + what + "' in the scene list, and no such file"};
}

void Game::frame() {
    engine_.frame(options_.frame_time);
}

} // namespace sky::app
