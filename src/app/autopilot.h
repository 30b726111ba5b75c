#pragma once
// The autopilot: plays the gameplay scene as a player would, with nothing but the on-screen
// controls. It clicks play on the objective panel, waits through the intro and the countdown
// (skipping a cut scene where the skip button shows), then drives the level's centre line by
// holding the driving buttons "Gas", "Brake", "NoS", "Left" and "Right" through the UI's pointer
// input, as fingers on them would. It presses the respawn button when the car is stuck or on its
// roof, Next on the completion panel, restart on the failure panel, and stops after the last
// level (or after a level it failed too often). In the Korva level it flies the plane with its
// on-screen stick, through the gates to the landing arch, and drives the Korva cars to their pad;
// where a spaceship takes over, it flies the ship to the victory gate with its stick and boost.
//
// It lives on an object that survives scene loads ("Autopilot"), so it follows the game from
// one level to the next, and keeps one record per level played: the level timer at the finish,
// coins, points, falls, respawns, attempts and whether the level was completed.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

#include <array>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky {
class CarController;
class DrivingButton;
class Engine;
class GameObject;
template <typename T> class TypeBuilder;
namespace level {
class GameManager;
}
namespace track {
class CentreLine;
}
namespace spaceship {
class AxisControls;
class ShipController;
} // namespace spaceship
class Joystick;
} // namespace sky

namespace sky::app {

class Driver;

/// One level as the autopilot played it.
struct LevelRecord {
    int level = 0;
    float time = 0;   ///< the level timer when the level was completed
    int coins = 0;    ///< coins taken in the completed run (or the last attempt)
    float points = 0; ///< the level's points on the completion panel
    int falls = 0;    ///< lives lost to fall volumes, over every attempt
    int respawns = 0; ///< presses of the respawn button, over every attempt
    int attempts = 0; ///< starts of the level, restarts included
    bool completed = false;
};

class Autopilot final : public Component {
    SKY_COMPONENT(Autopilot)
public:
    // ---- settings ----
    bool on = true;      ///< off: it presses nothing and lets go of what it held
    int lastLevel = 45;  ///< it stops on this level's completion panel
    int maxAttempts = 3; ///< it stops on a level's failure panel after this many starts of it

    // ---- state (read-only) ----
    int level = -1;                ///< the level being played; -1 outside a level
    int segment = 0;               ///< the centre line's segment the car is on
    std::string phase = "waiting"; ///< waiting, objective, intro, driving, finish, completed,
                                   ///< failed, stopped
    bool finished = false;         ///< it stopped: after the last level or a level it gave up on
    float targetSpeed = 0;         ///< km/h it aims for
    float targetSteer = 0;         ///< -1..1 it aims the steering at

    /// The autopilot of the run, or nullptr.
    static Autopilot* current();
    /// The run's autopilot, created (switched on) on an object that outlives scene loads when
    /// there is none.
    static Autopilot& install(Engine& engine);

    /// The records of every level played, in the order they were started.
    const std::vector<LevelRecord>& records() const { return records_; }
    /// The buttons held now, by role: "Gas", "Brake", "NoS", "Left", "Right".
    std::vector<std::string> holding() const;
    /// The driver's answer: on, phase, level, segment, what it holds, its aims and the records.
    nlohmann::json state() const;
    /// The records as a Markdown table: level, time, coins, points, falls, respawns, completed.
    std::string table() const;

    /// Switches it on or off; off lets go of every button it holds.
    void set_on(bool value);

    void late_update() override;
    void on_disable() override;

    static void declare(TypeBuilder<Autopilot>& t);

private:
    enum Role { gas, brake, nos, left, right, role_count };

    void new_level(level::GameManager& gm);
    void drive(level::GameManager& gm, CarController& car);
    void steer_towards(CarController& car, float target);
    void watch_falls();
    bool click_panel_button(GameObject* panel, const char* op);
    bool click(GameObject& element);
    void hold(Role r, bool want);
    void release_all();
    LevelRecord& record();
    // The Korva level's plane and cars (autopilot_flight.cpp).
    bool korva(level::GameManager& gm);
    void fly_plane(spaceship::AxisControls& plane);
    bool fly_ship();
    void hold_stick(Joystick& stick, Vec2 v);
    void let_go_of_stick();
    /// The scene's components of `type` not being destroyed, in the order
    /// Engine::find_components gives them; walked again only when the engine's structure moved.
    const std::vector<Component*>& found(const TypeInfo& type);

    struct Found {
        const TypeInfo* type = nullptr;
        uint64_t structure = 0; // the engine's structure_version() when walked
        std::vector<Component*> all;
    };

    std::vector<LevelRecord> records_;
    Ref<level::GameManager> game_; // the level controller the current records belong to
    Ref<track::CentreLine> line_;
    std::vector<Vec3> world_; // the line's points in world space (the level stands still)
    std::array<Ref<DrivingButton>, role_count> buttons_{};
    std::array<bool, role_count> held_{};
    bool located_ = false;    // the segment was found since the last jump of the car
    bool recorded_ = false;   // this attempt's finish was written into its record
    bool skipped_ = false;    // the skip button was pressed in this attempt
    double intro_since_ = -1; // real time the intro began to show
    int lives_seen_ = 0;      // the track's lives at the last look
    uint64_t next_click_frame_ = 0;
    double stuck_since_ = -1; // game time the car began to stand or lie on its roof
    double respawned_at_ = -1e9;
    double waiting_since_ = -1; // real time it began to wait outside a level
    Ref<Joystick> stick_;       // the flight stick it holds, if any
    // The scene's ships, in scene order, looked up once a scene: a walk of the whole scene
    // every frame cost more than the rest of the frame.
    std::vector<Ref<spaceship::ShipController>> ships_;
    std::vector<Found> found_;
};

/// The driver's `autopilot` command: its state, and "on" switches it.
void add_autopilot_commands(Driver& driver);

} // namespace sky::app
