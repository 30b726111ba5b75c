#pragma once
// A played level with tagged volumes on its track: the gameplay scene of level_scene.h with a
// road the wheels ride on, the set pieces and a boost controller, the volumes laid out ahead of
// the level's spawn point, and the car handed over to a driver that holds the throttle down.

#include "level/level_fixture.h"
#include "level/level_manager.h"
#include "platform/anim/animator.h"
#include "platform/physics/colliders.h"
#include "platform/vehicle/follow_camera.h"
#include "track/boost_controller.h"
#include "track/trigger_detector.h"

#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace sky::test {

class TrackFixture : public LevelFixture {
protected:
    using TriggerDetector = track::TriggerDetector;

    /// The point `d` metres ahead of level `level`'s spawn point along its heading, `up` above
    /// the ground.
    static std::array<float, 3> ahead(int level, float d, float up = 1) {
        const float yaw = glm::radians(float(level));
        return {20.0f * float(level) + d * std::sin(yaw), up, d * std::cos(yaw)};
    }
    /// A volume across the road `d` metres ahead, facing along it.
    static LevelVolume across(int level, const std::string& name, const std::string& tag, float d,
                              std::array<float, 3> size = {12, 4, 1}) {
        return LevelVolume{name, tag, ahead(level, d), size, float(level)};
    }

    /// Loads level `level` with `volumes`, the road, the set pieces and the boost controller;
    /// the objective panel is up and time stands still.
    GameManager& load(int level, std::vector<LevelVolume> volumes = {}) {
        LevelSceneOptions o;
        o.volumes = std::move(volumes);
        o.road = true;
        o.set_pieces = true;
        o.boost = true;
        return play(level, 0, o);
    }
    /// Loads the level and plays its intro until the player has the car.
    GameManager& start_driving(int level, std::vector<LevelVolume> volumes = {}) {
        GameManager& g = load(level, std::move(volumes));
        press_play();
        for (int i = 0; i < 60 * 20 && !controller().canControl; ++i)
            step(1);
        EXPECT_TRUE(controller().canControl);
        seconds(0.5); // settled on its wheels
        return g;
    }
    /// Runs frames with the throttle held until `done` holds or `limit` frames have passed;
    /// returns whether it held.
    template <typename F> bool drive_until(F done, int limit = 60 * 30) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            controller().throttleInput = 1;
            step(1);
        }
        return done();
    }

    static TriggerDetector& td() { return *TriggerDetector::instance; }
    level::LevelManager& level_manager() {
        return *game().levels[size_t(game().lvlsIdx)]->get_component<level::LevelManager>();
    }
    bool piece_shown(const std::string& field) {
        return active("Levels/Level" + std::to_string(game().lvlsIdx) + "/SetPieces/" + field);
    }
    Collider& volume(const std::string& name) {
        return *obj("Track/" + name).get_component<Collider>();
    }
    FollowCamera& camera() { return *obj("Cameras/Follow").get_component<FollowCamera>(); }
    Animator& body_animator() { return *obj("Cars/Car0/Body").get_component<Animator>(); }
    static track::BoostController& boost() { return *track::BoostController::bc; }
    double time_scale() { return engine.clock().time_scale; }
};

} // namespace sky::test
