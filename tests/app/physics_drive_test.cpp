// The test track driven headless through the driver: with "Gas" held the car reaches a steady
// speed on all four wheels, jumps the gap and lands; and the same input gives the same poses,
// step for step, in every build.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "gen/test_track.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

using namespace sky;
using namespace sky::app;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

// The track's measures, as the generator builds it.
using content::track::deck;
using content::track::landing_start;
constexpr float ramp_start = content::track::straight_end, lip_z = content::track::ramp_end,
                lip_y = deck + content::track::ramp_rise;

class PhysicsDrive : public DriverFixture {
protected:
    void boot() {
        // The options of `skyway --headless --drive --scene "Test Scene 1"`.
        const std::string data = (dir / "data").string();
        const char* argv[] = {"skyway",       "--headless", "--drive",   "--scene",
                              "Test Scene 1", "--data-dir", data.c_str()};
        ParsedOptions parsed = parse_options(7, argv);
        ASSERT_FALSE(parsed.exit_code);
        DriverFixture::boot(parsed.options);
    }
    void button(const char* name, bool down) {
        ok(std::string(R"({"cmd":"button","name":")") + name + R"(","down":)" +
           (down ? "true" : "false") + "}");
    }
    void step(int frames) { ok(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
    std::string hash() { return ok(R"({"cmd":"bodies"})")["hash"]; }
    /// The driving buttons held and let go at fixed frames over 24 s, through the crates at the
    /// end; the hash of every body's pose once a second.
    std::vector<std::string> scripted_run() {
        struct Act {
            int frame;
            const char* button;
            bool down;
        };
        const std::vector<Act> script = {
            {10, "Gas", true},     {200, "Right", true}, {206, "Right", false},
            {230, "Left", true},   {242, "Left", false}, {266, "Right", true},
            {272, "Right", false}, {400, "NoS", true},   {520, "NoS", false},
            {560, "Gas", false},   {560, "Brake", true}, {590, "Brake", false},
            {590, "Gas", true}};
        std::vector<std::string> hashes;
        size_t next = 0;
        for (int frame = 0; frame < 60 * 24;) {
            for (; next < script.size() && script[next].frame == frame; ++next)
                button(script[next].button, script[next].down);
            step(1);
            if (++frame % 60 == 0) hashes.push_back(hash());
        }
        return hashes;
    }
};

struct Sample {
    double t;
    float x, y, z;
    float speed, body_speed;
    std::array<bool, 4> grounded;
    float up_y; // the car's up axis, world y
    bool all() const { return grounded[0] && grounded[1] && grounded[2] && grounded[3]; }
    bool none() const { return !grounded[0] && !grounded[1] && !grounded[2] && !grounded[3]; }
};

} // namespace

TEST_F(PhysicsDrive, WithGasHeldTheCarReachesASteadySpeedJumpsTheGapAndLands) {
    boot();
    step(30); // settles on its wheels at the start
    button("Gas", true);
    std::vector<Sample> run;
    for (int frame = 1; frame <= 60 * 21; ++frame) {
        step(1);
        const Json pose = ok(R"({"cmd":"pose","path":"Car"})");
        const Json car =
            ok(R"({"cmd":"field","path":"Car","component":"CarController","field":"speed"})");
        const Json wheels = ok(
            R"({"cmd":"field","path":"Car","component":"CarController","field":"wheelGrounded"})");
        Sample s;
        s.t = frame / 60.0;
        s.x = pose["position"][0];
        s.y = pose["position"][1];
        s.z = pose["position"][2];
        const Vec3 v(pose["velocity"][0].get<float>(), pose["velocity"][1].get<float>(),
                     pose["velocity"][2].get<float>());
        s.speed = car["value"];
        s.body_speed = glm::length(v) * 3.6f;
        for (int i = 0; i < 4; ++i)
            s.grounded[i] = wheels["value"][i];
        const Quat q(pose["rotation"][3].get<float>(), pose["rotation"][0].get<float>(),
                     pose["rotation"][1].get<float>(), pose["rotation"][2].get<float>());
        s.up_y = (q * Vec3(0, 1, 0)).y;
        run.push_back(s);
    }

    // Its reported speed is its body's, every frame.
    for (const Sample& s : run)
        ASSERT_NEAR(s.speed, s.body_speed, 1e-3f) << "at " << s.t << " s";

    // On the flat, over the checkpoint, the coins and the pad on the road: four wheels down.
    for (const Sample& s : run)
        if (s.z > 5 && s.z < ramp_start - 5) {
            ASSERT_TRUE(s.all()) << "at z = " << s.z;
        }

    // A steady speed near the top speed (120 km/h) well before the ramp.
    const auto at = [&](double t) { return run[static_cast<size_t>(t * 60) - 1]; };
    ASSERT_LT(at(12).z, ramp_start - 50);
    EXPECT_NEAR(at(12).speed, 119, 2);
    EXPECT_LT(std::abs(at(12).speed - at(10).speed), 0.5f);

    // It leaves the ground at the lip, flies over the gap and lands on the landing slope.
    const auto flying = std::find_if(run.begin(), run.end(),
                                     [](const Sample& s) { return s.z > lip_z && s.none(); });
    ASSERT_NE(flying, run.end()) << "never left the ground";
    EXPECT_LT(flying->z, lip_z + 5);
    EXPECT_GT(flying->y, lip_y);
    const auto landed = std::find_if(flying, run.end(), [](const Sample& s) { return s.all(); });
    ASSERT_NE(landed, run.end()) << "never landed";
    EXPECT_GT(landed->z, landing_start);
    EXPECT_GT(landed->up_y, 0.95f) << "on its wheels";
    // And drives on, down on the deck, upright.
    const Sample& end = run.back();
    EXPECT_GT(end.z, landed->z + 50);
    EXPECT_NEAR(end.y, deck + 0.55f, 0.05f);
    EXPECT_GT(end.up_y, 0.99f);
    EXPECT_NEAR(end.x, 0, 2.0f);
    EXPECT_TRUE(end.all());
}

TEST_F(PhysicsDrive, TheHudShowsTheSpeedPausesAndPutsTheCarBack) {
    boot();
    auto car_z = [this] {
        return ok(R"({"cmd":"pose","path":"Car"})")["position"][2].get<float>();
    };
    auto label = [this] { return ok(R"({"cmd":"text","path":"Canvas/Speed/Label"})")["text"]; };
    auto paused = [this] {
        return ok(R"({"cmd":"object","path":"Canvas/PausePanel"})")["active"].get<bool>();
    };
    step(30);
    EXPECT_EQ(label(), "0 km/h");
    const float start_z = car_z();
    EXPECT_FALSE(paused());

    button("Gas", true);
    step(120);
    const int kmh = static_cast<int>(
        ok(R"({"cmd":"field","path":"Car","component":"CarController","field":"speed"})")["value"]
            .get<float>());
    EXPECT_GT(kmh, 20);
    EXPECT_EQ(label(), std::to_string(kmh) + " km/h") << "the speed truncated, every frame";

    // The pause button stops the car where it is and shows the panel; P resumes.
    ok(R"({"cmd":"click","path":"Canvas/Pause"})");
    step(1);
    const float held_z = car_z();
    step(60);
    EXPECT_TRUE(paused());
    EXPECT_EQ(car_z(), held_z);
    ok(R"({"cmd":"key","key":"P"})");
    step(1);
    ok(R"({"cmd":"key","key":"P","down":false})");
    step(30);
    EXPECT_FALSE(paused());
    EXPECT_GT(car_z(), held_z + 5);

    // R puts it back at the start, at rest.
    button("Gas", false);
    ok(R"({"cmd":"key","key":"R"})");
    step(1);
    ok(R"({"cmd":"key","key":"R","down":false})");
    step(30);
    EXPECT_NEAR(car_z(), start_z, 0.5f);
    EXPECT_EQ(label(), "0 km/h");
}

TEST_F(PhysicsDrive, TheSameInputGivesTheSamePosesEveryRunAndInEveryBuild) {
    auto run_once = [this] {
        boot();
        auto crates = [this] {
            std::vector<Vec3> at;
            for (int i = 1; i <= 15; ++i) {
                const Json p = ok(R"({"cmd":"pose","path":"Crates/Crate)" + std::to_string(i) +
                                  "\"}")["position"];
                at.emplace_back(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
            }
            return at;
        };
        const std::vector<Vec3> before = crates();
        std::vector<std::string> hashes = scripted_run();
        // The run covers the jump and the crates: the car ends past the wall, crates knocked about.
        EXPECT_GT(ok(R"({"cmd":"pose","path":"Car"})")["position"][2].get<float>(), 610);
        const std::vector<Vec3> after = crates();
        int moved = 0;
        for (size_t i = 0; i < before.size(); ++i)
            moved += glm::distance(after[i], before[i]) > 0.5f;
        EXPECT_GE(moved, 2);
        TearDown();
        return hashes;
    };
    const std::vector<std::string> first = run_once();
    const std::vector<std::string> second = run_once();
    ASSERT_EQ(first.size(), 24u);
    EXPECT_EQ(first, second);
    // The same in debug, optimised and sanitizer builds: scripts/test names one file for all the
    // builds it runs; the first build writes the hash, every later one must match it. (A value
    // kept in the source would tie the test to one processor's maths library.)
    if (const char* golden = std::getenv("SKYWAY_GOLDEN_DIR")) {
        const auto file = std::filesystem::path(golden) / "physics_drive.hash";
        if (std::ifstream in(file); in) {
            std::string kept;
            in >> kept;
            EXPECT_EQ(first.back(), kept) << "the hash after 24 s of the scripted run differs from "
                                          << "another build's (" << file << ")";
        } else {
            std::filesystem::create_directories(golden);
            std::ofstream(file) << first.back() << "\n";
        }
    }
}

TEST(PhysicsDriveExecutable, GasHeldOverStdioDrivesTheCarAndBadCommandsGetClearErrors) {
    const auto data =
        std::filesystem::temp_directory_path() / ("skyway_physics_exe_" + std::to_string(getpid()));
    const std::string out =
        run_exe("--headless --drive --scene \"Test Scene 1\" --data-dir " + data.string(),
                R"({"cmd":"button","name":"Gas","down":true})"
                "\n"
                R"({"cmd":"step","seconds":8})"
                "\n"
                R"({"cmd":"pose","path":"Car"})"
                "\n"
                R"({"cmd":"field","path":"Car","component":"CarController","field":"speed"})"
                "\n"
                R"({"cmd":"button","name":"Turbo","down":true})"
                "\n"
                R"({"cmd":"gravity","set":[0,"down",0]})"
                "\n"
                R"({"cmd":"body","path":"Track"})"
                "\n"
                R"({"cmd":"gravity","set":[0,-5.81,0]})"
                "\n",
                Stderr::drop)
            .out;
    std::filesystem::remove_all(data);
    std::vector<Json> a;
    std::istringstream lines(out);
    for (std::string l; std::getline(lines, l);)
        if (!l.empty() && l[0] == '{') a.push_back(Json::parse(l));
    ASSERT_EQ(a.size(), 8u) << out;
    EXPECT_EQ(a[0]["pressed"], true);
    const float vz = a[2]["velocity"][2];
    EXPECT_GT(vz, 30);
    EXPECT_NEAR(a[3]["value"].get<float>(), std::abs(vz) * 3.6f, 0.5f);
    EXPECT_EQ(a[4]["ok"], false);
    EXPECT_THAT(a[4]["error"].get<std::string>(),
                ::testing::HasSubstr("no driving button named 'Turbo'"));
    EXPECT_EQ(a[5]["ok"], false);
    EXPECT_THAT(a[5]["error"].get<std::string>(),
                ::testing::HasSubstr("\"set\": [1]: expected a number, got a text"));
    EXPECT_EQ(a[6]["ok"], false);
    EXPECT_THAT(a[6]["error"].get<std::string>(), ::testing::HasSubstr("has no Rigidbody"));
    EXPECT_NEAR(a[7]["gravity"][1].get<float>(), -5.81f, 1e-6f);
}
