// The game in the pseudo-language: every screen of the menu, a level of the test track, a level
// of the gameplay scene played through by the autopilot, and the flight test show no label whose
// text is not from the strings table.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "app/untranslated.h"
#include "platform/core/log.h"
#include "platform/input/keys.h"
#include "platform/ui/strings.h"
#include "settings/settings_menu.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace sky::test {
namespace {

// What shows as it is: the names of keys and buttons on the controls page, and the pause
// button's sign.
std::set<std::string> key_names() {
    std::set<std::string> names{"II"};
    for (int k = 0; k < key_count; ++k)
        names.insert(settings::key_label(static_cast<Key>(k)));
    return names;
}

TEST(Untranslated, KeyNamesExcuseOnlyWholeWords) {
    const std::set<std::string> keys{"K", "A", "Left", "Left Shift", "F11"};
    const std::pair<const char*, bool> cases[] = {
        {"Left Shift", true},
        {"Left + K", true},
        {"F11 / 3", true},
        {"0:42", true},
        {"KORVA CARS 1/2", false},
        {"AKA", false}, // made of key letters only, yet a word
        {"AD", false},
        {"Leftover", false},
        {"[ĻÎṼÉŠ 3 ~~]", false}, // bracketed texts are let through before this
    };
    for (auto [text, plain_ok] : cases)
        EXPECT_EQ(untranslatable(text, keys), plain_ok) << text;
}

class PseudoLanguage : public DriverFixture {
protected:
    void TearDown() override {
        DriverFixture::TearDown();
        strings::use_english();
    }
    /// `skyway --headless --drive --language pseudo` and `extra`.
    void boot_in_pseudo(std::vector<const char*> extra) {
        std::vector<const char*> argv = {"skyway", "--headless", "--drive", "--language", "pseudo"};
        argv.insert(argv.end(), extra.begin(), extra.end());
        app::ParsedOptions parsed = app::parse_options(static_cast<int>(argv.size()), argv.data());
        ASSERT_FALSE(parsed.exit_code);
        boot(parsed.options);
    }
    void wait(double seconds) { ok(Json{{"cmd", "step"}, {"seconds", seconds}}.dump()); }
    void click(const std::string& path) { ok(Json{{"cmd", "click"}, {"path", path}}.dump()); }
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"].get<bool>();
    }
    /// Fails with every label on screen that is not from the table, naming `where`.
    void expect_all_translated(const std::string& where) {
        SCOPED_TRACE(where);
        EXPECT_GT(visible_texts(game->engine()), 0u);
        const std::vector<std::string> plain = untranslated_texts(game->engine(), key_names());
        EXPECT_TRUE(plain.empty()) << ::testing::PrintToString(plain);
    }
};

TEST_F(PseudoLanguage, EveryScreenOfTheMenuShowsOnlyTextsFromTheTable) {
    boot_in_pseudo({"--ads", "never", "--device-memory-mb", "4096"});
    // Every mode open, so that the lists and their entries all show.
    for (const char* key : {"Level10status", "Level20status", "Level30status"})
        ok(Json{{"cmd", "pref"}, {"key", key}, {"type", "int"}, {"set", 1}}.dump());
    expect_all_translated("splash");
    for (int i = 0; i < 60 && ok(R"({"cmd":"scene"})")["index"] != 1; ++i) {
        wait(0.5);
        game->engine().wait_for_background_loads();
    }
    ASSERT_EQ(ok(R"({"cmd":"scene"})")["index"], 1);
    wait(2);
    const std::string c = "Canvas/";
    expect_all_translated("main panel");

    click(c + "MainPanel/Exit");
    ASSERT_TRUE(shown(c + "ExitPanel"));
    expect_all_translated("exit dialogue");
    click(c + "ExitPanel/Card/No");

    click(c + "MainPanel/Settings");
    ASSERT_TRUE(shown(c + "SettingsPanel"));
    expect_all_translated("settings, sound");
    for (const char* page : {"Display", "Controls"}) {
        click(c + "SettingsPanel/Tabs/" + page);
        wait(0.1);
        expect_all_translated(std::string("settings, ") + page);
    }
    // A slot waiting for a key, and the hint it shows.
    click(c + "SettingsControls/Gas/Key1");
    wait(0.1);
    expect_all_translated("controls, waiting for a key");
    click(c + "SettingsControls/Reset");
    wait(0.1);
    expect_all_translated("controls, reset");
    click(c + "SettingsPanel/TopBar/Back");

    click(c + "MainPanel/Play");
    wait(3.1);
    ASSERT_TRUE(shown(c + "GaragePanel"));
    expect_all_translated("garage");
    click(c + "GaragePanel/NextCar");
    wait(0.5);
    expect_all_translated("garage, a car for sale");
    click(c + "GaragePanel/BottomBar/Buy");
    wait(0.1);
    ASSERT_TRUE(shown(c + "NotEnoughCoinsPanel"));
    expect_all_translated("not enough coins");
    click(c + "NotEnoughCoinsPanel/Card/Ok");
    click(c + "GaragePanel/PreviousCar");
    wait(0.5);

    click(c + "GaragePanel/BottomBar/Play");
    ASSERT_TRUE(shown(c + "ModeSelection"));
    expect_all_translated("modes");
    const std::pair<const char*, const char*> lists[] = {
        {"CLASSIC", "ClassicModeLevels"},
        {"CHALLENGING", "ChallengingModeLevels"},
        {"SCI-FI", "SiFiModeLevels"},
    };
    for (auto [mode, panel] : lists) {
        click(c + "ModeSelection/" + mode);
        wait(3.1);
        ASSERT_TRUE(shown(c + panel)) << panel;
        expect_all_translated(panel);
        click(c + panel + "/TopBar/Back");
    }
}

TEST_F(PseudoLanguage, ALockMessageOfTheModesIsFromTheTable) {
    boot_in_pseudo({"--ads", "never", "--device-memory-mb", "4096"});
    for (int i = 0; i < 60 && ok(R"({"cmd":"scene"})")["index"] != 1; ++i) {
        wait(0.5);
        game->engine().wait_for_background_loads();
    }
    wait(2);
    click("Canvas/MainPanel/Play");
    wait(3.1);
    click("Canvas/GaragePanel/BottomBar/Play");
    click("Canvas/ModeSelection/KORVA/LockedBtnKorva");
    wait(0.1);
    ASSERT_TRUE(shown("Canvas/ModeSelection/Messages/LockedBtnKorva"));
    expect_all_translated("a mode's lock message");
}

TEST_F(PseudoLanguage, TheTestTrackShowsOnlyTextsFromTheTable) {
    boot_in_pseudo({"--scene", "Test Scene 1"});
    wait(0.5);
    expect_all_translated("start");
    ok(R"({"cmd":"button","name":"Gas","down":true})");
    bool banner = false;
    for (int i = 0; i < 600 && !banner; ++i) {
        ok(R"({"cmd":"step","frames":1})");
        banner = shown("Canvas/CheckPointBanner");
    }
    ASSERT_TRUE(banner);
    expect_all_translated("the checkpoint banner");
    ok(R"({"cmd":"button","name":"Gas","down":false})");
    ok(R"({"cmd":"key","key":"P"})");
    wait(0.2);
    ok(R"({"cmd":"key","key":"P","down":false})");
    ASSERT_TRUE(shown("Canvas/PausePanel"));
    expect_all_translated("paused");
}

TEST_F(PseudoLanguage, ALevelOfTheGameplaySceneShowsOnlyTextsFromTheTable) {
    // A fresh install plays level 0; the autopilot stops on its completion panel.
    boot_in_pseudo({"--scene", "Mode1", "--ads", "never"});
    wait(0.5);
    ASSERT_TRUE(shown("UI/ObjectivePanel"));
    expect_all_translated("objective panel");

    ok(R"({"cmd":"autopilot","on":true})");
    const Json found = ok(R"({"cmd":"find","name":"Autopilot"})");
    ASSERT_EQ(found["paths"].size(), 1u);
    ok(Json{{"cmd", "set"},
            {"path", found["paths"][0]},
            {"component", "Autopilot"},
            {"field", "lastLevel"},
            {"value", 0}}
           .dump());
    auto phase = [&] { return ok(R"({"cmd":"autopilot"})")["phase"].get<std::string>(); };
    for (int i = 0; i < 600 && phase() != "driving"; ++i)
        wait(0.1);
    ASSERT_EQ(phase(), "driving");
    wait(1); // the timer and the speed have moved on from the scene's own texts
    expect_all_translated("driving HUD");

    // Three put-backs use the respawn button up; its caption then asks for an ad.
    for (int k = 0; k < 3; ++k) {
        click("UI/HUD/RespawnBtn");
        wait(0.5);
    }
    EXPECT_EQ(ok(R"({"cmd":"text","path":"UI/HUD/RespawnBtn/Caption"})")["text"],
              strings::pseudo("AD"));
    expect_all_translated("respawn button out of put-backs");

    // The autopilot would resume at once: it lets go while the panel is looked at.
    ok(R"({"cmd":"autopilot","on":false})");
    click("UI/HUD/PauseBtn");
    wait(0.3); // the panel comes a moment after the press
    ASSERT_TRUE(shown("UI/PausePanel"));
    expect_all_translated("pause panel");
    click("UI/PausePanel/Card/ResumeBtn");
    ok(R"({"cmd":"autopilot","on":true})");

    for (int i = 0; i < 300 && !shown("UI/LevelCompletePanel"); ++i)
        wait(1);
    ASSERT_TRUE(shown("UI/LevelCompletePanel"));
    wait(1);
    expect_all_translated("completion panel");
}

TEST_F(PseudoLanguage, TheFlightTestShowsOnlyTextsFromTheTable) {
    boot_in_pseudo({"--scene", "Flight Test"});
    ok(R"({"cmd":"step","frames":360})"); // level flight through the first gate
    expect_all_translated("flying");
    EXPECT_EQ(ok(R"({"cmd":"text","path":"Canvas/HUD/Lives/Label"})")["text"],
              strings::format("flight.lives", 3, 0));

    // Level all the way to the arch: the landing puts the player in a Korva car.
    const std::string plane = "Flight/PlaneComponents/PlayerPlane";
    auto landed = [&] {
        return ok(Json{{"cmd", "field"},
                       {"path", plane},
                       {"component", "TriggerDetectorPlane"},
                       {"field", "i"}}
                      .dump())["value"] == 1;
    };
    for (int i = 0; i < 1800 && !landed(); ++i)
        ok(R"({"cmd":"step","frames":1})");
    ASSERT_TRUE(landed());
    expect_all_translated("landed in a Korva car");
}

class LanguageFile : public PseudoLanguage {
protected:
    /// The menu's main panel with `--language xx`, whose file in the data folder holds `json`.
    void reach_menu_in(const std::string& json) {
        std::filesystem::create_directories(dir / "data" / "lang");
        std::ofstream(dir / "data" / "lang" / "xx.json") << json;
        const std::string data = (dir / "data").string();
        const char* argv[] = {"skyway",     "--headless", "--drive",    "--ads",     "never",
                              "--language", "xx",         "--data-dir", data.c_str()};
        app::ParsedOptions parsed = app::parse_options(9, argv);
        ASSERT_FALSE(parsed.exit_code);
        boot(parsed.options);
        for (int i = 0; i < 60 && ok(R"({"cmd":"scene"})")["index"] != 1; ++i) {
            wait(0.5);
            game->engine().wait_for_background_loads();
        }
        wait(2);
    }
    std::string text(const std::string& path) {
        return ok(Json{{"cmd", "text"}, {"path", path}}.dump())["text"];
    }
};

TEST_F(LanguageFile, ReplacesTheTextsItNamesAndLeavesTheOthersEnglish) {
    reach_menu_in(R"({"menu.play": "SPIELEN", "menu.exit": "BEENDEN"})");
    EXPECT_EQ(strings::language(), "xx");
    EXPECT_EQ(text("Canvas/MainPanel/Play"), "SPIELEN");
    EXPECT_EQ(text("Canvas/MainPanel/Exit"), "BEENDEN");
    EXPECT_EQ(text("Canvas/MainPanel/Settings"), "SETTINGS");
}

TEST_F(LanguageFile, ThatIsDamagedLeavesTheGameInEnglish) {
    std::vector<std::string> lines;
    log::set_sink([&](log::Level, std::string_view l) { lines.emplace_back(l); });
    reach_menu_in(R"({"menu.play": "SPIEL)");
    log::set_sink(nullptr);
    EXPECT_EQ(strings::language(), "en");
    EXPECT_EQ(text("Canvas/MainPanel/Play"), "PLAY");
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("xx.json") != l.npos; }),
              1);
}

} // namespace
} // namespace sky::test
