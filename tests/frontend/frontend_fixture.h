#pragma once
// Front-end scenes in a few lines: the ad service's fixture (networks that answer only when the
// test says so, a device of chosen memory), saved progress in memory, and a scene list of small
// scene files in a scratch folder, so that loads by index and by name go where the game's do.

#include "ads/ads_fixture.h"
#include "app/game.h"
#include "builder/scene_builder.h"
#include "frontend/splash.h"
#include "platform/prefs/store.h"
#include "platform/render/render_settings.h"
#include "platform/ui/button.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace sky::test {

using content::ObjectBuilder;
using content::SceneBuilder;

class FrontendFixture : public AdsFixture {
protected:
    FrontendFixture() {
        app::register_all_types();
        prefs::install(prefs::Store::in_memory());
        frontend::Splash::set_load_called(false);
        quality_settings().set_level(0);
        ui::clear_selection();
        std::filesystem::create_directories(dir);
        // Each scene of the list holds one object named after it, with a recorder that says
        // when it wakes.
        auto write = [this](const std::string& name, const std::string& file) {
            std::ofstream(dir / file)
                << SceneBuilder(name).object(ObjectBuilder(name).component("Recorder")).text();
            return dir / file;
        };
        engine.set_scene_list({{"Splash", write("Splash", "Splash.json")},
                               {"MainMenu", write("MainMenu", "MainMenu.json")},
                               {"Mode1", write("Mode1", "Mode1.json")}},
                              {{"Test Scene 1", write("Test Scene 1", "Test Scene 1.json")}});
    }
    ~FrontendFixture() override {
        std::filesystem::remove_all(dir);
        ui::clear_selection();
    }

    static prefs::Store& store() { return prefs::current(); }
    void load(const SceneBuilder& scene) { load_json(scene.text(), scene.name() + ".json"); }
    /// Lets a background load that was asked for finish, and runs the frame that swaps it in.
    void finish_background_load() {
        engine.wait_for_background_loads();
        step();
    }
    std::string scene_name() const { return engine.active_scene().name(); }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("skyway_frontend_" + std::to_string(::getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name());
};

} // namespace sky::test
