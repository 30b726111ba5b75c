/*
 * Merges on-screen buttons and keys into eased driving inputs for the player's car. awake() fills
 * the empty button slots; each update() then runs the buttons' frame hooks, reads what is held,
 * eases throttle, brake and steering, and writes the results to the car. The eased values live
 * here and not in the car, so they carry on when the player's car changes or is absent.
 */
#include "platform/vehicle/driving_controls.h"

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/vehicle_registry.h"

namespace sky {

namespace {
// The first button of `role` among the descendants of `o`, active or not.
DrivingButton* find_button(const GameObject& o, std::string_view role) {
    // Depth first: a child is tested before its own descendants, and its whole branch before the
    // next sibling. A child with the right name but no DrivingButton does not end the search. The
    // name of `o` itself is not tested.
    for (auto& c : o.children()) {
        if (c->name() == role)
            if (auto* b = c->get_component<DrivingButton>()) return b;
        if (auto* b = find_button(*c, role)) return b;
    }
    return nullptr;
}
} // namespace

HookList<DrivingControls::Hooks>& DrivingControls::hooks() {
    static HookList<Hooks> list;
    return list;
}

void DrivingControls::declare(TypeBuilder<DrivingControls>& t) {
    t.field("gasButton", &DrivingControls::gasButton)
        .field("brakeButton", &DrivingControls::brakeButton)
        .field("boostButton", &DrivingControls::boostButton)
        .field("leftButton", &DrivingControls::leftButton)
        .field("rightButton", &DrivingControls::rightButton)
        .field("pedalSpeed", &DrivingControls::pedalSpeed)
        .field("steerSpeed", &DrivingControls::steerSpeed);
}

void DrivingControls::awake() {
    auto fill = [this](Ref<DrivingButton>& slot, std::string_view role) {
        // A slot that is already set is left alone; one whose search fails stays null, which
        // update() allows for.
        if (!slot) slot = find_button(game_object(), role);
    };
    fill(gasButton, "Gas");
    fill(brakeButton, "Brake");
    fill(boostButton, "NoS");
    fill(leftButton, "Left");
    fill(rightButton, "Right");
}

// Answers from the slots without searching, so a button assigned by hand is returned for its
// slot's role whatever its object is called.
DrivingButton* DrivingControls::button(std::string_view role) const {
    if (role == "Gas") return gasButton.get();
    if (role == "Brake") return brakeButton.get();
    if (role == "NoS") return boostButton.get();
    if (role == "Left") return leftButton.get();
    if (role == "Right") return rightButton.get();
    return nullptr;
}

void DrivingControls::update() {
    DrivingButton* buttons[] = {gasButton.get(), brakeButton.get(), boostButton.get(),
                                leftButton.get(), rightButton.get()};
    // The game's per-button work comes first: each registrant in turn over the buttons, each
    // button's hook a handler of its own.
    DrivingButton::hooks().each([&](const DrivingButton::Hooks& h) {
        if (!h.frame) return;
        for (DrivingButton* b : buttons)
            if (b) guarded(b, "frame", [&] { h.frame(*b); });
    });

    const Input& in = input();
    const Bindings& keys = bindings();
    auto held = [](const DrivingButton* b) { return b && b->pressed; };
    auto on = [&](const DrivingButton* b, Action a) {
        return held(b) || keys.held(in, a) ? 1.0f : 0.0f;
    };
    const float gas = on(gasButton.get(), Action::Gas);
    const float stop = on(brakeButton.get(), Action::Brake);
    const float right = on(rightButton.get(), Action::SteerRight);
    // Left and right held together cancel out to a steering target of 0.
    const float left = on(leftButton.get(), Action::SteerLeft);

    const float dt = float(engine().clock().delta);
    // Moves by at most speed times dt: at pedalSpeed 8 and 60 updates a second the step is about
    // 0.13, so a full press takes 8 updates.
    throttle_ = math::move_towards(throttle_, gas, pedalSpeed * dt);
    brake_ = math::move_towards(brake_, stop, pedalSpeed * dt);
    steer_ = math::move_towards(steer_, right - left, steerSpeed * dt);

    CarController* car = VehicleRegistry::player();
    if (!car) return;
    car->throttleInput = throttle_;
    car->steerInput = steer_;
    car->handbrakeInput = keys.held(in, Action::Handbrake) ? 1.0f : 0.0f;
    car->boostInput = held(boostButton.get()) ? 1.0f : 0.0f;
    // One refusal is enough, yet the remaining registrants are still asked. brake_ keeps easing
    // during a refusal, so the next allowed update writes its current value at once.
    bool allowed = true;
    hooks().each([&](const Hooks& h) {
        if (h.brake_allowed && !h.brake_allowed(*car)) allowed = false;
    });
    if (allowed) car->brakeInput = brake_;
}

} // namespace sky
