/*
 * Drives a car along its waypoints by writing its transform directly. `start` picks the first
 * target, `update` steps towards it and picks the next, and both stepping methods share
 * `turn_and_move`. An empty `target` is the standstill state: both return at once, so nothing here
 * leaves it except another `start`.
 */
#include "track/dummy_motion.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace sky::track {

void DummyMotion::declare(TypeBuilder<DummyMotion>& t) {
    t.field("index_", &DummyMotion::index_)
        .field("speed", &DummyMotion::speed)
        .field("tolerance", &DummyMotion::tolerance)
        .field("wayPoint", &DummyMotion::wayPoint)
        .field("target", &DummyMotion::target)
        .field("speedCache", &DummyMotion::speedCache)
        .op("aiCarRespawn", &DummyMotion::aiCarRespawn)
        .op("SlowOnTurn", &DummyMotion::SlowOnTurn);
}

void DummyMotion::start() {
    speedCache = speed;
    if (index_ < 0 || static_cast<size_t>(index_) >= wayPoint.size()) {
        log::warn("{}: no waypoint {} on a path of {}; the car stands still", describe(), index_,
                  wayPoint.size());
        target = nullptr;
        return;
    }
    target = wayPoint[static_cast<size_t>(index_)];
    if (!target) log::warn("{}: waypoint {} is empty; the car stands still", describe(), index_);
}

float DummyMotion::SlowOnTurn(const Vec3& p) const {
    const Vec3 to = p - transform().position();
    const float length = glm::length(to);
    // On the point there is no direction to normalise; the 0 also makes `turn_and_move` return
    // before it needs one.
    if (length < 1e-6f) return 0;
    return glm::dot(to / length, transform().rotation() * math::forward);
}

void DummyMotion::turn_and_move(float dt, float move_limit) {
    const Vec3 goal = target->position();
    // Taken before the turn, so the move is scaled by the old heading. With speed 100, dt 0.02 and
    // a waypoint 60° off, a is 0.5: `update` turns at most 1° and moves at most 0.02.
    const float a = SlowOnTurn(goal);
    if (a == 0) return; // square across the heading (or on the waypoint): it holds still
    Transform& t = transform();
    const Vec3 at = t.position();
    t.set_rotation(
        math::rotate_towards(t.rotation(), math::look_rotation(goal - at), speed * dt * a));
    t.set_position(math::move_towards(at, goal, move_limit * a));
}

void DummyMotion::update() {
    if (!target) return;
    const float dt = static_cast<float>(engine().clock().delta);
    turn_and_move(dt, speed * dt * dt);
    if (glm::distance(transform().position(), target->position()) < tolerance) {
        // With three waypoints, index 2 wraps to 0.
        index_ = static_cast<size_t>(index_) + 1 < wayPoint.size() ? index_ + 1 : 0;
        target = wayPoint[static_cast<size_t>(index_)];
        if (!target) log::warn("{}: waypoint {} is empty; the car stops there", describe(), index_);
    } else {
        // At dt 0.02 this closes 0.0004 of the gap per frame.
        speed = math::lerp(speed, speedCache, dt * dt);
    }
}

void DummyMotion::aiCarRespawn() {
    if (!target) return;
    const float dt = static_cast<float>(engine().clock().delta);
    // One dt fewer than in `update`: at dt 0.02 the move limit is 50 times larger.
    turn_and_move(dt, speed * dt);
}

} // namespace sky::track
