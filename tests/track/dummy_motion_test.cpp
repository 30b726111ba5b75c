// The rival car on its path of waypoints: the loop, the turn factor that slows it at corners and
// stops it at right angles, the frame time that enters its move twice, and a broken path.

#include "builder/scene_builder.h"
#include "platform/core/fixture.h"
#include "track/dummy_motion.h"
#include "track/track_types.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <vector>

using namespace sky;
using namespace sky::test;
using content::ObjectBuilder;
using content::ref;
using content::SceneBuilder;

namespace {

class Rival : public SceneFixture {
protected:
    Rival() { track::register_track_types(); }

    /// Loads a car "Rival" at `at`, heading `yaw` degrees (0 is +z), with a path of the given
    /// waypoints "Path/W0", "Path/W1", ... and the extra fields of its DummyMotion.
    track::DummyMotion& load(const Vec3& at, float yaw, const std::vector<Vec3>& points,
                             Json fields = Json::object()) {
        SceneBuilder scene("Rival");
        ObjectBuilder path("Path");
        Json way = Json::array();
        for (size_t i = 0; i < points.size(); ++i) {
            const std::string name = "W" + std::to_string(i);
            path.child(ObjectBuilder(name).position(points[i].x, points[i].y, points[i].z));
            way.push_back(content::ref("Path/" + name));
        }
        scene.object(path);
        if (!fields.contains("wayPoint")) fields["wayPoint"] = way;
        scene.object(ObjectBuilder("Rival")
                         .position(at.x, at.y, at.z)
                         .rotation(0, yaw, 0)
                         .component("DummyMotion", fields));
        load_json(scene.text());
        return *car().get_component<track::DummyMotion>();
    }
    GameObject& car() { return *engine.find_path("Rival"); }
    Vec3 position() { return car().transform().position(); }
    Quat rotation() { return car().transform().rotation(); }
};

/// The corners of a hexagon of radius 20 about the origin, in driving order: each next corner
/// lies 60 degrees off the heading the car has on reaching the one before.
std::vector<Vec3> hexagon() {
    std::vector<Vec3> out;
    for (int k = 0; k < 6; ++k) {
        const float a = glm::radians(60.0f * float(k));
        out.emplace_back(20 * std::sin(a), 0, 20 * std::cos(a));
    }
    return out;
}

/// The heading, in degrees, from `from` towards `to`.
float yaw_towards(const Vec3& from, const Vec3& to) {
    return glm::degrees(std::atan2(to.x - from.x, to.z - from.z));
}

} // namespace

TEST_F(Rival, DrivesItsWaypointsInOrderAndLoopsBackToTheFirst) {
    const std::vector<Vec3> path = hexagon();
    struct Case {
        int start; ///< the waypoint it is placed on, facing the next
        std::vector<int> reached;
    };
    const Case cases[] = {
        {0, {0, 1, 2, 3, 4, 5, 0, 1, 2}},
        {4, {4, 5, 0, 1, 2, 3, 4, 5, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        const Vec3 from = path[size_t(c.start)];
        const Vec3 next = path[size_t(c.start + 1) % path.size()];
        auto& m = load(from, yaw_towards(from, next), path, {{"index_", c.start}, {"speed", 3000}});
        std::vector<int> reached;
        int index = c.start;
        for (int frame = 0; frame < 60 * 30 && reached.size() < c.reached.size(); ++frame) {
            step(1);
            if (m.index_ == index) continue;
            // Gone on from the waypoint it was heading for, having reached it.
            EXPECT_LT(glm::distance(position(), path[size_t(index)]), 0.25f) << "frame " << frame;
            reached.push_back(index);
            index = m.index_;
            ASSERT_EQ(m.target.get(),
                      &engine.find_path("Path/W" + std::to_string(index))->transform());
        }
        EXPECT_EQ(reached, c.reached);
    }
}

TEST_F(Rival, TheTurnFactorScalesBothLimitsAndTheFrameTimeEntersTheMoveTwice) {
    const float h = std::numbers::sqrt3_v<float> / 2, d = std::numbers::sqrt2_v<float> / 2;
    struct Case {
        float off;    ///< degrees between the heading (+z) and the waypoint
        Vec3 bearing; ///< the direction to it
        float factor; ///< its cosine
    };
    const Case cases[] = {{0, {0, 0, 1}, 1},  {60, {h, 0, 0.5f}, 0.5f}, {-60, {-h, 0, 0.5f}, 0.5f},
                          {90, {1, 0, 0}, 0}, {135, {d, 0, -d}, -d},    {180, {0, 0, -1}, -1}};
    const float speed = 600;
    for (const double dt : {1.0 / 60, 1.0 / 30}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::to_string(c.off) + " degrees off at " + std::to_string(1 / dt) +
                         " frames a second");
            const Vec3 at(5, 1, -3);
            const Vec3 goal = at + 10.0f * c.bearing;
            auto& m = load(at, 0, {goal}, {{"speed", speed}});
            EXPECT_NEAR(m.SlowOnTurn(goal), c.factor, 1e-5f);
            const Quat before = rotation();
            step(1, dt);
            const float f = static_cast<float>(dt);
            const float moved = glm::distance(at, goal) - glm::distance(position(), goal);
            EXPECT_NEAR(moved, speed * f * f * c.factor, 1e-4f);
            // Never past the waypoint's heading when turning towards it.
            const float turn = std::min(std::abs(speed * f * c.factor), std::abs(c.off));
            EXPECT_NEAR(math::angle(before, rotation()), turn, 0.06f);
            if (c.factor != 0) continue;
            // Square across its path: it never turns or moves.
            run_for(5, dt);
            EXPECT_EQ(position(), at);
            EXPECT_EQ(rotation(), before);
            EXPECT_EQ(m.index_, 0);
        }
    }
}

TEST_F(Rival, AtTheConstructorSpeedItBarelyMoves) {
    auto& m = load({0, 0, 0}, 0, {{0, 0, 5}});
    EXPECT_EQ(m.speed, 1);
    run_for(10);
    // 1 × dt × dt a frame: a sixth of a metre in ten seconds, nowhere near its waypoint.
    EXPECT_NEAR(position().z, 10.0f / 60, 1e-4f);
    EXPECT_EQ(m.index_, 0);
}

TEST_F(Rival, ARespawnStepMovesWithTheFrameTimeOnceAndNeitherAdvancesNorEases) {
    auto& m = load({0, 0, 0}, 0, {{0, 0, 3}, {0, 0, 10}}, {{"speed", 600}});
    step(1);
    EXPECT_EQ(m.speedCache, 600);
    m.speed = 1200; // pushed above its working speed by a scene event
    const float before = position().z;
    m.aiCarRespawn();
    // 1200 / 60 = 20 metres of limit: onto the waypoint 3 ahead, and it stays the target.
    EXPECT_LT(before, 1);
    EXPECT_EQ(position(), Vec3(0, 0, 3));
    EXPECT_EQ(m.index_, 0);
    EXPECT_EQ(m.speed, 1200);
    // The next frame goes on to the next waypoint without easing; the one after eases.
    step(1);
    EXPECT_EQ(m.index_, 1);
    EXPECT_EQ(m.speed, 1200);
    step(1);
    const float w = 1.0f / 3600;
    EXPECT_NEAR(m.speed, 1200 + (600 - 1200) * w, 1e-3f);
    EXPECT_NEAR(position().z, 3 + 1200 * w, 1e-4f);
}

TEST_F(Rival, APathItCannotStartOnIsReportedAndTheCarStandsStill) {
    struct Case {
        const char* what;
        Json fields;
        const char* says;
    };
    const Case cases[] = {
        {"no waypoints", {{"wayPoint", Json::array()}, {"speed", 600}}, "no waypoint 0"},
        {"start past the end", {{"index_", 2}, {"speed", 600}}, "no waypoint 2"},
        {"negative start", {{"index_", -1}, {"speed", 600}}, "no waypoint -1"},
        {"empty waypoint",
         {{"wayPoint", Json::array({content::no_ref()})}, {"speed", 600}},
         "is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LogCapture log;
        load({1, 2, 3}, 0, {{1, 2, 9}, {1, 2, 20}}, c.fields);
        run_for(1);
        EXPECT_TRUE(log.contains("Rival:DummyMotion")) << ::testing::PrintToString(log.lines);
        EXPECT_TRUE(log.contains(c.says)) << ::testing::PrintToString(log.lines);
        EXPECT_EQ(position(), Vec3(1, 2, 3));
    }
}
