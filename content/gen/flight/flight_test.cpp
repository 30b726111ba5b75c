/*
 * Writes one scene with two sections: the plane course with its Korva cars under the root
 * "Flight", and the spaceship field under the root "Space". add_flight_test is the entry point;
 * the helpers above it return builders by value, and it copies their results into the scene.
 * Objects refer to each other by path text, so a renamed object needs the same change in each path
 * that spells it. The canvas's driving HUD and the list of its nine paths come from one function,
 * which keeps them in step. Timelines under "Modes" switch between the sections by activating one
 * set of objects and deactivating the other.
 */
#include "gen/flight/flight_test.h"

#include "gen/cars/cars.h"
#include "gen/flight/flight.h"
#include "gen/flight/looks.h"
#include "gen/label.h"

#include <algorithm>
#include <cmath>

namespace sky::content {

namespace {

using namespace flight;

// Level flight at this height passes through the landing arch, whose foot is on the ground and
// whose opening runs from 10 m to 50 m. The escorts fly at 46 m and 60 m, measured from the same
// constant.
constexpr float plane_height = 40;
// At plane_speed (28 m/s) the 650 m from the plane section's start take about 23 seconds.
constexpr float landing_z = 650;
// 70 m past the arch. The bursts and both Korva cars stand here too, and the rival's circle is
// placed from it.
constexpr float car_spawn_z = 720;
// 100 m straight ahead of the car spawn. The pad's launch point is 40 m up, so the relaunched
// plane is back at plane_height.
constexpr float pad_z = 820;

// A UI element: a rectangle anchored at (ax, ay) of its parent with its pivot there too, (x, y)
// canvas units from that point, w × h units big.
ObjectBuilder flight_ui(const std::string& name, float ax, float ay, float x, float y, float w,
                        float h) {
    // Because the pivot equals the anchor, offsets from a right or top edge must be negative to
    // stay inside the parent. With anchor (1, 0), x = -40 and y = 40, the element's bottom right
    // corner is 40 units in from the right edge and 40 up from the bottom.
    return ObjectBuilder(name).position(x, y, 0).component(
        "UiRect",
        {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"pivot", {ax, ay}}, {"size", {w, h}}});
}

// With the anchors on opposite corners, the zero size adds nothing to the span between them, so
// the rectangle covers its parent and follows its size.
ObjectBuilder full(const std::string& name) {
    return ObjectBuilder(name).component(
        "UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}});
}

// The text sits on an object of its own without a UiRect, a child of the rectangle it labels. That
// is why the paths handed to other components end in "/Label".
ObjectBuilder flight_label(const std::string& name, const Label& text, float size) {
    Json fields = text.fields();
    // Set after the label's own fields, so size and colour win over values of the same name.
    fields["fontSize"] = size;
    fields["color"] = {1, 1, 1, 1};
    return ObjectBuilder(name).component("Text", fields);
}

// A picture that shows but takes no pointer presses.
Json flight_picture(Json fields) {
    // The fields arrive by value, so passing a shared constant such as dark_panel leaves that
    // constant as it was.
    fields["raycastTarget"] = false;
    return fields;
}

const Json dark_panel = {{"color", {0, 0, 0, 0.55}}};
// Buttons and sticks use this without flight_picture, which would stop the presses they depend on.
const Json round = {{"sprite", "circle"}, {"color", {1, 1, 1, 0.35}}};

// The label takes 0.4 of the height, up to 40: a button 60 high gets size 24, while one 170 high
// would get 68 and is held at 40.
ObjectBuilder flight_button(const std::string& name, float ax, float ay, float x, float y, float w,
                            float h, const Label& text, Json on_click) {
    // The braces round the moved binding make "onClick" a list with one entry, the form the field
    // takes.
    return flight_ui(name, ax, ay, x, y, w, h)
        .component("Image", round)
        .component("Button", {{"onClick", {std::move(on_click)}}})
        .child(flight_label("Label", text, std::min(h * 0.4f, 40.0f)));
}

// The name matters for the ship: its controller finds the stick as "Pitch", and the Joystick
// fields carry no other name. The plane is given its stick by path instead. Both sticks fill the
// same corner, which works because their parent objects are switched on in turn.
ObjectBuilder flight_stick(const std::string& name, bool keys) {
    ObjectBuilder s = flight_ui(name, 0, 0, 40, 40, 260, 260)
                          .component("Image", round)
                          .component("Joystick", {{"deadZone", 0.05}});
    // The plane turns away from the side its stick is pushed to; the arrow keys turn it the way
    // they point.
    if (keys) s.component("JoystickKeys", {{"invertX", true}});
    return s;
}

// An aim mark the ship's controller places from the canvas's bottom left, centred on its spot.
ObjectBuilder reticle(const std::string& name, float size, float alpha) {
    // flight_ui would put the pivot on the anchor, at the mark's corner; here the anchor is the
    // canvas corner and the pivot the mark's middle, so the rectangle is spelled out.
    return ObjectBuilder(name)
        .component("UiRect", {{"anchorMin", {0, 0}},
                              {"anchorMax", {0, 0}},
                              {"pivot", {0.5, 0.5}},
                              {"size", {size, size}}})
        .component("Image",
                   flight_picture({{"sprite", "circle"}, {"color", {0.4, 1, 0.6, alpha}}}));
}

// The driving buttons of the Korva cars, and what else of the driving HUD the level's end puts
// away: nine objects in all.
ObjectBuilder driving_canvas(std::vector<Path>& nine) {
    // Appends to `nine` while it builds, in the order Left, Right, Brake, Gas, NoS, BoostBar,
    // SpeedWarp, Hint, Mark. The caller must pass an empty list to end up with exactly nine paths.
    ObjectBuilder c = full("DrivingCanvas");
    c.inactive().component("DrivingButtonAdditions");
    ObjectBuilder controls = full("Controls");
    controls.component("DrivingControls");
    struct Role {
        const char* name;
        float ax, x, y, size;
        const char* text;
    };
    // Has to match where flight_canvas hangs this object; the recorded paths are built from it.
    const Path at = Path("Canvas") / "DrivingCanvas";
    // All five are anchored to the bottom edge, at the left (0) or right (1) corner. Gas covers 32
    // to 162 units from the right edge and NoS 42 to 152, so the smaller NoS is centred above Gas.
    for (const Role r :
         {Role{"Left", 0, 32, 32, 130, "<"}, Role{"Right", 0, 184, 32, 130, ">"},
          Role{"Brake", 1, -184, 32, 130, "track.brake"}, Role{"Gas", 1, -32, 32, 130, "track.gas"},
          Role{"NoS", 1, -42, 184, 110, "track.nos"}}) {
        // DrivingButton gets no fields, so the object's name is what tells one button's role from
        // another's.
        controls.child(flight_ui(r.name, r.ax, 0, r.x, r.y, r.size, r.size)
                           .component("Image", round)
                           .component("DrivingButton")
                           .child(flight_label("Label", r.text, 30)));
        nine.push_back(at / "Controls" / r.name);
    }
    // child() copies `controls` here, so buttons added to it after this statement would be missing
    // from the scene. The boost bar's fill is 352 by 22 inside 360 by 30, which leaves a margin of
    // 4 units on each side.
    c.child(controls)
        .child(flight_ui("BoostBar", 0.5f, 1, 0, -110, 360, 30)
                   .component("Image", flight_picture(dark_panel))
                   .child(flight_ui("Fill", 0, 0.5f, 4, 0, 352, 22)
                              .component("Image", flight_picture({{"color", {0.35, 0.8, 1, 0.95}},
                                                                  {"fillMethod", "horizontal"},
                                                                  {"fillAmount", 1}}))))
        .child(flight_ui("SpeedWarp", 0.5f, 0.5f, 0, 0, 1280, 720)
                   .inactive()
                   .component("Image", flight_picture({{"sprite", "stripes"},
                                                       {"color", {0.75, 0.9, 1, 0.09}}})))
        .child(flight_ui("Hint", 0.5f, 0, 0, 24, 700, 40)
                   .child(flight_label("Label", "flight.takeoff_hint", 24)))
        .child(flight_ui("Mark", 0.5f, 0, 0, 64, 60, 8)
                   .component("Image", flight_picture(dark_panel)));
    // These hang directly under DrivingCanvas, not under Controls, so their paths are one step
    // shorter. The names must match the objects added just above.
    for (const char* extra : {"BoostBar", "SpeedWarp", "Hint", "Mark"})
        nine.push_back(at / extra);
    return c;
}

ObjectBuilder flight_canvas() {
    ObjectBuilder canvas("Canvas");
    canvas.component("Canvas");

    // The plane's flight controls: its stick, and the two tuning sliders with their values.
    ObjectBuilder plane_controls = full("PlaneControls");
    // Each row of the panel is laid out across its 300 units: the name from 10 to 90, the slider
    // from 90 to 230, the read-out from 240 to 300. The second row is 56 units below the first.
    // add_flight_test spells out the paths of the sliders and read-outs.
    plane_controls.child(flight_stick("PlaneStick", true))
        .child(flight_ui("Tuning", 1, 1, -24, -120, 300, 120)
                   .component("Image", dark_panel)
                   .child(flight_ui("PitchName", 0, 1, 10, -8, 80, 40)
                              .child(flight_label("Label", "flight.pitch", 20)))
                   .child(flight_ui("PitchSlider", 0, 1, 90, -14, 140, 28)
                              .component("Slider", {{"minValue", 0}, {"maxValue", 50}}))
                   .child(flight_ui("PitchValue", 0, 1, 240, -8, 60, 40)
                              .child(flight_label("Label", "", 20)))
                   .child(flight_ui("RollName", 0, 1, 10, -64, 80, 40)
                              .child(flight_label("Label", "flight.turn", 20)))
                   .child(flight_ui("RollSlider", 0, 1, 90, -70, 140, 28)
                              .component("Slider", {{"minValue", 0}, {"maxValue", 5}}))
                   .child(flight_ui("RollValue", 0, 1, 240, -64, 60, 40)
                              .child(flight_label("Label", "", 20))));

    ObjectBuilder plane_canvas = full("PlaneCanvas");
    plane_canvas.child(flight_ui("Hint", 0.5f, 0, 0, 24, 900, 40)
                           .child(flight_label("Label", "flight.gates_hint", 24)));

    // Needed as an argument only; the paths are dropped here, since nine_buttons collects them for
    // the plane.
    std::vector<Path> nine;
    ObjectBuilder driving = driving_canvas(nine);

    // The ship's controls: its stick (registered as "Pitch"), the boost button and the slider
    // its controller resets.
    ObjectBuilder ship_controls = full("ShipControls");
    // ToShip activates ShipControls itself. "Rotate" has its own inactive flag, which that switch
    // does not touch, so the slider stays hidden. The boost binding names the ship by its full
    // scene path, "Space/Ship".
    ship_controls.inactive()
        .child(flight_stick("Pitch", false))
        .child(flight_button("Boost", 1, 0, -40, 40, 170, 170, "flight.boost",
                             binding("Space/Ship", "ShipController", "OnClickBoost")))
        .child(flight_ui("Rotate", 1, 0, -240, 40, 200, 30)
                   .inactive()
                   .component("Slider", {{"minValue", -1}, {"maxValue", 1}}))
        .child(reticle("ReticleFar", 36, 0.5f))
        .child(reticle("ReticleClose", 70, 0.3f));

    // Neither section's switch list names this object, so its two mode buttons remain on screen in
    // both sections and the player can go back and forth. They are 140 wide at -80 and 80 from the
    // middle, leaving a gap of 20 units.
    ObjectBuilder hud = full("HUD");
    hud.child(flight_ui("Lives", 0, 1, 24, -24, 360, 56)
                  .component("Image", dark_panel)
                  .child(flight_label("Label", Label("flight.lives", {"3", "0"}), 30)))
        .child(flight_ui("Cars", 0, 1, 24, -88, 360, 44)
                   .component("Image", dark_panel)
                   .child(flight_label("Label", Label("flight.cars", {"0"}), 24)))
        .child(flight_ui("Ship", 0, 1, 24, -140, 360, 44).child(flight_label("Label", "", 26)))
        .child(flight_ui("Victory", 0.5f, 0.5f, 0, 120, 640, 110)
                   .inactive()
                   .component("Image", flight_picture({{"color", {0.15, 0.65, 0.3, 0.9}}}))
                   .child(flight_label("Label", "flight.victory", 80)))
        .child(flight_button("PlaneBtn", 0.5f, 1, -80, -20, 140, 60, "flight.plane",
                             binding("Modes/ToPlane", "Timeline", "Play")))
        .child(flight_button("ShipBtn", 0.5f, 1, 80, -20, 140, 60, "flight.ship_button",
                             binding("Modes/ToShip", "Timeline", "Play")));

    // The level controller's panels.
    ObjectBuilder failed = full("LevelFailedPanel");
    // The full-screen tint goes through flight_picture, so it does not take presses meant for the
    // HUD's buttons.
    failed.inactive()
        .component("Image", flight_picture({{"color", {0.4, 0.05, 0.05, 0.55}}}))
        .child(flight_ui("Title", 0.5f, 0.5f, 0, 30, 800, 100)
                   .child(flight_label("Label", "flight.plane_lost", 80)))
        .child(flight_ui("Hint", 0.5f, 0.5f, 0, -50, 900, 40)
                   .child(flight_label("Label", "flight.plane_lost.body", 28)));
    ObjectBuilder victory = flight_ui("VictoryPanel", 0.5f, 0.5f, 0, 0, 700, 120);
    // The Animator starts disabled. Its one state grows the panel from 0.6 to 1.1 of its size and
    // settles at 1 on the state's last moment, 0.4 s. The extra braces round the single state and
    // the single curve make lists; with one pair fewer, nlohmann::json would build a bare object.
    victory.inactive()
        .component("Image", flight_picture({{"color", {0.95, 0.75, 0.1, 0.9}}}))
        .disabled_component(
            "Animator",
            {{"states",
              {{{"name", "Victory"},
                {"length", 0.4},
                {"curves",
                 {{{"property", "localScale"}, {"keys", {{0, 0.6}, {0.25, 1.1}, {0.4, 1}}}}}}}}}})
        .child(flight_label("Label", "flight.landed", 60));
    // The level controller is given the "Label" children of the three read-outs. The rows are 50
    // high and 50 apart, so they stack edge to edge.
    ObjectBuilder complete = full("LevelCompletePanel");
    complete.inactive()
        .component("Image", flight_picture({{"color", {0.05, 0.2, 0.1, 0.6}}}))
        .child(flight_ui("Title", 0.5f, 0.5f, 0, 120, 800, 90)
                   .child(flight_label("Label", "flight.complete", 70)))
        .child(
            flight_ui("TimeBonus", 0.5f, 0.5f, 0, 30, 500, 50).child(flight_label("Label", "", 34)))
        .child(flight_ui("Coins", 0.5f, 0.5f, 0, -20, 500, 50).child(flight_label("Label", "", 34)))
        .child(flight_ui("LevelCompletion", 0.5f, 0.5f, 0, -70, 500, 50)
                   .child(flight_label("Label", "", 34)))
        .child(flight_ui("NextBtn", 0.5f, 0.5f, 0, -150, 200, 60).component("Image", round));

    // Each child() copies its builder, so the parts must be finished by this point.
    canvas.child(plane_canvas)
        .child(plane_controls)
        .child(driving)
        .child(ship_controls)
        .child(hud)
        .child(failed)
        .child(victory)
        .child(complete);
    return canvas;
}

// The nine driving-HUD objects the plane hides when the level ends, in the order the canvas
// builds them.
std::vector<Path> nine_buttons() {
    // Builds the whole driving canvas just for the paths and discards the objects, so a change to
    // the HUD changes this list as well.
    std::vector<Path> nine;
    driving_canvas(nine);
    return nine;
}

// A timeline that runs `actions` at once when played.
ObjectBuilder flight_switcher(const std::string& name, const std::vector<std::string>& on,
                              const std::vector<std::string>& off, bool at_start = false) {
    // Starting from an explicit array keeps "actions" a list even when both name lists are empty;
    // a default Json would be written as null.
    Json actions = Json::array();
    // Deactivations are listed ahead of activations, all at time 0. Without at_start the timeline
    // waits until something calls its Play, as the HUD's mode buttons do.
    for (const std::string& p : off)
        actions.push_back({{"time", 0}, {"deactivate", p}});
    for (const std::string& p : on)
        actions.push_back({{"time", 0}, {"activate", p}});
    return ObjectBuilder(name).component("Timeline",
                                         {{"playOnEnable", at_start}, {"actions", actions}});
}

} // namespace

// Call it once per scene: it adds a template named "Explosion", and template names must be unique
// in the file.
void add_flight_test(SceneBuilder& scene) {
    // The local `flight` hides the namespace of that name in expressions, so `flight / "X"` joins
    // paths. `flight::looks` further down still compiles, because a name before `::` is looked up
    // among namespaces and types, not variables.
    const Path flight("Flight"), space("Space");
    const Path set_piece = flight / "PlaneComponents";

    scene.object(ObjectBuilder("Environment")
                     .component("Environment", {{"skybox", "Skybox_mat1"},
                                                {"fog", true},
                                                {"fogColor", "#c4d6ee"},
                                                {"fogDensity", 0.0012}}));
    scene.object(ObjectBuilder("Sun")
                     .rotation(48, -30, 0)
                     .component("Light", {{"shadows", true}, {"intensity", 1.05}})
                     .component("SetShadowMapAsGlobalTexture"));
    // The plane's picture comes from its virtual camera through the brain here; in space the
    // ship's own camera takes over.
    scene.object(ObjectBuilder("Main Camera")
                     .tag("MainCamera")
                     .position(0, plane_height + 5, -18)
                     .component("Camera", {{"fieldOfView", 60}, {"far", 3000}})
                     .component("CameraBrain"));
    // A picture of the ground and nothing more: it has no collider. What planes crash into and
    // cars drive on is "CrashGround" below.
    scene.object(ObjectBuilder("GroundLook")
                     .position(0, 0, 400)
                     .component("MeshRenderer", flight::looks("quad", {3000, 1, 3000}, "Grass")));

    // ---- the plane section ----
    ObjectBuilder fl("Flight");
    // The designated initialisers must keep the order in which PlaneUi and PlaneLanding declare
    // their fields. The place leaves yaw at 0, so the plane heads along +Z towards the landing.
    fl.child(plane_set_piece(
        set_piece, {0, plane_height, 0},
        {.joystick = "Canvas/PlaneControls/PlaneStick",
         .pitchSlider = "Canvas/PlaneControls/Tuning/PitchSlider",
         .rollSlider = "Canvas/PlaneControls/Tuning/RollSlider",
         .pitchText = "Canvas/PlaneControls/Tuning/PitchValue/Label",
         .rollText = "Canvas/PlaneControls/Tuning/RollValue/Label",
         .controlCanvas = "Canvas/PlaneControls",
         .planeCanvas = "Canvas/PlaneCanvas",
         .drivingButtons = nine_buttons()},
        {.carSpawn = flight / "CarSpawn",
         .bursts = {flight / "SpawnBursts" / "Burst0", flight / "SpawnBursts" / "Burst1",
                    flight / "SpawnBursts" / "Burst2"},
         .korvaCars = {flight / "KorvaCar0", flight / "KorvaCar1"},
         .explosion = "Explosion"}));
    // The escorts fly long loops either side of the course.
    for (const float side : {-1.0f, 1.0f}) {
        // These names are spelled again in the Korva references and in the player car's
        // TriggerDetector.
        const std::string name = side < 0 ? "AIplane1" : "AIplane2";
        // For side -1 the outward leg runs at x = -45 and the return leg at x = -130; side 1
        // mirrors this. The escort's own place is the section's origin, so the track points are
        // positions within "Flight". Flying at plane_speed, the escorts match the player's pace.
        const float x = 45 * side, out = 130 * side;
        fl.child(escort_plane(name, flight / name, {},
                              {{x, plane_height + 6, -60},
                               {x, plane_height + 6, 700},
                               {out, plane_height + 20, 760},
                               {out, plane_height + 20, -120}},
                              plane_speed));
    }
    // The ground is solid because the Korva cars drive on it. CarSpawn is 1 m up while a standing
    // car's origin is 0.57 m above the ground, so a car drops about 0.43 m onto its wheels.
    fl.child(crash_ground("CrashGround", {0, 0, 400}, 1600, 1600, true))
        .child(landing_arch("Landing", {0, 0, landing_z}))
        .child(ObjectBuilder("CarSpawn").position(0, 1, car_spawn_z))
        .child(spawn_bursts("SpawnBursts", {0, 0, car_spawn_z}))
        .child(launch_pad("LaunchPad", {0, 0, pad_z}));
    // Both Korva cars share this one set of references, and with it the one launch pad.
    const KorvaRefs korva{.planeComponents = set_piece,
                          .launchPoint = flight / "LaunchPad" / "LaunchPoint",
                          .escort1 = flight / "AIplane1",
                          .escort2 = flight / "AIplane2"};
    // `k` picks the garage car and also ends the object's name. Both cars stand on the same spot,
    // which works because each is built inactive and waits for the plane to spawn it.
    for (int k = 0; k < 2; ++k) {
        const std::string name = "KorvaCar" + std::to_string(k);
        fl.child(korva_car(k, name, flight / name, {0, 1, car_spawn_z}, korva));
    }
    // The rival laps a 40 m circle beside the landing.
    std::vector<std::vector<float>> loop;
    // Stops at 15, since point 16 would repeat point 0 and the path closes by itself.
    for (int i = 0; i < 16; ++i) {
        const float a = 6.2831853f * float(i) / 16;
        // The circle starts at the path's own place and has its centre 40 m further along z: i = 0
        // gives (0, 0), i = 4 gives (40, 40), i = 8 gives (0, 80). Placed at x = 70, z = 680, it
        // is centred level with the car spawn and reaches no nearer than x = 30 to the cars'
        // straight run at x = 0.
        loop.push_back({40 * std::sin(a), 40 - 40 * std::cos(a)});
    }
    // Waypoints are referenced through the `flight` path, so the path object and the car must both
    // become children of "Flight".
    for (ObjectBuilder& o : rival_car("Rival", flight, {70, 0, car_spawn_z - 40}, loop, 900))
        fl.child(o);
    // The scene takes a copy, so children added to `fl` after this would be lost.
    scene.object(fl);

    // The player's own car, which the Korva level keeps hidden while the plane and the Korva
    // cars are played; its track dispatcher holds the plane set piece and the victory flag.
    ObjectBuilder car = cars::gameplay_car(0, "PlayerCar", "PlayerCar");
    // gameplay_car returns the car at the origin. Moving it leaves its wheel and sound references
    // intact, as they are paths, not positions.
    car.position(-60, 1, -100)
        .component("TriggerDetector", {{"planeComponents", ref(set_piece)},
                                       {"AIplane1", ref(flight / "AIplane1")},
                                       {"AIplane2", ref(flight / "AIplane2")}});
    scene.object(car);

    // ---- the space section ----
    ObjectBuilder sp("Space");
    // Starts hidden until ToShip activates it. The ship, asteroids and gate are placed relative to
    // this object, so moving it moves the whole section.
    sp.inactive().position(0, flight_test::space_height, flight_test::space_z);
    // The ship starts at the section's origin facing +Z, the asteroids fill the first 600 m, and
    // the gate stands 200 m beyond them. "ShipFollow" is the ship's sibling, not its child; the
    // ship moves it to its own follow point.
    sp.child(spaceship(space / "Ship", {},
                       {.followPoint = space / "ShipFollow",
                        .rotateSlider = "Canvas/ShipControls/Rotate",
                        .reticleFar = "Canvas/ShipControls/ReticleFar",
                        .reticleClose = "Canvas/ShipControls/ReticleClose",
                        .explosion = "Explosion"}))
        .child(ObjectBuilder("ShipFollow"))
        .child(asteroid_field("Asteroids", {}, 40, 220, 600))
        .child(victory_gate("VictoryGate", {0, 0, 800}))
        // Dust that rides along with the ship, so its speed shows against the sky.
        .child(ObjectBuilder("Dust")
                   .component("MoveWithSpaceShip", {{"spaceShipPosition", ref(space / "Ship")}})
                   .component("ParticleSystem", {{"emissionRate", 40},
                                                 {"startLifetime", 2},
                                                 {"startSpeed", 0.5},
                                                 {"spread", 180},
                                                 {"startSize", 0.25},
                                                 {"endSize", 0.25},
                                                 {"startColor", {1, 1, 1, 0.7}},
                                                 {"endColor", {1, 1, 1, 0}},
                                                 {"additive", true}}));
    scene.object(sp);

    // ---- the level controller, its cameras and the boost ----
    std::vector<Path> spawn_pos(46, flight / "CarSpawn");
    // spawn_pos has 46 equal entries, so index 45, the value of lvlsIdx, falls on the last one.
    // The component is written disabled, and the timelines below act on other objects, so they do
    // not enable it.
    scene.object(ObjectBuilder("Game").disabled_component(
        "GameManager",
        {{"vechicles", refs({"PlayerCar"})},
         {"lvlsIdx", 45},
         {"korvaMode", true},
         {"spawnPos", refs(spawn_pos)},
         {"followCamera", ref("FollowCamera")},
         {"drivingCanvas", ref("Canvas/DrivingCanvas")},
         {"controlsButtons", ref("Canvas/DrivingCanvas/Controls")},
         {"levelFailedPanel", ref("Canvas/LevelFailedPanel")},
         {"levelCompletePanel", ref("Canvas/LevelCompletePanel")},
         {"victoryPanel", ref("Canvas/VictoryPanel")},
         {"nextBtnLevelCompletionPanel", ref("Canvas/LevelCompletePanel/NextBtn")},
         {"timeBonus", ref("Canvas/LevelCompletePanel/TimeBonus/Label")},
         {"coinsCollected", ref("Canvas/LevelCompletePanel/Coins/Label")},
         {"levelCompletion", ref("Canvas/LevelCompletePanel/LevelCompletion/Label")}}));
    scene.object(ObjectBuilder("FollowCamera")
                     .inactive()
                     .component("FollowCamera", {{"target", ref(flight / "KorvaCar0")}}));
    scene.object(
        ObjectBuilder("Sound")
            .child(ObjectBuilder("BoostStart").component("AudioSource", {{"clip", "Boost"}}))
            .child(ObjectBuilder("BoostLoop")
                       .component("AudioSource", {{"clip", "BoostLoop"}, {"loop", true}})));
    // boostFillImage is a list field, hence refs() with a single path where the others use ref().
    scene.object(ObjectBuilder("Boost").component(
        "BoostController", {{"boostFillImage", refs({"Canvas/DrivingCanvas/BoostBar/Fill"})},
                            {"speedWarpEffect", ref("Canvas/DrivingCanvas/SpeedWarp")},
                            {"initialBoostSFX", ref("Sound/BoostStart")},
                            {"blentBoostSFX", ref("Sound/BoostLoop")},
                            {"mobileButtons", ref("Canvas/DrivingCanvas/Controls")},
                            {"currentCar", ref("PlayerCar")}}));

    // Objects added earlier already refer to parts of this canvas. The builder needs no particular
    // order, since a reference is just a path.
    scene.object(flight_canvas());
    // This root "HUD" holds the component that fills in the read-outs; the visible elements are
    // under "Canvas/HUD", a different object.
    scene.object(ObjectBuilder("HUD").component("FlightTestHud",
                                                {{"livesText", ref("Canvas/HUD/Lives/Label")},
                                                 {"carsText", ref("Canvas/HUD/Cars/Label")},
                                                 {"shipText", ref("Canvas/HUD/Ship/Label")},
                                                 {"victoryBanner", ref("Canvas/HUD/Victory")},
                                                 {"ship", ref(space / "Ship")}}));

    // The sections' switches, and the start: the player's car is put away once the scene is up.
    const std::vector<std::string> plane_side = {"Flight", "Main Camera", "Canvas/PlaneControls",
                                                 "Canvas/PlaneCanvas"};
    // The two lists are passed in opposite roles to ToShip and ToPlane, so each switch undoes the
    // other. An object missing from both, such as "Modes" itself, is left alone.
    const std::vector<std::string> ship_side = {"Space", "Canvas/ShipControls"};
    scene.object(ObjectBuilder("Modes")
                     .child(flight_switcher("StartUp", {}, {"PlayerCar"}, true))
                     .child(flight_switcher("ToShip", ship_side, plane_side))
                     .child(flight_switcher("ToPlane", plane_side, ship_side)));

    // The name must equal the `.explosion` text given to both the plane set piece and the ship,
    // which is a template name and not a scene path.
    scene.templ(explosion_template("Explosion"));
}

} // namespace sky::content
