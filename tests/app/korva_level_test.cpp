// The flights of the shipped gameplay scene, through the driver: level 45 (Korva), how its plane
// and Korva cars are wired and the autopilot playing it to the third landing with the plane's
// stick and the driving buttons only; and level 44, whose spaceship takes over on the finish
// straight and completes the level at the victory gate.

#include "app/driver_fixture.h"

#include <cmath>
#include <gtest/gtest.h>
#include <string>

using namespace sky;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

const std::string level = "Levels/Level45";
const std::string plane = level + "/PlaneComponents/PlayerPlane";

class KorvaLevel : public DriverFixture {
protected:
    void SetUp() override {
        app::Options o = driving("Mode1");
        o.content_dir = SKYWAY_CONTENT_DIR;
        boot(o);
        ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":45})");
        ok(R"({"cmd":"load","scene":"Mode1"})");
        step_seconds(0.1);
    }
    void step_seconds(double s) { ok(Json{{"cmd", "step"}, {"seconds", s}}.dump()); }
    void step(int frames) { ok(Json{{"cmd", "step"}, {"frames", frames}}.dump()); }
    Json field(const std::string& path, const std::string& component, const std::string& name) {
        return ok(Json{{"cmd", "field"}, {"path", path}, {"component", component}, {"field", name}}
                      .dump())["value"];
    }
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"].get<bool>();
    }
    bool exists(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["exists"].get<bool>();
    }
    Json pose(const std::string& path) { return ok(Json{{"cmd", "pose"}, {"path", path}}.dump()); }
    int lives() { return field(plane, "TriggerDetectorPlane", "lives"); }
    int landings() { return field(plane, "TriggerDetectorPlane", "i"); }
    /// Steps the game in tenths of a second until `done`, for at most `seconds`.
    template <typename F> bool until(F done, double seconds) {
        for (double t = 0; t < seconds; t += 0.1) {
            if (done()) return true;
            step_seconds(0.1);
        }
        return done();
    }
    Json autopilot() { return ok(R"({"cmd":"autopilot"})"); }
};

} // namespace

TEST_F(KorvaLevel, ThePlayersCarThePlaneAndBothKorvaCarsAreWiredToTheLevelsOwnObjects) {
    // The player's car launches this level's plane set piece and escorts.
    const std::string car = field("Game", "GameManager", "selectedVehicle");
    for (const char* f : {"planeComponents", "AIplane1", "AIplane2"}) {
        const Json target = field(car, "TriggerDetector", f);
        ASSERT_TRUE(target.is_string()) << f;
        EXPECT_EQ(target.get<std::string>().rfind(level + "/", 0), 0u) << f << ": " << target;
        EXPECT_FALSE(shown(target)) << f << " is up before the car reaches the pad";
    }
    EXPECT_TRUE(field("Game", "GameManager", "korvaMode").get<bool>());

    // The plane lands the player in the two Korva cars, in order, each launching it again from
    // the Korva pad.
    EXPECT_EQ(field(plane, "TriggerDetectorPlane", "korvaModeCars"),
              Json({level + "/KorvaCar0", level + "/KorvaCar1"}));
    for (const char* name : {"KorvaCar0", "KorvaCar1"}) {
        const std::string k = level + "/" + name;
        EXPECT_TRUE(exists(k));
        EXPECT_FALSE(shown(k)) << name << " is there before its landing";
        EXPECT_EQ(field(k, "TriggerDetectorKorvaCars", "planeComponentsSpawnPoint"),
                  level + "/KorvaPad/LaunchPoint");
        EXPECT_EQ(field(k, "TriggerDetectorKorvaCars", "planeComponents"),
                  level + "/PlaneComponents");
    }
    // What the last landing puts away: nine pieces of the driving screen, all there.
    const Json nine = field(plane, "TriggerDetectorPlane", "drivingButtons");
    ASSERT_EQ(nine.size(), 9u);
    for (const Json& b : nine)
        EXPECT_TRUE(b.is_string() && exists(b)) << nine;
    for (const char* f : {"carSpawnPositon", "planeSpawnPositon", "planeControlCanvas",
                          "planeCanvas", "planeExplosionEffect"})
        EXPECT_FALSE(field(plane, "TriggerDetectorPlane", f).is_null()) << f;
    // The plane's stick is the gameplay scene's, hidden until the plane is up.
    EXPECT_EQ(field(plane, "AxisControls", "joystick"), "FlightUI/PlaneControls/PlaneStick");
    EXPECT_FALSE(shown("FlightUI/PlaneControls"));

    // The centre line's airborne points run through each gate's opening and the landing arch.
    const Json points = field(level + "/Line", "CentreLine", "points");
    const Json air = field(level + "/Line", "CentreLine", "airborne");
    auto on_line_in_the_air = [&](const Json& at) {
        for (size_t i = 0; i < points.size(); ++i) {
            if (air[i] != 1) continue;
            float d = 0;
            for (int c = 0; c < 3; ++c)
                d += std::abs(points[i][c].get<float>() - at[c].get<float>());
            if (d < 1) return true;
        }
        return false;
    };
    for (int h = 1; h <= 3; ++h) {
        const std::string gate = level + "/PlaneComponents/Hurdles/Hurdle" + std::to_string(h);
        EXPECT_TRUE(on_line_in_the_air(pose(gate)["position"])) << gate;
    }
    Json arch = pose(level + "/Landing")["position"];
    arch[1] = arch[1].get<float>() + 40; // the opening runs 10 m to 50 m above the arch's foot
    EXPECT_TRUE(on_line_in_the_air(arch));
}

TEST_F(KorvaLevel, TheAutopilotFliesThreeTimesDrivesBothKorvaCarsAndCompletesTheLevel) {
    ok(R"({"cmd":"autopilot","on":true})");
    // The first take-off: knocked off course for a moment with the stick, as a thumb slipping
    // on it would, it turns back onto the gates' line by itself.
    ASSERT_TRUE(until([&] { return shown(plane); }, 60)) << "the car never reached the pad";
    ok(R"({"cmd":"autopilot","on":false})");
    ok(R"({"cmd":"axis","joystick":"PlaneStick","x":1,"y":0})");
    step(45);
    ok(R"({"cmd":"axis","joystick":"PlaneStick","x":0,"y":0})");
    ASSERT_LT(pose(plane)["velocity"][0].get<float>(), -1) << "the stick did not turn the plane";
    ok(R"({"cmd":"autopilot","on":true})");

    ASSERT_TRUE(until([&] { return autopilot()["finished"].get<bool>(); }, 600))
        << autopilot().dump();
    const Json records = autopilot()["records"];
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["level"], 45);
    EXPECT_TRUE(records[0]["completed"].get<bool>());
    EXPECT_EQ(records[0]["attempts"], 1) << "the level was failed and played again";
    EXPECT_EQ(records[0]["coins"], 10);
    EXPECT_EQ(lives(), 3) << "a gate or the ground was hit";
    EXPECT_EQ(landings(), 2) << "both Korva cars were driven";
    EXPECT_FALSE(shown(level + "/KorvaCar0"));
    EXPECT_TRUE(shown("UI/LevelCompletePanel"));
}

namespace {

const std::string ship = "Levels/Level44/ShipSection/Ship";

class ShipLevel : public KorvaLevel {
protected:
    void SetUp() override {
        app::Options o = driving("Mode1");
        o.content_dir = SKYWAY_CONTENT_DIR;
        boot(o);
        ok(R"({"cmd":"pref","key":"LevelToLoad","type":"int","set":44})");
        ok(R"({"cmd":"load","scene":"Mode1"})");
        step_seconds(0.1);
        ok(R"({"cmd":"autopilot","on":true})");
        ok(R"({"cmd":"set","component":"Autopilot","field":"lastLevel","value":44})");
    }
    bool completed() { return field("Game", "GameManager", "levelComplete").get<bool>(); }
};

} // namespace

TEST_F(ShipLevel, TheAutopilotDrivesOverThePadAndFliesTheShipThroughTheVictoryGate) {
    EXPECT_FALSE(shown(ship)) << "the ship is up before the car reaches its pad";
    ASSERT_TRUE(until([&] { return shown(ship); }, 240)) << "the car never reached the pad";
    EXPECT_TRUE(shown("FlightUI/ShipControls"));
    EXPECT_FALSE(shown("DrivingCanvas")) << "the car is still driven";
    EXPECT_FALSE(completed());
    // Knocked 9 degrees off its course with the stick, it is turned back onto the gate.
    ok(R"({"cmd":"autopilot","on":false})");
    ok(R"({"cmd":"axis","joystick":"Pitch","x":-1,"y":0})");
    step(15);
    ok(R"({"cmd":"axis","joystick":"Pitch","x":0,"y":0})");
    const Json v = pose(ship)["velocity"];
    ASSERT_GT(std::atan2(std::abs(v[0].get<float>()), v[2].get<float>()), 0.05f)
        << "the stick did not turn it";
    ok(R"({"cmd":"autopilot","on":true})");

    ASSERT_TRUE(until([&] { return autopilot()["finished"].get<bool>(); }, 120))
        << autopilot().dump();
    const Json r = autopilot()["records"];
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0]["level"], 44);
    EXPECT_TRUE(r[0]["completed"].get<bool>());
    EXPECT_EQ(r[0]["attempts"], 1);
    EXPECT_EQ(r[0]["respawns"], 0) << "the parked car was put back";
    EXPECT_TRUE(field(ship, "ShipController", "boosting").get<bool>()) << "boost never pressed";
    const std::string car = field("Game", "GameManager", "selectedVehicle");
    EXPECT_TRUE(field(car, "TriggerDetector", "victoryTrigger").get<bool>())
        << "completed without the ship reaching the victory gate";
}

TEST_F(ShipLevel, AShipThatTurnsAwayFromTheGateLeavesTheLevelUnfinished) {
    ASSERT_TRUE(until([&] { return shown(ship); }, 240)) << "the car never reached the pad";
    ok(R"({"cmd":"autopilot","on":false})");
    ok(R"({"cmd":"axis","joystick":"Pitch","x":-1,"y":0})");
    step(60); // 36 degrees off the course
    ok(R"({"cmd":"axis","joystick":"Pitch","x":0,"y":0})");
    step_seconds(60);
    EXPECT_FALSE(completed()) << "the road finished the level, not the ship";
    const std::string car = field("Game", "GameManager", "selectedVehicle");
    EXPECT_FALSE(field(car, "TriggerDetector", "victoryTrigger").get<bool>());
}
