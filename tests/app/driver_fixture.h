#pragma once
// The game booted headless with the driver on it, in process, as bots and outside checks drive
// it; and the real executable run with a script on its standard input.

#include "app/driver.h"
#include "app/game.h"
#include "platform/prefs/store.h"

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace sky::test {

class DriverFixture : public ::testing::Test {
protected:
    using Json = nlohmann::json;

    /// Boots the game with `o` and puts a driver with every subsystem's commands on it. Without a
    /// data folder of its own the game keeps its saves in this test's scratch folder.
    void boot(app::Options o) {
        if (!o.data_dir) o.data_dir = dir / "data";
        game = std::make_unique<app::Game>(o);
        Status s = game->boot();
        ASSERT_TRUE(s.ok()) << s.error().message;
        driver = std::make_unique<app::Driver>(*game);
        app::add_subsystem_commands(*driver); // as `skyway --drive` has them
    }
    /// The headless driver's options for `scene`.
    static app::Options driving(const std::string& scene) {
        app::Options o;
        o.headless = true;
        o.drive = true;
        o.scene = scene;
        return o;
    }
    Json ask(const std::string& line) { return Json::parse(driver->handle_line(line)); }
    /// The answer to `line`, which must succeed.
    Json ok(const std::string& line) {
        Json a = ask(line);
        EXPECT_TRUE(a["ok"].get<bool>()) << line << " -> " << a.dump();
        return a;
    }
    /// The error `line` is answered with, which must fail.
    std::string error(const std::string& line) {
        Json a = ask(line);
        EXPECT_FALSE(a["ok"].get<bool>()) << line << " -> " << a.dump();
        return a.value("error", "");
    }
    /// Shuts the game down and removes the scratch folder; a test may boot again after it.
    void TearDown() override {
        driver.reset();
        game.reset();
        prefs::install(nullptr);
        std::filesystem::remove_all(dir);
    }

    /// This test's scratch folder: ctest runs cases in parallel processes.
    std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                ("skyway_driver_" + std::to_string(getpid()) + "_" +
                                 ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<app::Game> game;
    std::unique_ptr<app::Driver> driver;
};

/// What a run of the executable printed and its exit code.
struct ExeRun {
    int code;
    std::string out;
};

enum class Stderr { keep, drop };

#ifdef SKYWAY_BINARY
/// Runs the game's executable with `args` and `input` on its standard input; its standard error
/// goes with the output unless dropped.
inline ExeRun run_exe(const std::string& args, const std::string& input = "",
                      Stderr err = Stderr::keep) {
    // One input file per run and process: ctest runs the cases in parallel processes.
    static int n = 0;
    const auto in =
        std::filesystem::temp_directory_path() /
        ("skyway_exe_input_" + std::to_string(getpid()) + "_" + std::to_string(n++) + ".txt");
    std::ofstream(in) << input;
    const std::string cmd = std::string(SKYWAY_BINARY) + " " + args + " < " + in.string() +
                            (err == Stderr::keep ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t k = fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), k);
    const int status = pclose(p);
    std::filesystem::remove(in);
    return {WEXITSTATUS(status), out};
}
#endif

} // namespace sky::test
