// "Flight Test" flown through the driver, as a player would fly it: the plane through a gate, into
// the next gate's frame and twice into the ground, each crash costing a life and bringing the
// plane back half a second later until the third ends the flight; a landing through the arch
// that puts the player in a Korva car; the ship steered with its stick and boosted, blowing up
// the asteroid in its way and reaching the victory gate; and the rival lapping its loop.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "gen/flight/flight.h"
#include "gen/flight/flight_test.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace sky;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

namespace layout = content::flight;

constexpr const char* plane = "Flight/PlaneComponents/PlayerPlane";
constexpr const char* ship = "Space/Ship";

class FlightDrive : public DriverFixture {
protected:
    void SetUp() override {
        // The options of `skyway --headless --drive --scene "Flight Test"`.
        const std::string data = (dir / "data").string();
        const char* argv[] = {"skyway",      "--headless", "--drive",   "--scene",
                              "Flight Test", "--data-dir", data.c_str()};
        app::ParsedOptions parsed = app::parse_options(7, argv);
        ASSERT_FALSE(parsed.exit_code);
        DriverFixture::boot(parsed.options);
    }
    void step(int frames = 1) { ok(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
    void stick(const char* name, float x, float y) {
        ok(std::string(R"({"cmd":"axis","joystick":")") + name + R"(","x":)" + std::to_string(x) +
           R"(,"y":)" + std::to_string(y) + "}");
    }
    Json field(const std::string& path, const char* component, const char* name) {
        return ok(R"({"cmd":"field","path":")" + path + R"(","component":")" + component +
                  R"(","field":")" + name + "\"}")["value"];
    }
    int lives() { return field(plane, "TriggerDetectorPlane", "lives"); }
    bool shown(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + "\"}")["activeInHierarchy"];
    }
    bool exists(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + "\"}")["exists"];
    }
    std::string text(const std::string& path) {
        return ok(R"({"cmd":"text","path":")" + path + "\"}")["text"];
    }
    Json pose(const std::string& path) { return ok(R"({"cmd":"pose","path":")" + path + "\"}"); }
    static Vec3 vec(const Json& j) {
        return {j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    static Quat quat(const Json& j) {
        return {j[3].get<float>(), j[0].get<float>(), j[1].get<float>(), j[2].get<float>()};
    }
    /// The explosions left in the scene, by their positions.
    std::vector<Vec3> explosions() {
        std::vector<Vec3> out;
        const Json found = ok(R"({"cmd":"find","name":"Explosion"})");
        for (const Json& p : found["paths"])
            out.push_back(vec(pose(p.get<std::string>())["position"]));
        return out;
    }
    /// Steps frames until `done`, at most `limit` of them; false if it never came.
    template <typename F> bool until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    /// Flies on until the plane is down; where it was in its last frame.
    Vec3 fly_until_crash(int limit) {
        Vec3 last = vec(pose(plane)["position"]);
        Quat facing = quat(pose(plane)["rotation"]);
        const bool down = until(
            [&] {
                if (!shown(plane)) return true;
                last = vec(pose(plane)["position"]);
                facing = quat(pose(plane)["rotation"]);
                return false;
            },
            limit);
        EXPECT_TRUE(down) << "the plane never crashed";
        last_facing = facing;
        return last;
    }
    /// Checks a crash that leaves lives: one more explosion where the plane was, the plane gone
    /// for half a second, then back at its spawn point, still facing as it crashed.
    void expect_comeback(int lives_left, size_t explosions_now) {
        EXPECT_EQ(lives(), lives_left);
        EXPECT_EQ(explosions().size(), explosions_now);
        EXPECT_EQ(text("Canvas/HUD/Lives/Label"), "LIVES " + std::to_string(lives_left) +
                                                      "  CRASHES " +
                                                      std::to_string(3 - lives_left));
        step(24); // 0.4 s
        EXPECT_FALSE(shown(plane)) << "back before half a second";
        ASSERT_TRUE(until([&] { return shown(plane); }, 12)) << "the plane did not come back";
        // Back at the spawn point, 40 m behind the start; it may have flown one frame since.
        const Vec3 at = vec(pose(plane)["position"]);
        EXPECT_LT(glm::distance(at, Vec3(0, 40, -40)), layout::plane_speed / 60 + 0.05f);
        EXPECT_GT(std::fabs(glm::dot(quat(pose(plane)["rotation"]), last_facing)), 0.999f)
            << "it keeps the heading it crashed with";
    }

    Quat last_facing{1, 0, 0, 0};
};

} // namespace

TEST_F(FlightDrive, ThePlaneFliesAGateThenThreeCrashesOfAnyKindEndTheFlight) {
    // Straight and level through the first gate's opening.
    step(360);
    EXPECT_GT(vec(pose(plane)["position"]).z, layout::hurdle_spacing + 10);
    EXPECT_EQ(lives(), 3);
    EXPECT_TRUE(shown(plane));
    EXPECT_EQ(text("Canvas/HUD/Lives/Label"), "LIVES 3  CRASHES 0");
    EXPECT_EQ(text("Canvas/PlaneControls/Tuning/PitchValue/Label"), "25")
        << "the tuning read-outs show the sliders";

    // Up and down again: the plane comes out low and meets the second gate's bottom bar.
    stick("PlaneStick", 0, 1);
    step(20);
    stick("PlaneStick", 0, -1);
    step(20);
    stick("PlaneStick", 0, 0);
    const Vec3 hurdle = fly_until_crash(600);
    EXPECT_NEAR(hurdle.z, 2 * layout::hurdle_spacing, layout::hurdle_bar / 2 + 4)
        << "it hit the gate";
    EXPECT_LT(hurdle.y, 40 - layout::hurdle_opening / 2 + 1) << "below the opening";
    expect_comeback(2, 1);
    ASSERT_FALSE(explosions().empty());
    EXPECT_LT(glm::distance(explosions()[0], hurdle), 3) << "the explosion is where the plane was";

    // Nose down into the ground, twice.
    stick("PlaneStick", 0, -1);
    const Vec3 ground = fly_until_crash(900);
    EXPECT_LT(ground.y, 6);
    expect_comeback(1, 2);
    fly_until_crash(900);

    // The third crash ends the flight: no plane comes back, its controls go, and the level
    // controller's failure panel follows a second later.
    EXPECT_EQ(lives(), 0);
    EXPECT_EQ(explosions().size(), 3u);
    EXPECT_EQ(text("Canvas/HUD/Lives/Label"), "LIVES 0  CRASHES 3");
    EXPECT_FALSE(shown("Canvas/PlaneControls"));
    EXPECT_EQ(error(R"({"cmd":"axis","joystick":"PlaneStick","x":0,"y":0})"),
              "no active on-screen joystick named 'PlaneStick'")
        << "the stick went with them";
    EXPECT_TRUE(shown("Canvas/DrivingCanvas"));
    EXPECT_FALSE(shown("Canvas/LevelFailedPanel"));
    step(66);
    EXPECT_TRUE(shown("Canvas/LevelFailedPanel"));
    step(120);
    EXPECT_FALSE(shown(plane)) << "no plane after the last life";
    EXPECT_EQ(explosions().size(), 3u);
}

TEST_F(FlightDrive, TwoLandingsPutThePlayerInTheKorvaCarsAndTheThirdCompletesTheFlight) {
    for (int car = 0; car < 2; ++car) {
        SCOPED_TRACE(car);
        const std::string korva = "Flight/KorvaCar" + std::to_string(car);
        // Level all the way: over the gates' openings (or back from the pad) to the arch.
        ASSERT_TRUE(
            until([&] { return field(plane, "TriggerDetectorPlane", "i") == car + 1; }, 1800))
            << "the plane never landed";
        EXPECT_EQ(lives(), 3) << "no gate touched on the way";
        EXPECT_TRUE(shown(korva));
        EXPECT_EQ(field(plane, "TriggerDetectorPlane", "selectedVehicle"), korva);
        EXPECT_TRUE(shown("Canvas/DrivingCanvas"));
        EXPECT_EQ(text("Canvas/HUD/Cars/Label"), "KORVA CARS " + std::to_string(car + 1) + "/2");
        // The set piece is put away after the three spawn bursts.
        step(50);
        EXPECT_FALSE(shown("Flight/PlaneComponents"));
        EXPECT_FALSE(shown("Flight/AIplane1"));
        EXPECT_EQ(field("Boost", "BoostController", "currentCar"), korva)
            << "the Korva car is the boost's target";
        // Gas onto the pad: the plane takes off again, back towards the arch, and the car goes
        // five seconds later.
        ok(R"({"cmd":"button","name":"Gas","down":true})");
        ASSERT_TRUE(until([&] { return shown("Flight/PlaneComponents"); }, 900))
            << "the pad never launched the plane";
        ok(R"({"cmd":"button","name":"Gas","down":false})");
        EXPECT_FALSE(shown("Canvas/DrivingCanvas"));
        step(2);
        EXPECT_LT(vec(pose(plane)["velocity"]).z, -layout::plane_speed + 0.1f)
            << "flying back to the arch";
        step(288);
        EXPECT_TRUE(shown(korva));
        step(20);
        EXPECT_FALSE(shown(korva));
    }
    ASSERT_TRUE(
        until([&] { return field("Game", "GameManager", "levelComplete").get<bool>(); }, 1800))
        << "the third landing did not complete the flight";
    EXPECT_EQ(field(plane, "TriggerDetectorPlane", "i"), 2) << "no third car";
    EXPECT_FALSE(shown("Canvas/PlaneCanvas"));
    EXPECT_FALSE(shown("Canvas/DrivingCanvas/Controls/Gas")) << "the driving buttons go";
    EXPECT_TRUE(until([&] { return shown("Canvas/LevelCompletePanel"); }, 600));
    EXPECT_FALSE(shown("Canvas/LevelCompletePanel/NextBtn")) << "nothing after the last level";
}

TEST_F(FlightDrive, TheArrowKeysFlyThePlaneTheWayTheyPoint) {
    const auto hold = [&](const char* key) {
        ok(std::string(R"({"cmd":"key","key":")") + key + "\"}");
        step(60);
        ok(std::string(R"({"cmd":"key","key":")") + key + R"(","down":false})");
        step(30);
        return vec(pose(plane)["velocity"]);
    };
    const Vec3 right = hold("RightArrow");
    EXPECT_GT(right.x, 3) << "turned right";
    const Vec3 left = hold("LeftArrow");
    EXPECT_LT(left.x, right.x - 3) << "turned back left";
    EXPECT_NEAR(glm::length(left), layout::plane_speed, 0.1f) << "at the plane's own speed";
    EXPECT_GT(hold("UpArrow").y, 3) << "nose up";
}

TEST_F(FlightDrive, TheShipBlowsUpTheAsteroidInItsWayAndReachesTheVictoryGate) {
    ok(R"({"cmd":"click","path":"Canvas/HUD/ShipBtn"})");
    step();
    ASSERT_TRUE(shown(ship));
    EXPECT_FALSE(shown("Flight"));
    EXPECT_FALSE(shown("Canvas/PlaneControls"));
    const Vec3 start = vec(pose(ship)["position"]);

    // A turn to the left and back with the stick: 0.6° a step each way, level again at the end.
    stick("Pitch", -1, 0);
    step(12);
    EXPECT_GT(field(ship, "ShipController", "rotate_value").get<float>(), 5);
    stick("Pitch", 1, 0);
    step(12);
    stick("Pitch", 0, 0);
    EXPECT_NEAR(field(ship, "ShipController", "rotate_value").get<float>(), 0, 1e-3f)
        << "as many steps right as left";

    // Straight on into the first rock: one explosion where it was, and it is gone.
    const std::string rock = "Space/Asteroids/Asteroid0";
    const Vec3 rock_at = vec(pose(rock)["position"]);
    ASSERT_TRUE(until([&] { return !exists(rock); }, 900)) << "the asteroid was never hit";
    const std::vector<Vec3> booms = explosions();
    ASSERT_EQ(booms.size(), 1u);
    EXPECT_LT(glm::distance(booms[0], rock_at), 0.01f);
    EXPECT_LT(vec(pose(ship)["position"]).z, rock_at.z) << "blown up before the ship got there";

    // Boost to the gate. Every explosion on the way is one rock gone.
    ok(R"({"cmd":"click","path":"Canvas/ShipControls/Boost"})");
    EXPECT_TRUE(field(ship, "ShipController", "boosting").get<bool>());
    EXPECT_FALSE(field("PlayerCar", "TriggerDetector", "victoryTrigger").get<bool>());
    EXPECT_FALSE(shown("Canvas/HUD/Victory"));
    ASSERT_TRUE(until(
        [&] { return field("PlayerCar", "TriggerDetector", "victoryTrigger").get<bool>(); }, 1800))
        << "the gate was never reached";
    EXPECT_NEAR(vec(pose(ship)["position"]).z - start.z, 800, 10);
    step();
    EXPECT_TRUE(shown("Canvas/HUD/Victory"));
    EXPECT_NE(text("Canvas/HUD/Ship/Label").find("BOOST"), std::string::npos);
    int gone = 0;
    for (int i = 0; i < 40; ++i)
        gone += !exists("Space/Asteroids/Asteroid" + std::to_string(i));
    EXPECT_EQ(explosions().size(), size_t(gone)) << "one explosion for each asteroid";
    EXPECT_TRUE(exists(ship)) << "the breaker goes after its hits, the ship stays";
    EXPECT_FALSE(exists("Space/Ship/Breaker"));
}

TEST_F(FlightDrive, TheStickOperationsAndTheRivalsTurnFactorAreReachableByCall) {
    ok(R"({"cmd":"call","path":")" + std::string(plane) +
       R"(","component":"AxisControls","op":"Roll","arg":[0.5,0]})");
    ok(R"({"cmd":"call","path":")" + std::string(plane) +
       R"(","component":"AxisControls","op":"Pitch","arg":[0,-0.25]})");
    EXPECT_FLOAT_EQ(field(plane, "AxisControls", "roll").get<float>(), -0.5f);
    EXPECT_FLOAT_EQ(field(plane, "AxisControls", "pitch").get<float>(), 0.25f);
    // The turn factor is the cosine of the angle to the point: 1 straight ahead, -1 behind.
    const Json at = pose("Flight/Rival");
    const Vec3 p = vec(at["position"]), ahead = p + quat(at["rotation"]) * Vec3(0, 0, 10);
    const auto factor = [&](const Vec3& v) {
        return ok(fmt::format(R"({{"cmd":"call","path":"Flight/Rival","component":"DummyMotion",)"
                              R"("op":"SlowOnTurn","arg":[{},{},{}]}})",
                              v.x, v.y, v.z))["value"]
            .get<float>();
    };
    EXPECT_NEAR(factor(ahead), 1, 1e-3);
    EXPECT_NEAR(factor(2.0f * p - ahead), -1, 1e-3);
}

TEST_F(FlightDrive, TheRivalLapsItsLoop) {
    const Vec3 start = vec(pose("Flight/Rival")["position"]);
    int passed = 0, last = 0;
    // 16 waypoints round a 40 m circle: a lap is about 250 m.
    for (int s = 0; s < 40 && passed < 20; ++s) {
        step(30);
        const int now = field("Flight/Rival", "DummyMotion", "index_");
        passed += (now - last + 16) % 16;
        last = now;
    }
    EXPECT_GE(passed, 17) << "round the loop and on past its start";
    EXPECT_LT(glm::distance(vec(pose("Flight/Rival")["position"]), start), 90)
        << "it stays on its circle";
}
