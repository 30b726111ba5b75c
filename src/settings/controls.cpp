/*
 * Moves the binding table between memory and the preference store. Loading lays the valid saved
 * keys over the defaults, notes which slots they filled, and then removes double use in two
 * passes, saved slots before default ones. Saving writes the whole table under the same names.
 */
#include "settings/controls.h"

#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <array>

namespace sky::settings {

// Saved bindings hold these numbers: new keys go after the gamepad's buttons.
static_assert(static_cast<int>(Key::A) == 1 && static_cast<int>(Key::F12) == 64 &&
                  static_cast<int>(Key::JoystickButton0) == 65,
              "saved bindings hold key numbers; append new keys at the end of Key");

// The action's name is part of the stored key, so renaming an action orphans its saved bindings.
std::string binding_key(Action a, int slot) {
    return "Bind" + std::string(action_info(a).name) + std::to_string(slot);
}

void load_bindings(const prefs::Store& store, Bindings& b) {
    b.reset();
    bool saved[action_count][binding_slots] = {};
    for (int a = 0; a < action_count; ++a)
        for (int s = 0; s < binding_slots; ++s) {
            const Action action = static_cast<Action>(a);
            const std::string key = binding_key(action, s);
            const prefs::ValueType type = store.type_of(key);
            if (type == prefs::ValueType::none) continue;
            // Any type but integer becomes -1 and fails the range test below.
            const int v = type == prefs::ValueType::integer ? store.get_int(key) : -1;
            if (v < 0 || v >= key_count || !fits_slot(static_cast<Key>(v), s)) {
                log::warn("the saved control {} is no key for its slot; keeping {}", key,
                          key_name(b.key(action, s)));
                // The slot stays unmarked in `saved`, so the second pass treats its key as a
                // default one.
                continue;
            }
            b.assign(action, s, static_cast<Key>(v));
            saved[a][s] = true;
        }
    // No key does two things: a saved slot takes its key from a default one, and of two saved
    // slots that name one key (a store edited by hand) the first keeps it.
    std::array<bool, key_count> taken{};
    // Visits actions in order, then slots; that order decides which of two equal saved keys stays.
    auto each_slot = [&](bool want_saved, auto&& fn) {
        for (int a = 0; a < action_count; ++a)
            for (int s = 0; s < binding_slots; ++s)
                if (saved[a][s] == want_saved) fn(static_cast<Action>(a), s);
    };
    each_slot(true, [&](Action a, int s) {
        const Key k = b.key(a, s);
        // Empty slots are no clash, however many there are.
        if (k == Key::None) return;
        if (taken[static_cast<size_t>(k)]) {
            log::warn("the saved controls give {} twice; {} is left empty", key_name(k),
                      binding_key(a, s));
            b.assign(a, s, Key::None);
        }
        taken[static_cast<size_t>(k)] = true;
    });
    each_slot(false, [&](Action a, int s) {
        const Key k = b.key(a, s);
        // If Q is saved for one action and is another's default, the default slot is emptied.
        if (k != Key::None && taken[static_cast<size_t>(k)]) b.assign(a, s, Key::None);
        taken[static_cast<size_t>(b.key(a, s))] = true;
    });
}

// Defaults are written too, so the next load finds every slot saved.
void save_bindings(prefs::Store& store, const Bindings& b) {
    prefs::Store::Batch batch(store);
    for (int a = 0; a < action_count; ++a)
        for (int s = 0; s < binding_slots; ++s)
            store.set_int(binding_key(static_cast<Action>(a), s),
                          static_cast<int>(b.key(static_cast<Action>(a), s)));
}

} // namespace sky::settings
