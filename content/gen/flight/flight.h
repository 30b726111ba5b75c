#pragma once
// The flight set pieces, as builders that any scene can place: the player plane with its
// hurdles, respawn point and crash ground, the landing that puts the player in a Korva car and
// the pad that launches the plane again, the escort planes, a Korva car, the flyable spaceship
// with its asteroid field and victory gate, and a rival car on a waypoint loop.
//
// Each builder takes the scene path its object will have (references inside it are written
// through that path) and the object's place relative to its parent, so the gameplay scene's
// Korva and Sci-Fi levels can put them under their level objects and the flight test scene at
// its roots.

#include "builder/scene_builder.h"

#include <string>
#include <vector>

namespace sky::content::flight {

/// Where a set piece stands relative to its parent: a position, and a heading in degrees about
/// the vertical (0 faces +Z).
struct Place {
    float x = 0, y = 0, z = 0;
    float yaw = 0;
};

inline constexpr float plane_speed = 28; ///< m/s the player plane flies at
inline constexpr int hurdle_count = 3;   ///< gates on the plane's way, 150 m apart
inline constexpr float hurdle_spacing = 150;
inline constexpr float hurdle_opening = 26; ///< the gap to fly through, metres square
inline constexpr float hurdle_bar = 4;      ///< the frame's thickness round the gap

/// The on-screen controls and screens the plane set piece reads.
struct PlaneUi {
    Path joystick;                    ///< the plane's stick (a Joystick)
    Path pitchSlider, rollSlider;     ///< the two tuning sliders
    Path pitchText, rollText;         ///< their read-outs
    Path controlCanvas;               ///< the flight controls, hidden when the plane is lost
    Path planeCanvas;                 ///< the plane mode's screen, hidden when the level ends
    std::vector<Path> drivingButtons; ///< the nine hidden when the level ends
};

/// Where the plane puts the player down in the Korva cars.
struct PlaneLanding {
    Path carSpawn;               ///< the pose each Korva car is given
    std::vector<Path> bursts;    ///< the three spawn bursts (particle systems)
    std::vector<Path> korvaCars; ///< the two Korva cars
    std::string explosion;       ///< the template made where the plane crashes
};

/// The plane set piece "PlaneComponents": child 0 "PlayerPlane" (flown with AxisControls, its
/// crashes and landings taken by TriggerDetectorPlane, its engine heard), "PlaneCam" (a
/// virtual camera behind the plane), "PlaneSpawn" (where a crashed plane comes back, 40 m
/// behind its start) and "Hurdles" (gates whose frames are "PlaneHurdles" volumes, ahead of the
/// plane along its heading).
ObjectBuilder plane_set_piece(const Path& at, Place place, const PlaneUi& ui,
                              const PlaneLanding& landing);

/// An escort plane: child 0 "Path" (a looped dolly track of `points`, relative to the escort),
/// child 1 "Cart" (the plane riding it at `speed` m/s).
ObjectBuilder escort_plane(const std::string& name, const Path& at, Place place,
                           const std::vector<std::vector<float>>& points, float speed);

/// A "Ground" volume `width` by `length`, its top at the place: a plane that flies into it
/// crashes, a Korva car that lands on it has its bounce damped. `solid` adds the ground the
/// cars drive on (a triangle mesh at the top, which wheel rays meet exactly).
ObjectBuilder crash_ground(const std::string& name, Place place, float width, float length,
                           bool solid);

/// The landing: a "CarModeOn" arch for the plane to fly through, its opening 30 m wide from 10 m
/// to 50 m above its foot at the place.
ObjectBuilder landing_arch(const std::string& name, Place place);

/// A "PlaneComponentsOn" pad for a Korva car to drive onto, with the point above it
/// ("<name>/LaunchPoint", 40 m up and 60 m on, facing back along -Z of the pad) that the plane
/// starts from.
ObjectBuilder launch_pad(const std::string& name, Place place);

/// The three spawn bursts of a landing, "<name>/Burst0".."Burst2", at the place.
ObjectBuilder spawn_bursts(const std::string& name, Place place);

/// What a Korva car needs of the scene.
struct KorvaRefs {
    Path planeComponents;  ///< the plane set piece (child 0 the plane)
    Path launchPoint;      ///< where this car's pad launches the plane from
    Path escort1, escort2; ///< the escort planes
};

/// Korva car `index` (a garage car, see cars.h) named `name` at path `at`: inactive until the
/// plane spawns it, with TriggerDetectorKorvaCars.
ObjectBuilder korva_car(int index, const std::string& name, const Path& at, Place place,
                        const KorvaRefs& refs);

/// What the spaceship needs of the scene.
struct ShipUi {
    Path followPoint;              ///< the camera follow target the ship keeps on its "FollowPoint"
    Path rotateSlider;             ///< reset by ResetSlider
    Path reticleFar, reticleClose; ///< optional: empty paths leave them out
    std::string explosion;         ///< the template an asteroid becomes
};

/// The flyable ship: ShipController steered by the joystick registered as "Pitch", its own
/// chase camera "ShipCam" (the main camera while the ship is up, its field of view following
/// boost), "FollowPoint", a "Breaker" volume round its nose that blows up asteroids
/// (TriggerDetectorAsteriod), TriggerDetectorForSpaceShip for the victory volume, and its
/// engine sound.
ObjectBuilder spaceship(const Path& at, Place place, const ShipUi& ui);

/// `count` asteroids tagged "Asteriod" scattered over a `spread` × `spread` field along +Z from
/// the place, `length` deep; "<name>/Asteroid<i>". The first one sits straight ahead of the
/// place, 120 m on, for a ship coming from there to fly into.
ObjectBuilder asteroid_field(const std::string& name, Place place, int count, float spread,
                             float length);

/// A "VictoryTrigger" gate 60 m across, centred at the place.
ObjectBuilder victory_gate(const std::string& name, Place place);

/// The template of the explosion left where an asteroid or the plane blew up, named `name`.
ObjectBuilder explosion_template(const std::string& name);

/// A rival car driven by DummyMotion round the waypoints "<name>Path/WP<i>" at `points` (x, z on
/// the ground, relative to the path's place), starting at waypoint 0 facing waypoint 1. Returns
/// the path object and the car, in that order; both go under the same parent.
std::vector<ObjectBuilder> rival_car(const std::string& name, const Path& parent, Place place,
                                     const std::vector<std::vector<float>>& points, float speed);

} // namespace sky::content::flight
