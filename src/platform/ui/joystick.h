#pragma once
// An on-screen joystick: a pointer held on it (or the driver) deflects it, giving two axes of
// -1..1. Joysticks register by name (their `joystickName`, or the object's name), so that code
// reads "Pitch" without a reference to it.

#include "platform/core/component.h"
#include "platform/core/pointer.h"
#include "platform/ui/pointer_event.h"

#include <string>
#include <string_view>

namespace sky {

template <typename T> class TypeBuilder;

class Joystick : public Component, public PointerHandler, public PointerMotion {
    SKY_COMPONENT(Joystick)
public:
    std::string joystickName; ///< the registered name; empty: the object's name
    float handleRange = 1;    ///< full deflection at this fraction of the half size from the centre
    float deadZone = 0;       ///< deflections shorter than this read as 0
    Color baseColor{1, 1, 1, 0.35f};
    Color knobColor{1, 1, 1, 0.8f};
    // State: the deflection, x right and y up, within the unit circle.
    float horizontal = 0;
    float vertical = 0;
    bool held = false;

    Vec2 direction() const { return {horizontal, vertical}; }
    /// "Horizontal" or "Vertical" (else 0).
    float axis(std::string_view name) const;
    /// Holds the stick at `v` (clamped to the unit circle, dead zone applied), as a pointer would.
    void hold(Vec2 v);
    /// Lets go: both axes 0.
    void release();
    const std::string& registered_name() const;

    /// The live, active joystick registered as `name` (the latest enabled one), or nullptr.
    static Joystick* find(std::string_view name);
    /// Its direction, or zero when there is none.
    static Vec2 axes(std::string_view name);

    void on_enable() override;
    void on_disable() override;
    void on_pointer_down() override;
    void on_pointer_up() override;
    void on_pointer_at(const PointerEvent& e) override;

    static void declare(TypeBuilder<Joystick>& t);
};

} // namespace sky
