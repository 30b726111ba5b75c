// The autopilot on the gameplay test scene's flat road: it starts the level through the
// objective panel and drives the level's line with the on-screen buttons alone, straight and
// round a bend, back onto a line that leaves the way the car faces, braking before a slow point,
// boosting only where the line and the bar allow, hands off in the air, out of a dead end with
// the respawn button, through the failure panel's restart; and the driver's command for it.

#include "app/autopilot.h"
#include "app/autopilot_scene.h"
#include "app/driver_fixture.h"
#include "level/level_fixture.h"
#include "level/respawn.h"
#include "platform/ui/image.h"
#include "platform/vehicle/driving_button.h"
#include "track/centre_line.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

using namespace sky;
using namespace sky::test;

namespace {

constexpr int test_level = 5; // spawn point at (100, 1, 0), heading 5 degrees
const Vec3 spawn{100, 0, 0};
const Vec3 ahead_dir{std::sin(glm::radians(5.0f)), 0, std::cos(glm::radians(5.0f))};
const Vec3 side_dir{ahead_dir.z, 0, -ahead_dir.x};

std::array<float, 3> at(const Vec3& p) {
    return {p.x, p.y, p.z};
}

// A straight line from the spawn point, `length` metres along `dir`, a point every 10 m.
TestLine straight(float length, float kmh, Vec3 dir = ahead_dir, Vec3 from = spawn) {
    TestLine l;
    for (float d = 0; d <= length; d += 10) {
        l.points.push_back(at(from + dir * d));
        l.speeds.push_back(kmh);
    }
    return l;
}

class AutopilotDrive : public LevelFixture {
protected:
    /// The level with `line`; the autopilot switched on with the objective panel up.
    void start(const TestLine& line, const content::ObjectBuilder* extra = nullptr,
               std::vector<LevelVolume> volumes = {}) {
        LevelSceneOptions o;
        o.road = true;
        o.boost = true;
        o.volumes = std::move(volumes);
        store().set_int(progress::keys::level_to_load, test_level);
        store().set_int(progress::keys::selected_vehicle, 0);
        nlohmann::json scene = drivable(level_scene(o), {{test_level, line}});
        if (extra) scene["objects"].push_back(extra->json());
        // Restarts load "Mode1" again: this scene.
        std::ofstream(file) << scene.dump();
        engine.set_scene_list({{"Splash", file}, {"MainMenu", file}, {"Mode1", file}});
        load_json(scene.dump(), "level.json");
        pilot = &app::Autopilot::install(engine);
        lines =
            game().levels[test_level]->get_components_in_children<track::CentreLine>(true).front();
    }
    /// Runs frames until the autopilot drives (at most 20 s).
    void until_driving() {
        for (int i = 0; i < 60 * 20 && pilot->phase != "driving"; ++i)
            step(1);
        ASSERT_EQ(pilot->phase, "driving");
    }
    /// The car's distance from the line, sideways.
    float off_line() {
        float t = 0;
        const Vec3 p = car().transform().position();
        const size_t s = lines->nearest_segment(p, 0, 0, t);
        const Vec3 a = lines->world_point(s), b = lines->world_point(s + 1);
        Vec3 d = p - (a + (b - a) * t);
        d.y = 0;
        return glm::length(d);
    }
    float kmh() { return glm::dot(body().velocity(), car().transform().forward()) * 3.6f; }
    bool holds(const std::string& role) {
        auto h = pilot->holding();
        return std::find(h.begin(), h.end(), role) != h.end();
    }
    DrivingButton& button(const char* role) {
        return *obj(std::string("UI/DrivingCanvas/Controls/") + role)
                    .get_component<DrivingButton>();
    }

    app::Autopilot* pilot = nullptr;
    track::CentreLine* lines = nullptr;
    const std::filesystem::path file =
        std::filesystem::temp_directory_path() /
        ("skyway_autopilot_" + std::to_string(getpid()) + "_" +
         ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".json");
    ~AutopilotDrive() override { std::filesystem::remove(file); }
};

} // namespace

TEST_F(AutopilotDrive, PlaysTheObjectivePanelAndDrivesAStraightAtTheLinesSpeed) {
    start(straight(500, 70));
    ASSERT_TRUE(active("UI/ObjectivePanel"));
    step(1); // its play button, clicked
    EXPECT_FALSE(active("UI/ObjectivePanel"));
    EXPECT_FALSE(game().pause);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    EXPECT_EQ(pilot->level, test_level);

    float worst = 0;
    bool gas_seen = false;
    for (int i = 0; i < 60 * 15; ++i) {
        step(1);
        worst = std::max(worst, off_line());
        // What it holds is what the buttons show, as a finger on them.
        EXPECT_EQ(holds("Gas"), button("Gas").pressed);
        gas_seen |= button("Gas").pressed;
        EXPECT_FALSE(button("Gas").pressed && button("Brake").pressed);
    }
    EXPECT_TRUE(gas_seen);
    EXPECT_LT(worst, 1.0f);
    EXPECT_NEAR(kmh(), 70, 8);
    EXPECT_GT(pilot->segment, 10);
}

TEST_F(AutopilotDrive, FollowsABendRoundToTheOtherHeading) {
    // 60 m ahead, a right-hand bend of radius 40 m through 90 degrees, then 150 m straight on.
    TestLine l = straight(60, 45);
    const Vec3 centre = spawn + ahead_dir * 60.0f + side_dir * 40.0f;
    for (int k = 1; k <= 12; ++k) {
        const float a = glm::radians(7.5f * float(k));
        l.points.push_back(
            at(centre - side_dir * (40 * std::cos(a)) + ahead_dir * (40 * std::sin(a))));
        l.speeds.push_back(45);
    }
    const Vec3 exit = centre + ahead_dir * 40.0f;
    for (float d = 10; d <= 150; d += 10) {
        l.points.push_back(at(exit + side_dir * d));
        l.speeds.push_back(45);
    }
    start(l);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    float worst = 0;
    for (int i = 0; i < 60 * 20; ++i) {
        step(1);
        worst = std::max(worst, off_line());
    }
    EXPECT_LT(worst, 2.5f);
    EXPECT_GT(glm::dot(car().transform().forward(), side_dir), 0.95f); // heading round the bend
    EXPECT_GT(pilot->segment, int(l.points.size()) - 10);
}

TEST_F(AutopilotDrive, TurnsOntoALineThatLeavesSidewaysAndStaysOnIt) {
    // The line goes off square to the car's left, from beside it.
    start(straight(200, 40, -side_dir, spawn - side_dir * 6.0f));
    ASSERT_NO_FATAL_FAILURE(until_driving());
    seconds(8);
    EXPECT_LT(off_line(), 1.5f);
    float worst = 0;
    for (int i = 0; i < 60 * 8; ++i) {
        step(1);
        worst = std::max(worst, off_line());
    }
    EXPECT_LT(worst, 1.5f);
    EXPECT_GT(glm::dot(car().transform().forward(), -side_dir), 0.97f);
    EXPECT_GT(car().transform().position().y, 0.0f); // on the road, not beside it
}

TEST_F(AutopilotDrive, BrakesBeforeASlowPointAndNotAfter) {
    // 100 km/h for 250 m, then 30 km/h from the point at 300 m on.
    TestLine l = straight(500, 100);
    for (size_t i = 0; i < l.points.size(); ++i)
        if (i >= 30) l.speeds[i] = 30;
    start(l);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    float fastest = 0;
    bool braked_before = false;
    float at_slow_point = -1;
    for (int i = 0; i < 60 * 40 && at_slow_point < 0; ++i) {
        step(1);
        const float d = glm::dot(car().transform().position() - spawn, ahead_dir);
        fastest = std::max(fastest, kmh());
        if (d < 295) braked_before |= button("Brake").pressed;
        if (d >= 300) at_slow_point = kmh();
    }
    EXPECT_GT(fastest, 85);
    EXPECT_TRUE(braked_before);
    EXPECT_GE(at_slow_point, 20);
    EXPECT_LE(at_slow_point, 36);
    seconds(5);
    EXPECT_NEAR(kmh(), 30, 6); // held there, not stopped
}

TEST_F(AutopilotDrive, PressesRespawnWhenAWallStopsTheCar) {
    // A solid block across the line 40 m ahead.
    const Vec3 w = spawn + ahead_dir * 40.0f;
    content::ObjectBuilder wall("Wall");
    wall.position(w.x, 1.5f, w.z)
        .rotation(0, 5, 0)
        .component("BoxCollider", {{"size", {30, 3, 2}}});
    start(straight(300, 40), &wall);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    const int uses = level::Respawn::instance->spawnLives;
    for (int i = 0; i < 60 * 20 && pilot->records().front().respawns == 0; ++i)
        step(1);
    EXPECT_EQ(pilot->records().front().respawns, 1);
    EXPECT_EQ(level::Respawn::instance->spawnLives, uses - 1);
}

TEST_F(AutopilotDrive, RestartsAFailedLevelAndStopsAfterItsLastAttempt) {
    // A fall volume across the line 30 m ahead: every run ends in it.
    const Vec3 f = spawn + ahead_dir * 30.0f;
    start(straight(300, 40), nullptr,
          {LevelVolume{"Fall", "LevelFailed", {f.x, 1, f.z}, {30, 4, 2}, 5}});
    pilot->maxAttempts = 2;
    for (int i = 0; i < 60 * 300 && !pilot->finished; ++i)
        step(1);
    ASSERT_TRUE(pilot->finished);
    EXPECT_EQ(pilot->phase, "stopped");
    ASSERT_EQ(pilot->records().size(), 1u);
    const app::LevelRecord& r = pilot->records().front();
    EXPECT_EQ(r.level, test_level);
    EXPECT_EQ(r.attempts, 2); // the first run and one restart
    EXPECT_EQ(r.falls, 8);    // four lives a run
    EXPECT_FALSE(r.completed);
    EXPECT_TRUE(active("UI/LevelFailedPanel")); // left where the player gave up
}

TEST_F(AutopilotDrive, HoldsNoSOnlyWhereTheLineAllowsAndTheBarHasCharge) {
    // 150 km/h asked all along, boosting allowed from 60 m to 160 m.
    TestLine l = straight(500, 150);
    for (size_t i = 0; i < l.points.size(); ++i)
        l.boost.push_back(i >= 6 && i < 16 ? 1 : 0);
    start(l);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    bool boosted = false;
    for (int i = 0; i < 60 * 20; ++i) {
        step(1);
        const float d = glm::dot(car().transform().position() - spawn, ahead_dir);
        const bool nos = button("NoS").pressed;
        if (nos) {
            EXPECT_TRUE(d > 55 && d < 165) << "NoS held at " << d << " m";
        }
        boosted |= nos;
    }
    EXPECT_TRUE(boosted);

    // With the bar empty it does not press NoS, even where the line allows it.
    TestLine l2 = straight(500, 150);
    l2.boost.assign(l2.points.size(), 1);
    start(l2);
    for (const char* bar : {"Boost/Bar0", "Boost/Bar1"})
        obj(bar).get_component<ui::Image>()->set_fill_amount(0);
    ASSERT_NO_FATAL_FAILURE(until_driving());
    for (int i = 0; i < 60 * 2; ++i) { // the bar refills a tenth in 3 s
        step(1);
        EXPECT_FALSE(button("NoS").pressed);
    }
}

TEST_F(AutopilotDrive, LetsGoOfEverythingInTheAir) {
    start(straight(500, 80));
    ASSERT_NO_FATAL_FAILURE(until_driving());
    seconds(5);
    ASSERT_TRUE(button("Gas").pressed);
    // Thrown up in the air, as off a ramp.
    car().transform().set_pose(car().transform().position() + Vec3(0, 8, 0),
                               car().transform().rotation());
    step(2);
    ASSERT_TRUE(controller().airborne());
    for (int i = 0; i < 20 && controller().airborne(); ++i) {
        for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
            EXPECT_FALSE(button(role).pressed) << role << " held in the air";
        step(1);
    }
    seconds(3); // landed: driving again
    EXPECT_TRUE(button("Gas").pressed);
    EXPECT_EQ(pilot->phase, "driving");
}

namespace {
class AutopilotCommand : public DriverFixture {};
} // namespace

TEST_F(AutopilotCommand, SwitchesOnAndOffAndAnswersItsState) {
    std::filesystem::create_directories(dir);
    const std::string menu = (dir / "Menu.json").string();
    std::ofstream(menu) << content::SceneBuilder("Menu").object(content::ObjectBuilder("A")).text();
    boot(driving(menu));
    ASSERT_TRUE(driver);
    EXPECT_EQ(ok(R"({"cmd":"autopilot"})")["on"], false); // none in this run yet
    EXPECT_THAT(error(R"({"cmd":"autopilot","on":"yes"})"),
                ::testing::HasSubstr("\"on\": expected true or false"));
    const Json on = ok(R"({"cmd":"autopilot","on":true})");
    EXPECT_EQ(on["on"], true);
    EXPECT_EQ(on["phase"], "waiting"); // the scene holds no level
    EXPECT_EQ(on["level"], -1);
    EXPECT_TRUE(on["holding"].empty());
    // Its fields through the driver, as every component's.
    EXPECT_EQ(ok(R"({"cmd":"field","component":"Autopilot","field":"on"})")["value"], true);
    // It outlives scene loads.
    ok(Json{{"cmd", "load"}, {"scene", menu}}.dump());
    EXPECT_EQ(ok(R"({"cmd":"autopilot"})")["on"], true);
    const Json off = ok(R"({"cmd":"autopilot","on":false})");
    EXPECT_EQ(off["on"], false);
    EXPECT_EQ(off["phase"], "off");
}
