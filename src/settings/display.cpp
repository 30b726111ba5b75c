/*
 * Reads the display choices from the preference store, checking each against its range, and writes
 * them back as integers. It also turns choice numbers into labels and into entries of the quality
 * list. Loading never writes, so a bad saved value stays in the store until the next save.
 */
#include "settings/display.h"

#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <fmt/format.h>

namespace sky::settings {

namespace {
// The choice saved under `key`, one of 0..count-1; absent gives the default quietly, anything
// else gives it with a line in the log.
int read_choice(const prefs::Store& store, std::string_view key, int fallback, int count) {
    // The type is checked before the value is read, so a stored 1.0 is refused, not rounded to
    // choice 1.
    switch (store.type_of(key)) {
    case prefs::ValueType::none:
        return fallback;
    case prefs::ValueType::real:
        log::warn("the saved setting {} holds the decimal {}, not a choice; using {}", key,
                  store.get_float(key), fallback);
        return fallback;
    case prefs::ValueType::integer:
        break;
    }
    const int v = store.get_int(key);
    // With four choices a saved 4 is already out of range and gives the fallback.
    if (v < 0 || v >= count) {
        log::warn("the saved setting {} holds {}, not one of 0 to {}; using {}", key, v, count - 1,
                  fallback);
        return fallback;
    }
    return v;
}
} // namespace

std::string window_size_label(int index) {
    if (index < 0 || index >= static_cast<int>(window_sizes.size())) return "?";
    return fmt::format("{} x {}", window_sizes[index].width, window_sizes[index].height);
}

std::string_view quality_label(int choice) {
    static constexpr std::string_view labels[quality_choices] = {"Automatic", "Low", "Medium",
                                                                 "High"};
    return choice >= 0 && choice < quality_choices ? labels[choice] : "?";
}

int quality_level_of(int choice) {
    // The quality list: 0 "Phone" (what the splash starts every device on), 1 "Low", 2 "High".
    static constexpr int levels[quality_choices] = {-1, 1, 0, 2};
    // The entries do not rise with the choice: 1 gives 1, 2 gives 0 and 3 gives 2. Choice 0 and
    // numbers outside the list give -1.
    return choice > 0 && choice < quality_choices ? levels[choice] : -1;
}

Display load_display(const prefs::Store& store) {
    const Display defaults;
    Display d;
    // Switches are choices of two: only 0 and 1 are accepted, and the default passes as one of
    // them.
    d.fullscreen = read_choice(store, keys::fullscreen, defaults.fullscreen, 2) != 0;
    d.windowSize = read_choice(store, keys::window_size, defaults.windowSize,
                               static_cast<int>(window_sizes.size()));
    d.vsync = read_choice(store, keys::vsync, defaults.vsync, 2) != 0;
    d.fpsCounter = read_choice(store, keys::fps_counter, defaults.fpsCounter, 2) != 0;
    d.quality = read_choice(store, keys::quality, defaults.quality, quality_choices);
    // The ghost feature reads this key as on unless it holds 0.
    if (store.type_of(keys::ghosts) == prefs::ValueType::real) {
        log::warn("the saved setting {} holds the decimal {}; ghosts stay on", keys::ghosts,
                  store.get_float(keys::ghosts));
    } else {
        // Unlike the other switches, a number such as 5 counts as on here and logs nothing.
        d.ghosts = !store.has(keys::ghosts) || store.get_int(keys::ghosts) != 0;
    }
    return d;
}

void save_display(prefs::Store& store, const Display& d) {
    prefs::Store::Batch batch(store);
    // Switches go in as 0 or 1, the integer form load_display accepts.
    store.set_int(keys::fullscreen, d.fullscreen);
    store.set_int(keys::window_size, d.windowSize);
    store.set_int(keys::vsync, d.vsync);
    store.set_int(keys::fps_counter, d.fpsCounter);
    store.set_int(keys::quality, d.quality);
    store.set_int(keys::ghosts, d.ghosts);
}

} // namespace sky::settings
