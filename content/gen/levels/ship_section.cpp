#include "gen/levels/ship_section.h"

#include "gen/flight/flight.h"
#include "gen/levels/pieces.h"
#include "gen/mode1_flight_ui.h"

namespace sky::content::levels {

namespace {

namespace ui = mode1::flight_ui;

// A timeline that runs its switches as soon as its object comes up.
ObjectBuilder switches(const std::string& name, const std::vector<Path>& on,
                       const std::vector<Path>& off) {
    Json actions = Json::array();
    for (const Path& p : off)
        actions.push_back({{"time", 0}, {"deactivate", p.str()}});
    for (const Path& p : on)
        actions.push_back({{"time", 0}, {"activate", p.str()}});
    return ObjectBuilder(name).component("Timeline",
                                         {{"playOnEnable", true}, {"actions", actions}});
}

} // namespace

void add_ship_section(Track& track, Json& fields) {
    const Frame finish = track.marked("finish");
    const Frame gate = finish.offset(ship::gate_along, 0);
    const Frame pad = finish.offset(ship::take_over, 0);
    const Path at = ship_section_path();

    // The take-over: a glowing pad across the road, whose volume wakes the section.
    track.add(track.volume("ShipTakeOver", "StealthTriggerLevel7", pad, 16, 6, 3));
    track.add(ObjectBuilder("ShipPad")
                  .position(pad.x, pad.y + 0.03f, pad.z)
                  .rotation(0, pad.yaw, 0)
                  .component("MeshRenderer", {{"mesh", "quad"},
                                              {"size", {14, 1, 6}},
                                              {"castShadows", false},
                                              {"material", "SciFiGlow"}}));
    fields["StealthLvl7"] = ref(at);

    // The section stands at the gate, unturned: the ship comes from 800 m back along -Z.
    const float start_z = -ship::course;
    const flight::ShipUi ship_ui{.followPoint = at / "ShipFollow",
                                 .rotateSlider = ui::ship_rotate,
                                 .reticleFar = Path(""),
                                 .reticleClose = Path(""),
                                 .explosion = "PlaneExplosion"};
    ObjectBuilder section("ShipSection");
    section.inactive().position(gate.x, gate.y, gate.z);
    section
        .child(switches("TakeOver", {ui::ship_controls},
                        {"DrivingCanvas", "Main Camera", ui::plane_controls}))
        .child(flight::spaceship(at / "Ship", {0, ship::height, start_z}, ship_ui))
        .child(ObjectBuilder("ShipFollow"))
        .child(flight::asteroid_field("Asteroids", {0, ship::height, start_z}, 24, 260, 480))
        .child(flight::victory_gate("VictoryGate", {0, ship::height, 0}))
        // The column the ship carries: a "LevelComplete" volume from the ship down to the road,
        // along the straight, which meets the car waiting under the gate.
        .child(ObjectBuilder("Carrier")
                   .tag("LevelComplete")
                   .position(0, ship::height, start_z)
                   .rotation(0, gate.yaw, 0)
                   .component("MoveWithSpaceShip", {{"spaceShipPosition", ref(at / "Ship")}})
                   .component("BoxCollider",
                              {{"size", {24, 2 * ship::height + 10, 80}}, {"isTrigger", true}}));
    track.add(std::move(section));
}

} // namespace sky::content::levels
