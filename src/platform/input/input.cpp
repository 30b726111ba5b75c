/*
 * Turns device changes that arrive between frames into a state that holds still for one frame. Key
 * changes gather in a pending set with latches for presses and releases; the start of a frame
 * copies them out, eases the two axes and then hands on the queued pointer events.
 */
#include "platform/input/input.h"

#include "platform/core/guard.h"
#include "platform/input/bindings.h"

#include <algorithm>
#include <cmath>

namespace sky {

void Input::set_key(Key k, bool down) {
    const size_t i = idx(k);
    if (!i) return;
    // Latches only on a real change, so a repeated down is no second press. Down and up between
    // two frames set both latches, though the key ends up not held.
    if (down && !next_[i]) went_down_[i] = true;
    if (!down && next_[i]) went_up_[i] = true;
    next_[i] = down;
}

void Input::release_all() {
    // Goes through set_key so that held keys still report their release in the next frame.
    for (int i = 1; i < key_count; ++i)
        set_key(static_cast<Key>(i), false);
    stick_ = {0, 0};
}

void Input::reset() {
    *this = Input{};
}

void Input::begin_frame(double real_dt) {
    for (size_t i = 0; i < next_.size(); ++i) {
        // A tap shorter than a frame still counts as one press.
        pressed_[i] = went_down_[i];
        released_[i] = went_up_[i];
        held_[i] = next_[i];
        went_down_[i] = went_up_[i] = false;
    }
    // A negative step would make the easing run away from its target.
    const float dt = static_cast<float>(std::max(real_dt, 0.0));
    for (int a = 0; a < 2; ++a) {
        const float target = raw(a);
        float& v = smooth_[a];
        if (target != 0 && v != 0 && (target > 0) != (v > 0))
            v = 0; // snap through zero on reversal
        // With dt 0.02 the step is 0.06. From 0.8, full opposite steering first drops to 0 and
        // reaches -0.06 in the same frame; with no input, 0.05 lands on 0 instead of overshooting.
        const float rate = 3 * dt;
        v = target == 0 ? (std::fabs(v) <= rate ? 0 : v - std::copysign(rate, v))
                        : math::move_towards(v, target, rate);
    }
    std::vector<DevicePointerEvent> events;
    // The queue is emptied before delivery, so an event queued by the sink waits for the next
    // frame and cannot disturb this loop.
    events.swap(pointer_queue_);
    for (const DevicePointerEvent& e : events) {
        pointer_pos_ = e.position;
        if (e.kind == DevicePointerEvent::Kind::down) pointer_held_ = true;
        if (e.kind == DevicePointerEvent::Kind::up) pointer_held_ = false;
        if (sink_) guarded(nullptr, "pointer", [&] { sink_(e); });
    }
}

float Input::raw(int which) const {
    // The axes follow the driving keys of the binding table: steering for "Horizontal", gas and
    // brake for "Vertical".
    const Bindings& b = bindings();
    // Reads the held state, so begin_frame must copy the keys before it eases the axes. Opposite
    // keys cancel out, and gas plus half a stick gives 1.5, clamped to 1.
    auto k = [&](Action a) { return b.held(*this, a) ? 1.0f : 0.0f; };
    float v = which == 0 ? k(Action::SteerRight) - k(Action::SteerLeft) + stick_.x
                         : k(Action::Gas) - k(Action::Brake) + stick_.y;
    return std::clamp(v, -1.0f, 1.0f);
}

float Input::axis(std::string_view name) const {
    if (name == "Horizontal") return smooth_[0];
    if (name == "Vertical") return smooth_[1];
    return 0;
}

float Input::axis_raw(std::string_view name) const {
    if (name == "Horizontal") return raw(0);
    if (name == "Vertical") return raw(1);
    return 0;
}

Input& input() {
    static Input in;
    return in;
}

void InputSystem::input() {
    // Pumping first lets presses read now show in this very frame.
    if (pump_) pump_();
    sky::input().begin_frame(engine_.clock().unscaled_delta);
}

} // namespace sky
