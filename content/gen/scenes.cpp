#include "gen/scenes.h"

#include "gen/flight/flight_test.h"
#include "gen/main_menu.h"
#include "gen/splash.h"
#include "gen/test_track.h"

namespace sky::content {

namespace {
ObjectBuilder main_camera(float x, float y, float z) {
    return ObjectBuilder("Main Camera")
        .tag("MainCamera")
        .position(x, y, z)
        .component("Camera", {{"fieldOfView", 60}, {"far", 1500}})
        .component("CameraBrain");
}
} // namespace

std::vector<SceneBuilder> all_scenes() {
    std::vector<SceneBuilder> out;
    // The scene contents grow with the subsystems that fill them: the gameplay scene with its
    // levels, the test scene with its track.
    out.push_back(splash_scene());
    add_main_menu(out.emplace_back("MainMenu"));
    out.push_back(SceneBuilder("Mode1").object(main_camera(0, 3, -8)));
    out.push_back(SceneBuilder("Test Scene 1").object(main_camera(0, 3, -8)));
    add_test_track(out.back());
    add_flight_test(out.emplace_back("Flight Test"));
    return out;
}

} // namespace sky::content
