// The autopilot in the Korva level: while the plane is up it flies it with the plane's own
// on-screen stick, nose on the next gate's opening and then on the landing arch (the airborne
// points of the level's centre line); on the ground it drives the Korva car it was put in along
// the line to the launch pad, with the driving buttons as on any level.

#include "app/autopilot.h"
#include "level/game_manager.h"
#include "platform/core/engine.h"
#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/joystick.h"
#include "platform/vehicle/car_controller.h"
#include "spaceship/axis_controls.h"
#include "spaceship/ship_controller.h"
#include "track/centre_line.h"
#include "track/trigger_detector_korva_cars.h"
#include "track/trigger_detector_plane.h"

#include <algorithm>
#include <cmath>

namespace sky::app {

namespace {

constexpr float aim_ahead = 30;  // metres: a point closer than this along the nose is passed
constexpr float aim_band = 0.4f; // degrees off the aim that it lets the stick be
constexpr float full_stick = 8;  // degrees off the aim that take the whole stick
// The smallest deflection it gives (the stick's dead zone is less).
constexpr float least_stick = 0.2f;
// Degrees off the victory gate that it lets the ship's stick be.
constexpr float ship_band = 1.0f;

bool live(const GameObject* o) {
    return o && o->active_in_hierarchy();
}

// Degrees from `from` to `to` about the vertical, positive towards `right`.
float turn_to(Vec3 from, Vec3 to, Vec3 right) {
    from.y = to.y = 0;
    right.y = 0;
    if (glm::length(from) < 1e-4f || glm::length(to) < 1e-4f) return 0;
    from = glm::normalize(from);
    to = glm::normalize(to);
    const float a = glm::degrees(std::acos(std::clamp(glm::dot(from, to), -1.0f, 1.0f)));
    return glm::dot(to, right) >= 0 ? a : -a;
}

float climb_of(Vec3 v) {
    const float flat = std::sqrt(v.x * v.x + v.z * v.z);
    return glm::degrees(std::atan2(v.y, std::max(flat, 1e-4f)));
}

// A stick deflection for an error in degrees: none inside the band, at least `least_stick`
// outside it, all of it from `full_stick` on.
float deflection(float degrees) {
    const float a = std::abs(degrees);
    if (a < aim_band) return 0;
    const float d = std::clamp(a / full_stick, least_stick, 1.0f);
    return degrees < 0 ? -d : d;
}

} // namespace

bool Autopilot::korva(level::GameManager& gm) {
    if (fly_ship()) return true;
    if (!gm.korvaMode) return false;
    // The plane first: a Korva car that launched it stays a few seconds on its pad.
    if (track::TriggerDetectorPlane* td = track::TriggerDetectorPlane::instance.get();
        td && live(&td->game_object())) {
        for (int r = 0; r < role_count; ++r)
            if (held_[r]) hold(Role(r), false);
        if (auto* plane = td->game_object().get_component<spaceship::AxisControls>()) {
            phase = "flying";
            fly_plane(*plane);
            return true;
        }
    }
    let_go_of_stick();
    if (track::TriggerDetectorKorvaCars* k = track::TriggerDetectorKorvaCars::instance.get();
        k && live(&k->game_object())) {
        CarController* car = k->game_object().get_component<CarController>();
        // Its controls are the driving canvas's, which the landing shows again.
        if (car && car->active_and_enabled() && live(gm.drivingCanvas.get())) {
            phase = "driving";
            drive(gm, *car);
            return true;
        }
        release_all();
        phase = "landing";
        return true;
    }
    // Between a crash and the plane's return, or the player's car before the first take-off.
    return live(gm.selectedVehicle.get()) ? false : (release_all(), phase = "flying", true);
}

void Autopilot::fly_plane(spaceship::AxisControls& plane) {
    Joystick* stick = plane.joystick.get();
    track::CentreLine* line = line_.get();
    if (!stick || !live(&stick->game_object()) || !line) {
        let_go_of_stick();
        return;
    }
    const Transform& tf = plane.transform();
    const Vec3 pos = tf.position();
    const Vec3 fwd = tf.forward();
    const Vec3 right = tf.rotation() * math::right;
    // The first airborne point still ahead of the nose.
    const Vec3* aim = nullptr;
    Vec3 p;
    for (size_t i = 0; i < line->points.size(); ++i) {
        if (!line->airborne_at(i)) continue;
        p = line->world_point(i);
        if (glm::dot(p - pos, fwd) > aim_ahead) {
            aim = &p;
            break;
        }
    }
    if (!aim) {
        let_go_of_stick();
        return;
    }
    const Vec3 to = *aim - pos;
    const float turn = turn_to(fwd, to, right);
    const float climb = climb_of(to) - climb_of(fwd);
    targetSteer = deflection(turn);
    // The stick turns the plane away from the side it is pushed to, and pulls its nose up.
    const Vec2 v{-deflection(turn), deflection(climb)};
    if (v.x == 0 && v.y == 0)
        let_go_of_stick();
    else
        hold_stick(*stick, v);
}

// The ship, while it is up: boost pressed once, and the stick turning it onto the victory gate,
// a step at a time while the gate is off its nose.
bool Autopilot::fly_ship() {
    spaceship::ShipController* ship = nullptr;
    for (const Ref<spaceship::ShipController>& r : ships_)
        if (spaceship::ShipController* c = r.get(); c && c->active_and_enabled()) ship = c;
    if (!ship) return false;
    for (int r = 0; r < role_count; ++r)
        if (held_[r]) hold(Role(r), false);
    phase = "ship";
    Joystick* stick = Joystick::find("Pitch"); // the ship reads the stick by that name
    GameObject* gate = engine().find_with_tag("VictoryTrigger");
    if (!stick || !gate) {
        let_go_of_stick();
        return true;
    }
    if (!ship->boosting) {
        // The boost button, as a finger would press it.
        for (Component* c : found(type_of<Button>()))
            if (live(&c->game_object()) && c->game_object().name() == "Boost") {
                click(c->game_object());
                break;
            }
    }
    const Transform& tf = ship->transform();
    const Vec3 to = gate->transform().position() - tf.position();
    const float turn = turn_to(tf.forward(), to, tf.rotation() * math::right);
    // Pushed right the ship turns right; it turns by whole steps, so only the side counts.
    const float x = std::abs(turn) < ship_band ? 0.0f : (turn > 0 ? 1.0f : -1.0f);
    targetSteer = x;
    if (x == 0)
        let_go_of_stick();
    else
        hold_stick(*stick, {x, 0});
    return true;
}

void Autopilot::hold_stick(Joystick& stick, Vec2 v) {
    if (stick_.get() && stick_.get() != &stick) stick_->release();
    stick_ = &stick;
    stick.hold(v);
}

void Autopilot::let_go_of_stick() {
    if (Joystick* s = stick_.get(); s && s->held) s->release();
    stick_ = nullptr;
}

} // namespace sky::app
