// The player's settings in the booted game: what survives a restart, a damaged saved value, F11
// in every scene, graphics quality chosen over the splash's, and the controls page of the shipped
// menu rebinding a key.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "platform/core/log_capture.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/render/render_settings.h"
#include "settings/window_control.h"

#include <gmock/gmock.h>
#include <sstream>
#include <vector>

namespace sky::test {
namespace {

const std::string fixture = std::string(SKYWAY_TEST_FIXTURES) + "/driver/waits.json";
// The object that carries SettingsManager; field() and call() address it by this path.
const std::string manager = "Persistent/Settings";

// A window that records what the settings ask of it.
struct FakeWindow final : settings::WindowControl {
    // The test owns these lists and the window only refers to them, because the window itself is
    // handed over to install_window_control().
    struct Calls {
        std::vector<bool> fullscreen;
        std::vector<std::pair<int, int>> sizes;
        std::vector<bool> vsync;
    };
    explicit FakeWindow(Calls& c) : calls(c) {}
    // Records every request, even one that changes nothing, so a test that compares the whole list
    // also catches needless calls.
    void set_fullscreen(bool on) override {
        calls.fullscreen.push_back(on);
        full = on;
    }
    // Answers with the last state asked for, like a window that obeys at once.
    bool fullscreen() const override { return full; }
    void set_size(int w, int h) override { calls.sizes.emplace_back(w, h); }
    void set_vsync(bool on) override { calls.vsync.push_back(on); }
    Calls& calls;
    bool full = false;
};

// Boots the game headless and works it through JSON driver commands, so a test sees the settings
// as a script would. The data folder outlives restart(), which is how the tests tell saved values
// from values merely held in memory.
class Settings : public DriverFixture {
protected:
    /// The headless driver on `scene`, with the generated scenes at hand.
    void boot_on(const std::string& scene = fixture) {
        const char* argv[] = {"skyway", "--headless", "--drive", "--scene", scene.c_str()};
        boot(app::parse_options(5, argv).options);
    }
    // Closes the driver, the game and the preferences store, then boots anew. The data folder is
    // left alone, so the new game starts from what the old one saved.
    void restart(const std::string& scene = fixture) {
        driver.reset();
        game.reset();
        prefs::install(nullptr);
        boot_on(scene);
    }
    // Returns the value as JSON, so a caller can compare it directly with a bool or a number.
    Json field(const std::string& name) {
        return ok(Json{
            {"cmd", "field"}, {"path", manager}, {"component", "SettingsManager"}, {"field", name}}
                      .dump())["value"];
    }
    // A null `arg` leaves the key out of the command altogether, for operations without an
    // argument. An operation that throws says so in `threw` of its answer, so that is checked here
    // for every caller.
    void call(const std::string& op, Json arg = nullptr) {
        Json c{{"cmd", "call"}, {"path", manager}, {"component", "SettingsManager"}, {"op", op}};
        if (!arg.is_null()) c["arg"] = arg;
        EXPECT_FALSE(ok(c.dump())["threw"].get<bool>()) << op;
    }
    // Writes the stored preference past SettingsManager, with a type of the caller's choice. That
    // is how a test plants values the settings would not save themselves.
    void set_pref(const std::string& key, const std::string& type, Json v) {
        ok(Json{{"cmd", "pref"}, {"key", key}, {"type", type}, {"set", v}}.dump());
    }
    // The key stays down until it is sent again with `down` false, and a step is needed in between
    // for the game to see the change.
    void key(const std::string& name, bool down) {
        ok(Json{{"cmd", "key"}, {"key", name}, {"down", down}}.dump());
    }
    void step(int frames = 1) { ok(Json{{"cmd", "step"}, {"frames", frames}}.dump()); }
    // The window control and the bindings are global and outlive the game. Without this the next
    // test in the process would start with this one's keys and window.
    void TearDown() override {
        DriverFixture::TearDown();
        settings::install_window_control(nullptr);
        bindings().reset();
    }
};

// The defaults are checked first and the changes then move away from them, so a setting lost in
// the restart would show up as its default.
TEST_F(Settings, EverySettingSurvivesARestartOnTheSameDataFolder) {
    boot_on();
    EXPECT_EQ(field("fullscreen"), false);
    EXPECT_EQ(field("windowSize"), 1);
    EXPECT_EQ(field("vsync"), true);
    EXPECT_EQ(field("quality"), 0);
    EXPECT_EQ(field("ghosts"), true);
    EXPECT_TRUE(bindings().is_default());

    call("ToggleFullscreen");
    call("SetWindowSize", 3);
    call("ToggleVsync");
    call("ToggleFpsCounter");
    call("SetQuality", 3);
    call("ToggleGhosts");
    // The argument reads action, slot, key. S is the default of Brake's slot 0, so Gas takes S and
    // Brake gets the W that Gas gives up.
    call("Rebind", "Gas 0 S");
    // Set through the driver as a field: applied and saved at the next frame.
    ok(R"({"cmd":"set","path":"Persistent/Settings","component":"SettingsManager",)"
       R"("field":"windowSize","value":2})");
    step();

    restart();
    EXPECT_EQ(field("fullscreen"), true);
    // 2 and not 3: the field was written after SetWindowSize, and the later value is the one kept.
    EXPECT_EQ(field("windowSize"), 2);
    EXPECT_EQ(field("vsync"), false);
    EXPECT_EQ(field("fpsCounter"), true);
    EXPECT_EQ(field("quality"), 3);
    EXPECT_EQ(field("ghosts"), false);
    // The preference is read by its key as well, because levels decide by this same key whether a
    // ghost drives.
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"GhostsEnabled"})")["value"], 0);
    EXPECT_EQ(bindings().key(Action::Gas, 0), Key::S);
    EXPECT_EQ(bindings().key(Action::Brake, 0), Key::W) << "the swapped key was saved too";
    EXPECT_TRUE(ok(R"({"cmd":"object","path":"Persistent/Settings/FpsCanvas"})")["active"]);

    // A reset has to be saved like any other change, or the swapped keys would be back after the
    // restart.
    call("ResetControls");
    restart();
    EXPECT_TRUE(bindings().is_default());
}

// Each case plants one bad value in a fresh data folder and restarts. The setting must come up at
// its default, and the log must hold one line that names the key.
TEST_F(Settings, ADamagedValueFallsBackToItsDefaultWithOneLogLine) {
    struct Case {
        const char* key;
        const char* type;
        Json value;
        const char* field; ///< the SettingsManager field, or null for a binding
        // Left null for a binding, where the whole set is compared with the defaults instead.
        Json fallback;
    };
    // The values are out of range, of the wrong type, or of the wrong kind for their slot: a
    // gamepad button in keyboard slot 0, a keyboard key in gamepad slot 2. A wrong type counts as
    // damage even when the number would make sense: GhostsEnabled saved as the float 0.0 must not
    // turn ghosts off, so the expected value is true.
    const Case cases[] = {
        {"DisplayWindowSize", "int", 9, "windowSize", 1},
        {"DisplayWindowSize", "float", 2.5, "windowSize", 1},
        {"DisplayQuality", "int", -1, "quality", 0},
        {"DisplayVsync", "int", 7, "vsync", true},
        {"DisplayFullscreen", "float", 1.0, "fullscreen", false},
        {"GhostsEnabled", "float", 0.0, "ghosts", true},
        {"BindGas0", "int", 9999, nullptr, nullptr},
        {"BindGas0", "int", static_cast<int>(Key::JoystickButton2), nullptr, nullptr},
        {"BindShipBrake2", "int", static_cast<int>(Key::Q), nullptr, nullptr},
        {"BindBoost0", "float", 24.0, nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
        boot_on();
        set_pref(c.key, c.type, c.value);
        // Starts after the first boot, so only lines logged by the restart are counted.
        LogCapture log;
        restart();
        // Stops the test here on a wrong count, because the next check reads the first line and
        // there may be none.
        ASSERT_EQ(log.lines.size(), 1u) << (log.lines.empty() ? "" : log.lines.front());
        EXPECT_NE(log.lines.front().find(c.key), std::string::npos) << log.lines.front();
        if (c.field)
            EXPECT_EQ(field(c.field), c.fallback);
        else
            EXPECT_TRUE(bindings().is_default());
        // Deletes the folder so that the next case does not find this bad value. The game and the
        // store are closed first, so neither is left open on a folder that is gone.
        driver.reset();
        game.reset();
        prefs::install(nullptr);
        std::filesystem::remove_all(dir);
    }
}

// Both keys are valid on their own; only together do they clash. Gas comes first and keeps Q.
TEST_F(Settings, TwoSavedSlotsOnOneKeyLeaveTheSecondEmpty) {
    boot_on();
    set_pref("BindGas0", "int", static_cast<int>(Key::Q));
    set_pref("BindBrake0", "int", static_cast<int>(Key::Q));
    LogCapture log;
    restart();
    EXPECT_EQ(bindings().key(Action::Gas, 0), Key::Q);
    // The losing slot is left empty; it does not go back to its default S.
    EXPECT_EQ(bindings().key(Action::Brake, 0), Key::None);
    EXPECT_EQ(bindings().key(Action::Brake, 1), Key::DownArrow) << "the rest keep their keys";
    EXPECT_EQ(log.lines.size(), 1u);
}

TEST_F(Settings, F11TogglesFullscreenInEveryScene) {
    FakeWindow::Calls calls;
    // Installed before the boot, so that the requests made while booting are recorded too.
    settings::install_window_control(std::make_unique<FakeWindow>(calls));
    boot_on();
    ASSERT_EQ(calls.fullscreen, std::vector<bool>{false}) << "the saved state is applied at boot";
    ASSERT_EQ(calls.sizes.size(), 1u);
    // The default window size, number 1, is 1280 by 720.
    EXPECT_EQ(calls.sizes.front(), std::make_pair(1280, 720));

    // The empty name stays in the scene booted on; the other two are loaded over it. Three toggles
    // are an odd number, so the run ends in full screen and the restart below has a value other
    // than the default to bring back.
    for (const char* scene : {"", "MainMenu", "Test Scene 1"}) {
        SCOPED_TRACE(scene);
        if (*scene) ok(Json{{"cmd", "load"}, {"scene", scene}}.dump());
        const bool before = field("fullscreen").get<bool>();
        key("F11", true);
        step();
        key("F11", false);
        // Further frames after the release would reveal a second toggle from the same press.
        step(3); // held or let go, one press toggles once
        EXPECT_EQ(field("fullscreen"), !before);
        EXPECT_EQ(field("windowFullscreen"), !before);
        EXPECT_EQ(calls.fullscreen.back(), !before);
    }
    // The first entry comes from the boot and the other three from one press in each scene. An
    // extra request would make the list longer.
    EXPECT_EQ(calls.fullscreen, (std::vector<bool>{false, true, false, true}));
    restart();
    EXPECT_EQ(field("fullscreen"), true) << "the last toggle was saved";
    EXPECT_EQ(calls.fullscreen.back(), true) << "and is applied at boot";
}

TEST_F(Settings, AChosenQualityStandsOverTheSplashsAndAutomaticBringsItBack) {
    // A small device: the splash lowers textures to an eighth and lights to per-vertex.
    const char* argv[] = {"skyway", "--headless", "--drive", "--device-memory-mb", "1000"};
    // No scene is named, so the game starts at its splash, which is what picks the quality for the
    // device.
    boot(app::parse_options(5, argv).options);
    step(2);
    // The quality settings are global, so this reference stays good while the game is closed and
    // booted again.
    QualitySettings& q = quality_settings();
    ASSERT_EQ(q.texture_mip_limit(), 3);
    ASSERT_EQ(q.pixel_light_count(), 0);

    call("SetQuality", 3); // "High"
    // The setting's number is not the index of the level: 3 selects level 2, while 1 selects level
    // 1 further down.
    EXPECT_EQ(q.level(), 2);
    EXPECT_EQ(q.texture_mip_limit(), q.levels()[2].texture_mip_limit);

    // Through a restart the splash chooses again, and the setting overrules it before a frame is
    // drawn.
    driver.reset();
    game.reset();
    prefs::install(nullptr);
    // restart() would boot the fixture scene without the small memory size, so its steps are
    // written out here with the same arguments as before.
    boot(app::parse_options(5, argv).options);
    step(1);
    EXPECT_EQ(q.level(), 2);
    EXPECT_EQ(q.pixel_light_count(), q.levels()[2].pixel_light_count);

    call("SetQuality", 1); // "Low", over "High"
    EXPECT_EQ(q.level(), 1);
    EXPECT_EQ(q.texture_mip_limit(), q.levels()[1].texture_mip_limit);

    call("SetQuality", 0); // "Automatic"
    EXPECT_EQ(q.level(), 0);
    // The splash's own choice has to come back, 3 for textures and 0 for lights, although two
    // chosen levels have overwritten it since and the splash was not shown again.
    EXPECT_EQ(q.texture_mip_limit(), 3);
    EXPECT_EQ(q.pixel_light_count(), 0);
}

#ifdef SKYWAY_BINARY
// The game's own window (SDL's offscreen video: a real GL window shown nowhere), driven by
// script: F11 takes it to full screen and back, and a window size applies at once and again at
// the next launch.
TEST(SettingsWindow, F11AndTheWindowSizeReachTheRealWindowAndTheSizeOutlivesTheRun) {
    const auto data = std::filesystem::temp_directory_path() /
                      ("skyway_settings_window_" + std::to_string(getpid()));
    std::filesystem::remove_all(data);
    // Both variables are inherited by the two game processes started below.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const std::string args =
        "--drive --scene \"Test Scene 1\" --log-level error --data-dir " + data.string();
    const std::string full = R"({"cmd":"field","path":"Persistent/Settings",)"
                             R"("component":"SettingsManager","field":"windowFullscreen"})";
    // The answer to a screenshot gives its width and height, which is how the test measures the
    // real window.
    const std::string shot =
        R"({"cmd":"screenshot","file":")" + (data / "shot.png").string() + "\"}";
    // The driver reads one command per line, so each one needs its line end.
    auto lines = [](std::initializer_list<std::string> l) {
        std::string out;
        for (const std::string& s : l)
            out += s + "\n";
        return out;
    };
    // F11 is let go and pressed again with no frame in between, and this must still count as a
    // second press. The size is chosen last, after full screen is off.
    const ExeRun first = run_exe(
        args,
        lines({R"({"cmd":"step","frames":1})", R"({"cmd":"key","key":"F11"})",
               R"({"cmd":"step","frames":2})", full, R"({"cmd":"key","key":"F11","down":false})",
               R"({"cmd":"key","key":"F11"})", R"({"cmd":"step","frames":2})", full,
               R"({"cmd":"call","path":"Persistent/Settings","component":"SettingsManager",)"
               R"("op":"SetWindowSize","arg":0})",
               R"({"cmd":"step","frames":2})", shot, R"({"cmd":"quit"})"}),
        Stderr::drop);
    // Sends no size at all. It shares only the data folder with the first run, so the size it
    // opens with must have been saved there.
    const ExeRun second = run_exe(
        args, lines({R"({"cmd":"step","frames":2})", shot, R"({"cmd":"quit"})"}), Stderr::drop);
    // Cleaned up before the first ASSERT, which leaves the test at once on failure and would skip
    // this.
    unsetenv("SDL_VIDEODRIVER");
    unsetenv("SDL_AUDIODRIVER");
    std::filesystem::remove_all(data);
    ASSERT_EQ(first.code, 0) << first.out;
    std::vector<nlohmann::json> answers;
    std::istringstream in(first.out);
    for (std::string line; std::getline(in, line);)
        answers.push_back(nlohmann::json::parse(line));
    // One answer for each command, in order: 3 and 7 are the two reads of windowFullscreen, 10 is
    // the screenshot and 11 the quit. A command added above shifts these indexes.
    ASSERT_EQ(answers.size(), 12u) << first.out;
    EXPECT_EQ(answers[3]["value"], true) << "F11 filled the screen";
    EXPECT_EQ(answers[7]["value"], false) << "and F11 again gave the window back";
    // Window size 0 is 960 by 540.
    EXPECT_EQ(answers[10]["width"], 960);
    EXPECT_EQ(answers[10]["height"], 540);
    ASSERT_EQ(second.code, 0) << second.out;
    // Compares text, so it relies on the answer being written without spaces and with its keys in
    // alphabetical order, where `ok` falls between the height and the width.
    EXPECT_THAT(second.out, ::testing::HasSubstr(R"("height":540,"ok":true,"width":960)"))
        << "the next launch opens at the saved size";
}
#endif

// The shipped menu's settings panel, pressed through the pointer path.
class SettingsPages : public Settings {
protected:
    // Starts at the splash with ads off and enough memory, waits for the menu and opens its
    // settings panel.
    void reach_menu() {
        const char* argv[] = {"skyway", "--headless",         "--drive", "--ads",
                              "never",  "--device-memory-mb", "4096"};
        boot(app::parse_options(7, argv).options);
        // Scene 1 is the menu. The limit is 60 steps of half a second, 30 seconds of game time, so
        // a menu that never comes fails the test rather than hanging it.
        for (int i = 0; i < 60 && scene() != 1; ++i) {
            ok(R"({"cmd":"step","seconds":0.5})");
            // Game time runs ahead of real time here, so the loop waits for loads in the
            // background before it steps on.
            game->engine().wait_for_background_loads();
        }
        ASSERT_EQ(scene(), 1);
        ok(R"({"cmd":"step","seconds":2})"); // the loading cover lifts
        click("Canvas/MainPanel/Settings");
    }
    int scene() { return ok(R"({"cmd":"scene"})")["index"].get<int>(); }
    void click(const std::string& path) { ok(Json{{"cmd", "click"}, {"path", path}}.dump()); }
    std::string text(const std::string& path) {
        return ok(Json{{"cmd", "text"}, {"path", path}}.dump())["text"].get<std::string>();
    }
    // Asks for the state in the hierarchy, so an object under a hidden parent counts as hidden
    // even if its own flag is on.
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"].get<bool>();
    }
    const std::string tabs = "Canvas/SettingsPanel/Tabs/";
    const std::string display = "Canvas/SettingsDisplay/";
    const std::string controls = "Canvas/SettingsControls/";
};

TEST_F(SettingsPages, TheTabsShowOnePageAtATimeAndTheSoundCardStaysFirst) {
    reach_menu();
    const std::string card = "Canvas/SettingsPanel/Card";
    EXPECT_TRUE(shown(card));
    EXPECT_FALSE(shown("Canvas/SettingsDisplay"));
    click(tabs + "Display");
    EXPECT_FALSE(shown(card));
    EXPECT_TRUE(shown("Canvas/SettingsDisplay"));
    EXPECT_EQ(text(display + "Quality/Value"), "Automatic");
    EXPECT_EQ(text(display + "WindowSize/Value"), "1280 x 720");
    // A click on a value moves to the next choice, here from size 1 to size 2.
    click(display + "WindowSize/Value");
    EXPECT_EQ(text(display + "WindowSize/Value"), "1600 x 900");
    EXPECT_EQ(field("windowSize"), 2);
    click(display + "Ghosts/Value");
    EXPECT_EQ(text(display + "Ghosts/Value"), "Off");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"GhostsEnabled"})")["value"], 0);

    click(tabs + "Controls");
    EXPECT_TRUE(shown("Canvas/SettingsControls"));
    EXPECT_FALSE(shown("Canvas/SettingsDisplay"));
    // Back out and in again: the panel opens on its sound card.
    click("Canvas/SettingsPanel/TopBar/Back");
    // The panel was left on its Controls page, so this would show that page if the choice of tab
    // were remembered.
    click("Canvas/MainPanel/Settings");
    EXPECT_TRUE(shown(card));
    EXPECT_FALSE(shown("Canvas/SettingsControls"));
}

TEST_F(SettingsPages, ASlotTakesTheNextKeyAndATakenKeySwapsThenResetRestores) {
    reach_menu();
    click(tabs + "Controls");
    EXPECT_EQ(text(controls + "Gas/Key1"), "W");
    EXPECT_EQ(text(controls + "Brake/Key1"), "S");
    EXPECT_EQ(text(controls + "ShipBrake/Pad"), "Pad B");

    // The slot now listens: the next key pressed becomes its binding instead of driving anything.
    click(controls + "Gas/Key1");
    EXPECT_EQ(text(controls + "Gas/Key1"), "Press a key");
    key("S", true);
    step();
    key("S", false);
    step();
    EXPECT_EQ(text(controls + "Gas/Key1"), "S");
    EXPECT_EQ(text(controls + "Brake/Key1"), "W") << "the key Brake had moved, and W went to it";
    EXPECT_NE(text(controls + "Hint").find("Brake"), std::string::npos);
    EXPECT_EQ(bindings().key(Action::Gas, 0), Key::S);

    // The pad column waits for a gamepad button: keys pass it by.
    click(controls + "Gas/Pad");
    // Q is still held when the gamepad button arrives, and must neither fill the slot nor end the
    // wait.
    key("Q", true);
    step();
    EXPECT_EQ(text(controls + "Gas/Pad"), "Press a button");
    key("JoystickButton0", true);
    step();
    EXPECT_EQ(text(controls + "Gas/Pad"), "Pad A");
    EXPECT_EQ(bindings().key(Action::Gas, pad_slot), joystick_button(0));

    click(controls + "Reset");
    EXPECT_EQ(text(controls + "Gas/Key1"), "W");
    // A dash marks an empty slot: Gas has no gamepad button by default.
    EXPECT_EQ(text(controls + "Gas/Pad"), "-");
    EXPECT_TRUE(bindings().is_default());
    // Boots the fixture scene and not the menu, so the bindings are checked without the settings
    // panel.
    restart();
    EXPECT_TRUE(bindings().is_default()) << "the reset was saved";
}

} // namespace
} // namespace sky::test
