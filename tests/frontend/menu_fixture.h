#pragma once
// A menu visit in a few lines: the menu scene of menu_scene.h loaded on saved progress in
// memory, with a sound backend that records the clicks, the pointer input running each frame,
// and, when a test asks for it, the ad service on networks that answer only when the test says
// so (the level's fixture brings the ad helpers).

#include "audio/sound_scene.h"
#include "frontend/garage_camera.h"
#include "frontend/main_menu_manager.h"
#include "frontend/menu_scene.h"
#include "level/level_fixture.h"
#include "platform/input/input.h"
#include "platform/ui/slider.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace sky::test {

class MenuFixture : public LevelFixture {
protected:
    using MainMenuManager = frontend::MainMenuManager;

    MenuFixture() {
        auto recording = std::make_unique<RecordingAudio>(&engine.clock().game_time);
        audio = recording.get();
        sound::install(std::move(recording));
        input().reset();
        engine.add_system(&inputs);
        // The gameplay scene the level launch loads: a stand-in with one object.
        // ctest runs the cases in parallel processes: each has a folder of its own.
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::replace(name.begin(), name.end(), '/', '_'); // parameterised cases
        dir = std::filesystem::temp_directory_path() /
              ("skyway_menu_" + std::to_string(getpid()) + "_" + name);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "mode1.json") << R"({"scene":"Mode1","objects":[{"name":"Level"}]})";
        std::ofstream(dir / "menu.json") << menu_scene().dump();
        engine.set_scene_list({{"Splash", dir / "menu.json"},
                               {"MainMenu", dir / "menu.json"},
                               {"Mode1", dir / "mode1.json"}});
    }
    ~MenuFixture() override {
        engine.remove_system(&inputs);
        input().reset();
        sound::install(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }

    /// One visit of the menu: the scene loads and the controller's start-up has run.
    MainMenuManager& visit() {
        load_json(menu_scene().dump(), "menu.json");
        MainMenuManager* m = MainMenuManager::instance.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }
    MainMenuManager& menu() { return *MainMenuManager::instance; }

    /// The object's own flag: what the controller shows and hides.
    bool shown(const std::string& path) { return obj(path).active_self(); }
    float bar(const std::string& name) {
        return obj("UI/" + name).get_component<Slider>()->value();
    }
    size_t clicks() const { return audio->times("Click").size(); }
    bool rect_banner_up() const {
        return ads::AdsManager::Instance && ads::AdsManager::Instance->_isBannerShowing;
    }

    static std::string entry(const std::string& list, int k) {
        return "UI/" + list + "/Entries/Level" + std::to_string(k);
    }
    /// The look of entry k of `list`: "cleared", "current" (also the authored look of a first
    /// entry, and what an ad unlock gives a locked one), "locked" (as authored), or the raw
    /// state (interactable, then children 0..8) when it is none of those.
    std::string look(const std::string& list, int k) {
        GameObject& e = obj(entry(list, k));
        std::string state = e.get_component<Button>()->interactable ? "I" : "-";
        for (int c = 0; c < 9; ++c)
            state += e.child(static_cast<size_t>(c))->active_self() ? '1' : '0';
        if (state[4] != '1' || state[8] != '1') return state + " (child 3 or 7 changed)";
        if (state == "I001101010") return "cleared";
        if (state == "I100100110") return "current";
        if (state == "-010110011") return "locked";
        return state;
    }

    /// Closes the interstitial on screen and lets every unit load again, so the next request
    /// finds one to show.
    void settle_interstitials() {
        close_interstitial();
        while (waiting(Op::load_interstitial))
            deliver_newest(Op::load_interstitial, Answer::filled());
    }

    static prefs::Store& prefs() { return prefs::current(); }
    static void unlock(const std::vector<int>& levels) {
        for (int l : levels)
            prefs().set_int(progress::keys::level_status(l), 1);
    }

    RecordingAudio* audio = nullptr;
    InputSystem inputs{engine};
    std::filesystem::path dir;
};

} // namespace sky::test
