#pragma once
// The binding table as the preference store keeps it: one whole number per slot, under
// "Bind" + action name + slot ("BindGas0", "BindShipBrake2"), holding the key's number. Slots
// never saved keep the game's own keys.

#include "platform/input/bindings.h"

#include <string>

namespace sky::prefs {
class Store;
}

namespace sky::settings {

std::string binding_key(Action a, int slot);
/// Resets `b` to the defaults, then takes every saved slot. A saved value that is no key for its
/// slot, or a key another slot already took, leaves the slot at its default (or empty) with one
/// log line.
void load_bindings(const prefs::Store& store, Bindings& b);
/// Writes every slot of `b`.
void save_bindings(prefs::Store& store, const Bindings& b);

} // namespace sky::settings
