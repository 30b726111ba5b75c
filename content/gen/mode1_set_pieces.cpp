// The set pieces of the gameplay scene outside the levels' own objects: what the intros ride and
// show (the dolly ride of level 1, the helicopter of level 2, the racing cars of level 3, the
// ships of levels 26 and 27), the level-25 spaceship with its beam and fighter, the intro
// timelines and sounds.
//
// A level's own props hang under its spawn point, which is active only while that level is
// played: the objects the game finds by name ("heli", "HeliCutScene", "HeliLevel2",
// "HeliCutSceneDollyCart", "Fighter") are then found in their own level only.

#include "gen/cars/cars.h"
#include "gen/levels/levels.h"
#include "gen/mode1.h"

#include <cmath>

namespace sky::content::mode1 {

namespace {

// How far above the road the levels put their spawn points.
constexpr float spawn_clearance = 0.5f;

Json looks(const std::string& mesh, Json size, Json material) {
    return {{"mesh", mesh}, {"size", std::move(size)}, {"material", std::move(material)}};
}
Json paint(const std::string& base, const std::string& colour) {
    return {{"base", base}, {"color", colour}};
}
ObjectBuilder part(const std::string& name, const std::string& mesh, Json size, Json material) {
    return ObjectBuilder(name).component("MeshRenderer",
                                         looks(mesh, std::move(size), std::move(material)));
}
Json keys_state(const std::string& name, const std::string& property, Json keys, bool loop = false,
                const std::string& path = "") {
    return {{"name", name},
            {"loop", loop},
            {"curves",
             {{{"path", path},
               {"property", property},
               {"interpolation", "smooth"},
               {"keys", std::move(keys)}}}}};
}

// A helicopter, nose along +Z: cabin, tail boom, skids, and rotors that turn.
ObjectBuilder helicopter(const std::string& name, const std::string& colour) {
    const Json body = paint("CarPaint", colour);
    const Json dark = paint("Metal", "#2b2f36");
    return ObjectBuilder(name)
        .child(part("Cabin", "sphere", {2.6, 2.4, 5.2}, body))
        .child(part("Window", "sphere", {2.0, 1.4, 2.0}, "Glass").position(0, 0.4f, 1.7f))
        .child(part("Boom", "box", {0.5, 0.5, 5.5}, body).position(0, 0.4f, -4.6f))
        .child(part("Fin", "wedge", {0.2, 1.6, 1.2}, body).position(0, 1.1f, -7))
        .child(part("SkidLeft", "box", {0.15, 0.15, 4.2}, dark).position(-1.1f, -1.6f, 0))
        .child(part("SkidRight", "box", {0.15, 0.15, 4.2}, dark).position(1.1f, -1.6f, 0))
        .child(part("Rotor", "box", {11, 0.08, 0.45}, dark)
                   .position(0, 1.45f, 0)
                   .component("AutoRotate", {{"RotationSpeed", {0, 900, 0}}}))
        .child(part("TailRotor", "box", {0.08, 2.0, 0.3}, dark)
                   .position(0.3f, 1.1f, -7.2f)
                   .component("AutoRotate", {{"RotationSpeed", {1200, 0, 0}}}));
}

// A fighter jet, nose along +Z.
ObjectBuilder fighter(const std::string& name) {
    const Json grey = paint("Metal", "#7d8796");
    return ObjectBuilder(name)
        .child(part("Fuselage", "box", {1.3, 1.1, 8}, grey))
        .child(part("Nose", "cone", {1.1, 2.4, 1.1}, grey).position(0, 0, 5.2f).rotation(90, 0, 0))
        .child(part("Canopy", "sphere", {0.9, 0.7, 2.2}, "Glass").position(0, 0.7f, 2))
        .child(part("Wings", "box", {9, 0.15, 2.6}, grey).position(0, -0.1f, -0.6f))
        .child(part("Tail", "box", {3.6, 0.12, 1.2}, grey).position(0, 0.1f, -3.6f))
        .child(part("Fin", "wedge", {0.15, 1.8, 1.6}, grey).position(0, 1.2f, -3.4f));
}

// A flying saucer: a wide disc, a dome and a ring of lights underneath.
ObjectBuilder saucer(const std::string& name, float d, const std::string& colour) {
    ObjectBuilder s(name);
    s.child(part("Disc", "cylinder", {d, d * 0.12f, d}, paint("Metal", colour)))
        .child(part("Dome", "sphere", {d * 0.45f, d * 0.3f, d * 0.45f}, "Glass")
                   .position(0, d * 0.08f, 0));
    for (int k = 0; k < 8; ++k) {
        const float a = 6.2832f * float(k) / 8;
        s.child(
            part("Light" + std::to_string(k), "sphere", {d * 0.06f, d * 0.06f, d * 0.06f}, "Lamp")
                .position(0.4f * d * std::cos(a), -d * 0.06f, 0.4f * d * std::sin(a)));
    }
    return s;
}

} // namespace

std::vector<ObjectBuilder> spawn_set_pieces(int level) {
    std::vector<ObjectBuilder> out;
    const float fx = finish_of(level)[0], fy = finish_of(level)[1], fz = finish_of(level)[2];
    // The finish in the spawn point's own axes.
    const Json s = near_spawn(level, 0, 0, 0);
    const float yaw = spawn_yaw(level) * 3.14159265f / 180;
    const float dx = fx - s[0].get<float>(), dz = fz - s[2].get<float>();
    const float ahead = dx * std::sin(yaw) + dz * std::cos(yaw);
    const float right = dx * std::cos(yaw) - dz * std::sin(yaw);
    const float up = fy - s[1].get<float>();
    switch (level) {
    case 0: {
        // The car glides 40 m down the road on a dolly while the cameras look on; a helicopter
        // waits over the finish and lifts off when the car gets there. The dolly holds the car
        // at the height it settles at on its springs: held lower, the springs push it up all
        // the ride, and the brake to the track after the hand-over (which pulls a rising car
        // backwards) would send it rolling back off the start.
        constexpr float ride = cars::ride_height - spawn_clearance;
        out.push_back(
            ObjectBuilder("DollyTrackLevel1")
                .component("DollyTrack", {{"points", {{0, ride, 0}, {0, ride, 20}, {0, ride, 40}}},
                                          {"smooth", true}}));
        out.push_back(ObjectBuilder("SkipSpot").position(0, 0, 40));
        out.push_back(
            helicopter("heli", "#d7261e")
                .position(right + 14, up + 12, ahead + 20)
                .rotation(0, -90, 0)
                .disabled_component("Animator",
                                    {{"states",
                                      {keys_state("Fly", "localPosition",
                                                  {{0, right + 14, up + 12, ahead + 20},
                                                   {3, right + 10, up + 22, ahead + 40},
                                                   {12, right - 60, up + 60, ahead + 200}})}}}));
        break;
    }
    case 1: {
        // The helicopter brings the car in on its hook, sets it down at the start and flies off.
        ObjectBuilder heli = helicopter("HeliLevel2", "#1f6fe5");
        heli.child(ObjectBuilder("HeliCutScene")
                       .position(0, -0.2f, -2.2f)
                       .component("MeshRenderer",
                                  looks("box", {2.2, 1.6, 0.15}, paint("CarPaint", "#184f9f")))
                       .disabled_component("Animator",
                                           {{"states",
                                             {keys_state("Open", "localRotation",
                                                         {{0, 0, 0, 0}, {1, -70, 0, 0}})}}}))
            .disabled_component("Animator",
                                {{"states",
                                  {keys_state("FlyAway", "localPosition",
                                              {{0, 0, 0, 0}, {2, 0, 6, 4}, {10, 30, 60, 160}})}}});
        // The car rides on a cradle under the hook, its wheels on the cradle's deck, so that it
        // hangs still instead of falling in place all the way; the cradle comes down flush with
        // the road and stays there when the helicopter leaves.
        constexpr float hook = -3.6f, settle = cars::ride_height;
        out.push_back(
            ObjectBuilder("HeliTrack")
                .component("DollyTrack",
                           {{"points",
                             {{0, 28, -70}, {0, 14, -30}, {0, settle - spawn_clearance - hook, 0}}},
                            {"smooth", true}}));
        out.push_back(
            ObjectBuilder("HeliCutSceneDollyCart")
                .position(0, 28, -70)
                .disabled_component("DollyCart", {{"path", ref(spawn_path(1) / "HeliTrack")},
                                                  {"speed", 8},
                                                  {"alignToPath", false}})
                .child(std::move(heli))
                .child(ObjectBuilder("Hook").position(0, hook, 0))
                .child(part("Cable", "cylinder", {0.06, 2.4, 0.06}, "Metal").position(0, -2.3f, 0))
                .child(part("Cradle", "box", {2.6, 0.2, 5}, paint("Metal", "#c9501c"))
                           .position(0, hook - settle - 0.1f, 0)
                           .component("BoxCollider", {{"size", {2.6, 0.2, 5}}})));
        out.push_back(ObjectBuilder("SkipSpot"));
        break;
    }
    case 2:
        // Two rivals race off ahead while the camera swings round the start.
        for (int k = 0; k < 2; ++k) {
            const float x = k == 0 ? -4.5f : 4.5f;
            out.push_back(
                part("CutSceneCar" + std::to_string(k + 1) + "Level3", "car_body", {1.9, 1.1, 4.5},
                     paint("CarPaint", k == 0 ? "#f2c230" : "#20b36b"))
                    .position(x, -0.4f, 8)
                    .component(
                        "Animator",
                        {{"states",
                          {keys_state("Drive", "localPosition",
                                      {{0, x, -0.4, 8}, {10, x, -0.4, 8 + 260.0f + 30 * k}})}},
                         {"defaultState", "Drive"}}));
        }
        break;
    case 24: {
        // The spaceship hangs over the finish with its beam; the fighter closes in from behind.
        ObjectBuilder ship = saucer("SpaceShip", 26, "#9aa4b5");
        ship.position(right, up + 26, ahead)
            .disabled_component("SpaceShipMoveToSpace",
                                {{"PositionB", ref(spawn_path(24) / "Space")}, {"speed", 25}});
        out.push_back(std::move(ship));
        out.push_back(ObjectBuilder("Space").position(right + 200, up + 700, ahead + 900));
        out.push_back(part("Beam", "cylinder", {5, 26, 5},
                           Json{{"shader", "transparent"}, {"color", {0.45, 0.95, 1, 0.35}}})
                          .inactive()
                          .position(right, up + 12, ahead));
        out.push_back(
            fighter("Fighter").position(0, 40, -120).component("MoveTowards", {{"speed", 14}}));
        break;
    }
    case 25:
        // A ship lowers the car onto the start and leaves.
        out.push_back(
            saucer("DropShip", 16, "#7a3fe0")
                .inactive()
                .component(
                    "Animator",
                    {{"states",
                      {keys_state(
                          "Arrive", "localPosition",
                          {{0, 0, 80, -60}, {10, 0, 14, 0}, {13, 0, 14, 0}, {20, 40, 120, 120}})}},
                     {"defaultState", "Arrive"}}));
        break;
    case 26: {
        // A second ship cruises past the start along its own track, trailing smoke.
        ObjectBuilder ship = fighter("SpaceShip2Lvl27");
        ship.scale(2.5f, 2.5f, 2.5f)
            .disabled_component("DollyCart", {{"path", ref(spawn_path(26) / "ShipTrackLvl27")},
                                              {"speed", 9},
                                              {"alignToPath", true}})
            .child(flame("SmokeLvl27", 0.8f).position(0, 0, -5));
        out.push_back(std::move(ship));
        out.push_back(
            ObjectBuilder("ShipTrackLvl27")
                .component(
                    "DollyTrack",
                    {{"points", {{-60, 30, -40}, {-10, 14, 20}, {20, 18, 120}, {10, 40, 260}}},
                     {"smooth", true}}));
        break;
    }
    default:
        break;
    }
    return out;
}

void add_set_pieces(SceneBuilder& scene) {
    // The intro timelines, started by the objective panel's play button (each off until then).
    ObjectBuilder intro("Intro");
    auto timeline = [&](int level, Json actions, const std::string& clip) {
        intro
            .child(ObjectBuilder("Timeline" + std::to_string(level))
                       .inactive()
                       .component("Timeline", {{"actions", std::move(actions)}}))
            .child(ObjectBuilder("Sound" + std::to_string(level))
                       .inactive()
                       .component("AudioSource", {{"clip", clip}, {"playOnAwake", true}}));
    };
    const std::string skip = hud::skip_btn.str();
    timeline(0,
             {{{"time", 0.01}, {"activate", "Cameras/VirtualCam1"}},
              {{"time", 10.25}, {"activate", skip}},
              {{"time", 11}, {"deactivate", "Cameras/VirtualCam1"}},
              {{"time", 11}, {"activate", "Cameras/VirtualCam2"}},
              {{"time", 22}, {"deactivate", "Cameras/VirtualCam2"}},
              {{"time", 22}, {"deactivate", skip}}},
             "Crowd");
    timeline(1, {{{"time", 12}, {"activate", skip}}, {{"time", 17.9}, {"deactivate", skip}}},
             "Helicopter");
    timeline(
        2,
        {{{"time", 0.01},
          {"play", {{"target", (spawn_path(2) / "CutSceneCar1Level3").str()}, {"state", "Drive"}}}},
         {{"time", 0.01},
          {"play",
           {{"target", (spawn_path(2) / "CutSceneCar2Level3").str()}, {"state", "Drive"}}}}},
        "EngineHum");
    timeline(3,
             {{{"time", 0.01}, {"activate", "Cameras/VirtualCam1Level4"}},
              {{"time", 9.9}, {"deactivate", "Cameras/VirtualCam1Level4"}}},
             "Fire");
    timeline(25,
             {{{"time", 0.01}, {"activate", (spawn_path(25) / "DropShip").str()}},
              {{"time", 20}, {"deactivate", (spawn_path(25) / "DropShip").str()}}},
             "Stealth");
    timeline(
        26,
        {{{"time", 39.4}, {"deactivate", (spawn_path(26) / "SpaceShip2Lvl27/SmokeLvl27").str()}}},
        "Stealth");
    scene.object(intro);
}

} // namespace sky::content::mode1
