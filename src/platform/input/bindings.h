#pragma once
// The one table of what each key and gamepad button does while driving and flying: every action
// has two keyboard keys and one gamepad button. Everything that reads a key of play reads it
// through here, so a rebinding from the settings reaches the car, the boost, the test track's
// shortcuts, the ship and the engine axes alike. The on-screen buttons are not in it.

#include "platform/input/keys.h"

#include <array>
#include <optional>
#include <string_view>

namespace sky {

class Input;

enum class Action : uint8_t {
    Gas,
    Brake,
    SteerLeft,
    SteerRight,
    Handbrake,
    Boost,
    Pause,
    ResetCar,
    ShipBrake,
    PointerLock,
    Count
};

inline constexpr int action_count = static_cast<int>(Action::Count);
/// Slots 0 and 1 take keyboard keys, slot 2 a gamepad button.
inline constexpr int binding_slots = 3;
inline constexpr int pad_slot = 2;
/// Toggles fullscreen in every scene; never bound to an action.
inline constexpr Key fullscreen_key = Key::F11;

struct ActionInfo {
    std::string_view name;  ///< saved and driver name ("Gas", "ShipBrake")
    std::string_view label; ///< what the controls page shows
    bool flying;            ///< the ship's, else the car's
    std::array<Key, binding_slots> defaults;
};

const ActionInfo& action_info(Action a);
std::optional<Action> action_from_name(std::string_view name);
/// Whether `k` may go in `slot`: a keyboard key (not the fullscreen key) in 0 and 1, a gamepad
/// button in 2; None anywhere.
bool fits_slot(Key k, int slot);

class Bindings {
public:
    Bindings() { reset(); }

    /// The key in `slot` of `a` (None for an empty slot or a slot outside 0..2).
    Key key(Action a, int slot) const;
    /// Puts `k` in `slot` of `a`. When another slot holds `k` already, that slot gets the key
    /// this one held, so no key is lost. A key that does not fit the slot is refused (false).
    bool bind(Action a, int slot, Key k);
    /// Sets one slot as it is, with no swapping (loading saved bindings); refused as bind.
    bool assign(Action a, int slot, Key k);
    /// Back to the game's own keys.
    void reset();
    bool is_default() const;
    /// The action and slot that hold `k`, if any.
    std::optional<std::pair<Action, int>> holder(Key k) const;

    /// Any of the action's keys held now.
    bool held(const Input& in, Action a) const;
    /// Any of them went down this frame.
    bool pressed(const Input& in, Action a) const;
    /// One of its keyboard keys went down this frame.
    bool key_pressed(const Input& in, Action a) const;
    /// Its gamepad button is held.
    bool pad_held(const Input& in, Action a) const;

private:
    std::array<std::array<Key, binding_slots>, action_count> keys_{};
};

/// The game's binding table (one per process).
Bindings& bindings();

} // namespace sky
