// Level 45, Korva. Everything runs along +Z over flat land: the start road with its coins ends on
// a pad that swaps the player's car for the plane; the plane flies three gates to the landing
// arch, which puts the player in a Korva car facing back the way the plane came; the car drives
// back under the gates onto the launch pad, which sends the plane off again just past the first
// gate. The second Korva car does the same, and the third landing completes the level.

#include "gen/levels/korva.h"

#include "gen/flight/flight.h"
#include "gen/flight/looks.h"
#include "gen/mode1_flight_ui.h"

#include <algorithm>
#include <string>

namespace sky::content::levels {

namespace {

using namespace flight;
namespace ui = mode1::flight_ui;
using namespace korva;

constexpr float road_half_width = 8;
constexpr float korva_road_end = 430; // the Korva road runs on past the pad

// A strip of road drawn on the land from `z0` to `z1`.
ObjectBuilder road(const std::string& name, float z0, float z1) {
    return ObjectBuilder(name)
        .position(0, 0.02f, (z0 + z1) / 2)
        .component("MeshRenderer",
                   looks("quad", {2 * road_half_width, 1, z1 - z0}, std::string("Road")));
}

// The nine pieces of the driving screen the last landing puts away.
std::vector<Path> nine_driving_buttons() {
    const Path controls = "DrivingCanvas/Controls";
    return {controls / "Left",         controls / "Right", controls / "Brake",
            controls / "Gas",          controls / "NoS",   controls / "BoostRing",
            "DrivingCanvas/SpeedWarp", "UI/HUD/BoostBar",  "UI/HUD/RespawnBtn"};
}

// A timeline that switches `paths` on (or off) as soon as its object comes up, every time.
ObjectBuilder switcher(const std::string& name, const std::vector<Path>& paths, bool on) {
    Json actions = Json::array();
    for (const Path& p : paths)
        actions.push_back({{"time", 0}, {on ? "activate" : "deactivate", p.str()}});
    return ObjectBuilder(name).component("Timeline",
                                         {{"playOnEnable", true}, {"actions", actions}});
}

ObjectBuilder coins() {
    ObjectBuilder c("Coins");
    for (int k = 0; k < 10; ++k)
        c.child(ObjectBuilder("Coin" + std::to_string(k))
                    .tag("Coins")
                    .position(0, 1, 40 + 10.0f * float(k))
                    .component("BoxCollider", {{"size", {1.5, 1.5, 0.5}}, {"isTrigger", true}})
                    .component("MeshRenderer",
                               {{"mesh", "coin"}, {"size", {1, 1, 0.15}}, {"material", "Coin"}}));
    return c;
}

// The line the autopilot follows: the start road to the pad, the flight through the gates to
// the arch (airborne), then the Korva road back to the launch pad and a little past it.
ObjectBuilder centre_line() {
    Json points = Json::array(), speeds = Json::array(), airborne = Json::array();
    auto add = [&](float y, float z, float kmh, bool air) {
        points.push_back({0, y, z});
        speeds.push_back(kmh);
        airborne.push_back(air ? 1 : 0);
    };
    for (float z = 10; z <= start_pad_z + 20; z += 40)
        add(0, z, 80, false);
    add(plane_height, plane_start_z, 100, true);
    for (int h = 1; h <= hurdle_count; ++h)
        add(plane_height, plane_start_z + hurdle_spacing * float(h), 100, true);
    add(plane_height, arch_z, 100, true);
    for (float z = car_spawn_z; z >= korva_road_end; z -= 60)
        add(0, z, 90, false);
    return ObjectBuilder("Line").component(
        "CentreLine", {{"points", points}, {"speeds", speeds}, {"airborne", airborne}});
}

} // namespace

LevelLayout korva_layout() {
    const Path at = level_path(korva_level);
    const Path set_piece = at / "PlaneComponents";
    LevelLayout out;
    out.spawn = {0, 0.5f, 10, 0};
    out.start_camera = {14, 7, -14, -30};

    auto& o = out.objects;
    // The land itself is the ground the cars drive on and the plane crashes into.
    o.push_back(crash_ground("Land", {0, 0, 600}, 600, 2000, true));
    o.push_back(road("StartRoad", 0, start_pad_z + 10));
    o.push_back(road("KorvaRoad", korva_road_end, car_spawn_z + 20));
    o.push_back(coins());
    o.push_back(
        flight::volume("CheckPoint0", "CheckPoint", {0, 2, 0}, {16, 4, 1}).position(0, 0, 100));
    o.push_back(launch_pad("StartPad", {0, 0, start_pad_z}));

    ObjectBuilder plane =
        plane_set_piece(set_piece, {0, plane_height, plane_start_z},
                        {.joystick = ui::plane_stick,
                         .pitchSlider = ui::pitch_slider,
                         .rollSlider = ui::roll_slider,
                         .pitchText = ui::pitch_text,
                         .rollText = ui::roll_text,
                         .controlCanvas = ui::plane_controls,
                         .planeCanvas = ui::plane_canvas,
                         .drivingButtons = nine_driving_buttons()},
                        {.carSpawn = at / "CarSpawn",
                         .bursts = {at / "SpawnBursts" / "Burst0", at / "SpawnBursts" / "Burst1",
                                    at / "SpawnBursts" / "Burst2"},
                         .korvaCars = {at / "KorvaCar0", at / "KorvaCar1"},
                         .explosion = "PlaneExplosion"});
    // The flight controls come up with the plane each time it takes off.
    plane.inactive().child(switcher("ShowControls", {ui::plane_controls, ui::plane_canvas}, true));
    o.push_back(std::move(plane));

    // The escorts fly long loops either side of the course.
    for (const float side : {-1.0f, 1.0f}) {
        const std::string name = side < 0 ? "AIplane1" : "AIplane2";
        const float x = 45 * side, out_x = 130 * side;
        o.push_back(escort_plane(name, at / name, {0, 0, plane_start_z},
                                 {{x, plane_height + 6, -60},
                                  {x, plane_height + 6, arch_z - plane_start_z + 60},
                                  {out_x, plane_height + 20, arch_z - plane_start_z + 120},
                                  {out_x, plane_height + 20, -120}},
                                 plane_speed)
                        .inactive());
    }
    o.push_back(landing_arch("Landing", {0, 0, arch_z}));
    // Each Korva car comes down facing back along the road, towards its launch pad.
    o.push_back(ObjectBuilder("CarSpawn").position(0, 1, car_spawn_z).rotation(0, 180, 0));
    o.push_back(spawn_bursts("SpawnBursts", {0, 0, car_spawn_z}));
    // Facing -Z, its launch point is 60 m back towards the start, facing +Z: just past the first
    // gate, on the plane's line.
    o.push_back(launch_pad("KorvaPad", {0, 0, korva_pad_z, 180}));
    const KorvaRefs refs{.planeComponents = set_piece,
                         .launchPoint = at / "KorvaPad" / "LaunchPoint",
                         .escort1 = at / "AIplane1",
                         .escort2 = at / "AIplane2"};
    for (int k = 0; k < 2; ++k) {
        const std::string name = "KorvaCar" + std::to_string(k);
        ObjectBuilder car = korva_car(3 + k, name, at / name, {0, 1, car_spawn_z, 180}, refs);
        // On the ground the flight controls go.
        car.child(switcher("HideFlightControls", {ui::plane_controls, ui::plane_canvas}, false));
        o.push_back(std::move(car));
    }
    o.push_back(centre_line());
    return out;
}

std::vector<std::pair<Path, std::string>> outside_objects() {
    std::vector<std::pair<Path, std::string>> out;
    for (const Path& p : nine_driving_buttons())
        out.emplace_back(p, "");
    out.insert(out.end(), {{ui::plane_controls, ""},
                           {ui::plane_stick, "Joystick"},
                           {ui::pitch_slider, "Slider"},
                           {ui::roll_slider, "Slider"},
                           {ui::pitch_text, "Text"},
                           {ui::roll_text, "Text"},
                           {ui::plane_canvas, ""},
                           {ui::ship_controls, ""},
                           {ui::ship_rotate, "Slider"},
                           {Path("DrivingCanvas"), ""},
                           {Path("Main Camera"), ""}});
    return out;
}

void add_missing(Json& objects, const std::vector<std::pair<Path, std::string>>& wanted) {
    for (const auto& [path, component] : wanted) {
        Json* list = &objects;
        Json* found = nullptr;
        const std::string text = path.str();
        for (size_t from = 0; from <= text.size();) {
            const size_t slash = std::min(text.find('/', from), text.size());
            const std::string name = text.substr(from, slash - from);
            found = nullptr;
            for (Json& o : *list)
                if (o.value("name", "") == name) found = &o;
            if (!found) {
                list->push_back(ObjectBuilder(name).json());
                found = &list->back();
            }
            if (!found->contains("children")) (*found)["children"] = Json::array();
            list = &(*found)["children"];
            from = slash + 1;
        }
        if (component.empty() || !found) continue;
        bool has = false;
        for (const Json& c : found->value("components", Json::array()))
            has = has || c.value("type", "") == component;
        if (!has) (*found)["components"].push_back({{"type", component}});
    }
}

void add_outside(Json& scene) {
    add_missing(scene["objects"], outside_objects());
    for (const Json& t : scene.value("templates", Json::array()))
        if (t.value("name", "") == "PlaneExplosion") return;
    scene["templates"].push_back(explosion_template("PlaneExplosion").json());
}

} // namespace sky::content::levels
