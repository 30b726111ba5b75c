// The gameplay scene's cameras: each level's intro camera and the countdown's cue on its spawn
// point, the follow camera, the intros' virtual cameras, the level-25 ending camera and the
// completion reward's camera.

#include "gen/mode1.h"

#include <algorithm>
#include <cmath>

namespace sky::content::mode1 {

namespace {
constexpr float camera_pi = 3.14159265f;
} // namespace

// The intro camera as a child of its spawn point: the level's start pose, and a slow swing in
// towards the car while the intro runs (the animator runs in game time, so it waits behind the
// objective panel).
ObjectBuilder start_camera(int level, const levels::LevelLayout& layout) {
    const levels::Pose& s = layout.spawn;
    const levels::Pose& c = layout.start_camera;
    const float yaw = -s.yaw * camera_pi / 180;
    const float dx = c.x - s.x, dz = c.z - s.z;
    const float lx = dx * std::cos(yaw) + dz * std::sin(yaw);
    const float lz = -dx * std::sin(yaw) + dz * std::cos(yaw);
    const float ly = c.y - s.y;
    // The end of the swing: a third closer, turned 25 degrees round the car.
    const float turn = 25 * camera_pi / 180;
    const float ex = 0.67f * (lx * std::cos(turn) + lz * std::sin(turn));
    const float ez = 0.67f * (-lx * std::sin(turn) + lz * std::cos(turn));
    const float length = std::max(4.0f, hand_over_time(level));
    return ObjectBuilder("StartCamera")
        .position(lx, ly, lz)
        .rotation(layout.start_camera_pitch, c.yaw - s.yaw, 0)
        .component("VirtualCamera", {{"priority", 10},
                                     {"lookAt", ref(spawn_path(level))},
                                     {"lookAtOffset", {0, 0.8, 0}},
                                     {"fieldOfView", 55}})
        .component("Animator",
                   {{"states",
                     {{{"name", "Sweep"},
                       {"length", length},
                       {"curves",
                        {{{"property", "localPosition"},
                          {"interpolation", "smooth"},
                          {"keys", {{0, lx, ly, lz}, {length, ex, 0.8f * ly, ez}}}}}}}}},
                    {"defaultState", "Sweep"}});
}

// The countdown's cue: 6 s before the hand-over, so "GO" comes with control; levels that hand
// over sooner start it at once.
ObjectBuilder countdown_cue(int level) {
    const float at = std::max(0.01f, hand_over_time(level) - 6);
    return ObjectBuilder("Countdown")
        .component(
            "Timeline",
            {{"actions",
              {{{"time", at},
                {"call",
                 {{"target", "Game"}, {"component", "GameManager"}, {"op", "StartingCamera"}}}}}}});
}

// The follow camera, the intros' virtual cameras (each switched on by its intro's timeline), the
// ending camera of level 25 and the camera of the completion reward.
ObjectBuilder cameras_root() {
    const Json cam1 = near_spawn(0, 9, 5, 46);
    const std::array<float, 3> f = finish_of(24);
    return ObjectBuilder("Cameras")
        .child(ObjectBuilder("Follow").inactive().component(
            "FollowCamera", {{"target", ref(car_path(0))}, {"mainCamera", ref("Main Camera")}}))
        .child(ObjectBuilder("VirtualCam1")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 20},
                                                {"followOffset", {5, 2.5, -9}},
                                                {"lookAtOffset", {0, 0.6, 0}},
                                                {"fieldOfView", 50}}))
        .child(ObjectBuilder("VirtualCam2")
                   .inactive()
                   .position(cam1[0].get<float>(), cam1[1].get<float>(), cam1[2].get<float>())
                   .component("VirtualCamera", {{"priority", 20}, {"fieldOfView", 45}}))
        .child(ObjectBuilder("VirtualCam1Level4")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 20},
                                                {"followOffset", {-7, 4, -10}},
                                                {"lookAtOffset", {0, 0.6, 0}},
                                                {"fieldOfView", 55}}))
        .child(ObjectBuilder("VirtualCamsLevel25")
                   .inactive()
                   .position(f[0] + 40, f[1] + 8, f[2] - 60)
                   .component("VirtualCamera", {{"priority", 30},
                                                {"lookAt", ref(spawn_path(24) / "SpaceShip")},
                                                {"fieldOfView", 50}}))
        .child(ObjectBuilder("RewardCamera")
                   .inactive()
                   .component("VirtualCamera", {{"priority", 30},
                                                {"follow", ref("Cameras/Follow")},
                                                {"followOffset", {0, 2.5, -3}},
                                                {"lookAt", ref("Cameras/Follow")},
                                                {"fieldOfView", 60}}));
}

} // namespace sky::content::mode1
