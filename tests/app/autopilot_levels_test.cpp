// Every level played by the autopilot, from a fresh install: "Mode1" at level 0, then each next
// level through the completion panel's Next, to the end of level 45. Prints the table of the run
// (level, time, coins, points, falls, respawns, completed) and how fast it ran; with
// SKYWAY_WRITE_LEVELS_TABLE=1 it also writes the table into docs/levels.md. Any level not
// completed fails the test.
//
// The gameplay scene is the generated "Mode1" when it holds the levels; while the generator
// still writes a bare one, the test builds its own from the gameplay test scene and the levels'
// layouts (content/gen/levels), which is what the generator's scene is made of.

#include "app/autopilot_scene.h"
#include "app/driver_fixture.h"

#include <chrono>
#include <fmt/format.h>
#include <fstream>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <iostream>
#include <sstream>

using namespace sky;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

namespace levels = content::levels;

const std::filesystem::path shipped = std::filesystem::path(SKYWAY_CONTENT_DIR) / "scenes";

bool shipped_has_levels() {
    std::ifstream in(shipped / "Mode1.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str().find("\"GameManager\"") != std::string::npos;
}

class EveryLevel : public DriverFixture {};

} // namespace

TEST_F(EveryLevel, TheAutopilotCompletesEachLevelFromAFreshInstall) {
    app::Options o = driving("Mode1");
    const bool shipped_scene = shipped_has_levels();
    const std::string played_on =
        shipped_scene ? "the generated gameplay scene"
                      : "the gameplay test scene with the levels' layouts (the generated \"Mode1\" "
                        "does not hold the levels yet)";
    if (shipped_scene) {
        o.content_dir = SKYWAY_CONTENT_DIR;
    } else {
        std::filesystem::create_directories(dir / "content" / "scenes");
        for (const char* f : {"Splash.json", "MainMenu.json"})
            std::filesystem::copy_file(shipped / f, dir / "content" / "scenes" / f);
        std::ofstream(dir / "content" / "scenes" / "Mode1.json") << levels_test_scene().dump();
        o.content_dir = dir / "content";
    }
    o.data_dir = dir / "data"; // nothing saved yet: level 0, car 0
    boot(o);
    ASSERT_TRUE(driver);
    ASSERT_EQ(ok(R"({"cmd":"pref","key":"LevelToLoad"})")["value"], 0);
    ok(R"({"cmd":"autopilot","on":true})");

    // Ten game minutes a level at most: a level that holds it longer is a level to mend.
    const double limit = 600.0 * levels::level_count;
    const auto wall_start = std::chrono::steady_clock::now();
    double game_time = 0;
    Json state;
    for (;;) {
        game_time = ok(R"({"cmd":"step","seconds":10})")["time"].get<double>();
        state = ok(R"({"cmd":"autopilot"})");
        if (state["finished"].get<bool>() || game_time > limit) break;
    }
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();

    std::string table = "| level | time (s) | coins | points | falls | respawns | completed |\n"
                        "|---:|---:|---:|---:|---:|---:|:---:|\n";
    std::map<int, bool> completed;
    for (const Json& r : state["records"]) {
        table += fmt::format("| {} | {:.2f} | {} | {} | {} | {} | {} |\n", r["level"].get<int>(),
                             r["time"].get<double>(), r["coins"].get<int>(),
                             r["points"].get<double>(), r["falls"].get<int>(),
                             r["respawns"].get<int>(), r["completed"].get<bool>() ? "yes" : "no");
        completed[r["level"].get<int>()] = r["completed"].get<bool>();
    }
    const std::string speed =
        fmt::format("{:.0f} game seconds in {:.2f} wall seconds: {:.0f}x real time", game_time,
                    wall, wall > 0 ? game_time / wall : 0.0);
    std::cout << "Played on " << played_on << ".\n" << table << speed << '\n';

    if (const char* w = std::getenv("SKYWAY_WRITE_LEVELS_TABLE"); w && std::string(w) == "1") {
        std::ofstream out(std::filesystem::path(SKYWAY_DOCS) / "levels.md");
        out << "# The levels as the autopilot plays them\n\n"
               "Each level from a fresh install, started from the previous one's completion "
               "panel, driven headless by the autopilot with nothing but the on-screen buttons. "
               "This run starts in \"Mode1\" through the driver; `skyway --headless "
               "--autopilot` starts at the splash, so its own table (the same autopilot) can "
               "differ from this one by a fraction of a second and a coin where a level's "
               "first physics steps fall differently. Time is the level timer at the finish; falls "
               "are lives lost to fall volumes, respawns presses of the respawn button, both "
               "over every attempt. Written by tests/app/autopilot_levels_test.cpp with "
               "SKYWAY_WRITE_LEVELS_TABLE=1, played on "
            << played_on << ".\n\n"
            << table;
    }

    for (int i = 0; i < levels::level_count; ++i)
        EXPECT_TRUE(completed[i]) << "level " << i << " was not completed";
}

TEST_F(EveryLevel, TheExecutablePlaysHeadlessUntilTheAutopilotStopsAndPrintsItsTable) {
    std::filesystem::create_directories(dir);
    const auto scene = dir / "Level0.json";
    std::ofstream(scene) << levels_test_scene().dump();
    // The level's Next loads the generated "Mode1": when that holds no level yet, the autopilot
    // stops there on its own.
    const ExeRun r = run_exe("--headless --autopilot --data-dir " + (dir / "data").string() +
                                 " --scene " + scene.string(),
                             "", Stderr::drop);
    EXPECT_EQ(r.code, 0) << r.out;
    EXPECT_THAT(r.out, ::testing::HasSubstr("| level | time (s) | coins | points | falls | "
                                            "respawns | completed |"));
    // Every coin of level 0 taken, no fall.
    int coins = 0;
    std::function<void(const Json&)> count = [&](const Json& o) {
        coins += o.value("tag", "") == "Coins";
        for (const Json& c : o.value("children", Json::array()))
            count(c);
    };
    for (const auto& o : levels::level_layout(0).objects)
        count(o.json());
    EXPECT_THAT(r.out, ::testing::ContainsRegex("\\| 0 \\| [0-9.]+ \\| " + std::to_string(coins) +
                                                " \\| [0-9]+ \\| 0 \\| [0-9]+ \\| yes \\|"));
    EXPECT_THAT(r.out, ::testing::HasSubstr("game seconds per wall second"));
}
