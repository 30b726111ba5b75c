/*
 * Keeps a table of keys by action and slot, which starts as a copy of the defaults here and can be
 * changed slot by slot. Both ways of setting a slot pass the same test of whether the key fits it.
 * The queries of play walk an action's slots and ask the input state about the keys found there,
 * so a changed slot counts from the next query on.
 */
#include "platform/input/bindings.h"

#include "platform/input/input.h"

namespace sky {

namespace {
// The keys the game has always had; the gamepad's stick steers and drives through the axes.
constexpr ActionInfo actions[action_count] = {
    {"Gas", "Accelerate", false, {Key::W, Key::UpArrow, Key::None}},
    {"Brake", "Brake / reverse", false, {Key::S, Key::DownArrow, Key::None}},
    {"SteerLeft", "Steer left", false, {Key::A, Key::LeftArrow, Key::None}},
    {"SteerRight", "Steer right", false, {Key::D, Key::RightArrow, Key::None}},
    {"Handbrake", "Handbrake", false, {Key::Space, Key::None, Key::None}},
    {"Boost", "Boost", false, {Key::X, Key::None, Key::None}},
    {"Pause", "Pause", false, {Key::P, Key::None, Key::None}},
    {"ResetCar", "Back to the start", false, {Key::R, Key::None, Key::None}},
    {"ShipBrake", "Ship: brake", true, {Key::CapsLock, Key::None, Key::JoystickButton1}},
    {"PointerLock", "Ship: lock the pointer", true, {Key::Escape, Key::None, Key::JoystickButton7}},
};

size_t at(Action a) {
    // An action out of range becomes index 0, which is Gas, so the array access stays in bounds.
    // Callers that must refuse such an action compare it with action_count first.
    return static_cast<size_t>(a) < static_cast<size_t>(action_count) ? static_cast<size_t>(a) : 0;
}
bool is_pad(Key k) {
    // Relies on the joystick buttons standing together and in order in the Key enum.
    return k >= Key::JoystickButton0 && k <= Key::JoystickButton19;
}
} // namespace

const ActionInfo& action_info(Action a) {
    return actions[at(a)];
}

std::optional<Action> action_from_name(std::string_view name) {
    for (int i = 0; i < action_count; ++i)
        if (actions[i].name == name) return static_cast<Action>(i);
    return std::nullopt;
}

bool fits_slot(Key k, int slot) {
    if (slot < 0 || slot >= binding_slots) return false;
    // None has to pass before the device test: it is no gamepad button, so the pad slot could not
    // be emptied otherwise.
    if (k == Key::None) return true;
    if (static_cast<int>(k) >= key_count) return false;
    if (slot == pad_slot) return is_pad(k);
    return !is_pad(k) && k != fullscreen_key;
}

Key Bindings::key(Action a, int slot) const {
    if (slot < 0 || slot >= binding_slots || static_cast<int>(a) >= action_count) return Key::None;
    return keys_[at(a)][slot];
}

std::optional<std::pair<Action, int>> Bindings::holder(Key k) const {
    // Empty slots hold None, so without this a search for None would find one of them.
    if (k == Key::None) return std::nullopt;
    for (int a = 0; a < action_count; ++a)
        for (int s = 0; s < binding_slots; ++s)
            if (keys_[a][s] == k) return std::pair{static_cast<Action>(a), s};
    return std::nullopt;
}

bool Bindings::assign(Action a, int slot, Key k) {
    if (static_cast<int>(a) >= action_count || !fits_slot(k, slot)) return false;
    keys_[at(a)][slot] = k;
    return true;
}

// Swaps instead of overwriting. With the defaults, binding S to slot 0 of Gas finds S at Brake's
// slot 0, writes W there, then puts S in Gas. The other slot must be written first, while `mine`
// still has the old key. Binding None finds no holder and just empties the slot.
bool Bindings::bind(Action a, int slot, Key k) {
    if (static_cast<int>(a) >= action_count || !fits_slot(k, slot)) return false;
    Key& mine = keys_[at(a)][slot];
    if (mine == k) return true;
    // A keyboard key only ever sits in keyboard slots and a button in the pad slot, so the key
    // this slot gives away fits wherever `k` came from.
    if (auto other = holder(k)) keys_[at(other->first)][other->second] = mine;
    mine = k;
    return true;
}

void Bindings::reset() {
    for (int a = 0; a < action_count; ++a)
        keys_[a] = actions[a].defaults;
}

bool Bindings::is_default() const {
    // Compares slot by slot, so the same two keys in exchanged slots count as a change.
    for (int a = 0; a < action_count; ++a)
        if (keys_[a] != actions[a].defaults) return false;
    return true;
}

bool Bindings::held(const Input& in, Action a) const {
    for (Key k : keys_[at(a)])
        if (k != Key::None && in.key(k)) return true;
    return false;
}

bool Bindings::pressed(const Input& in, Action a) const {
    // Judged key by key: pressing the up arrow while W is held is a new press of Gas.
    for (Key k : keys_[at(a)])
        if (k != Key::None && in.key_down(k)) return true;
    return false;
}

bool Bindings::key_pressed(const Input& in, Action a) const {
    for (int s = 0; s < pad_slot; ++s)
        if (Key k = keys_[at(a)][s]; k != Key::None && in.key_down(k)) return true;
    return false;
}

bool Bindings::pad_held(const Input& in, Action a) const {
    const Key k = keys_[at(a)][pad_slot];
    return k != Key::None && in.key(k);
}

Bindings& bindings() {
    static Bindings b;
    return b;
}

} // namespace sky
