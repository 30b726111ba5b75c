/*
 * Gathers the scenes into one list, each either returned whole by its builder or added with just a
 * name and filled in place.
 */
#include "gen/scenes.h"

#include "gen/flight/flight_test.h"
#include "gen/main_menu.h"
#include "gen/mode1.h"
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
    out.push_back(splash_scene());
    add_main_menu(out.emplace_back("MainMenu"));
    mode1::add_mode1(out.emplace_back("Mode1"));
    out.push_back(SceneBuilder("Test Scene 1").object(main_camera(0, 3, -8)));
    // Fills the scene pushed just above, so it must run before another is added, or the track
    // would land in that one.
    add_test_track(out.back());
    add_flight_test(out.emplace_back("Flight Test"));
    return out;
}

} // namespace sky::content
