/*
 * Puts the game's rules between its code and the raw saved values, reading the given store on each
 * call and keeping no copy. The two saved indices are range-checked when read, not when written,
 * so a bad value is caught at its next use. Level and car flags count as set only when they hold
 * exactly 1.
 */
#include "progress/progress.h"

#include "platform/core/log.h"
#include "progress/keys.h"

namespace sky::progress {

int level_to_load(prefs::Store& store) {
    const int raw = store.get_int(keys::level_to_load);
    if (raw >= 0 && raw < level_total) return raw;
    log::warn("progress: {} holds {}, outside 0..{}; playing level index 0", keys::level_to_load,
              raw, level_total - 1);
    return 0;
}

void set_level_to_load(int index, prefs::Store& store) {
    store.set_int(keys::level_to_load, index);
}

int selected_vehicle(int car_count, prefs::Store& store) {
    const int raw = store.get_int(keys::selected_vehicle);
    // With car_count 0 no saved value passes and the result is still 0, so the caller has to
    // handle an empty garage.
    if (raw >= 0 && raw < car_count) return raw;
    log::warn("progress: {} holds {}, but there are {} cars; showing car 0", keys::selected_vehicle,
              raw, car_count);
    return 0;
}

void set_selected_vehicle(int car, prefs::Store& store) {
    store.set_int(keys::selected_vehicle, car);
}

float coin_balance(prefs::Store& store) {
    return store.get_float(keys::level_complete_points);
}

// A balance of 50 changed by -80 is stored and returned as -30; whether the player can afford
// something is for the caller to check first.
float change_coin_balance(float amount, prefs::Store& store) {
    const float sum = store.get_float(keys::level_complete_points) + amount;
    store.set_float(keys::level_complete_points, sum);
    return sum;
}

bool is_level_unlocked(int index, prefs::Store& store) {
    // The sign test must come first: it keeps a negative index from reaching level_status, which
    // asserts on one.
    return index >= 0 && store.get_int(keys::level_status(index)) == 1;
}

bool is_level_playable(int index, prefs::Store& store) {
    return index == 0 || is_level_unlocked(index, store);
}

// Unlike the query above, this has no sign test, so the index must already be non-negative.
void unlock_level(int index, prefs::Store& store) {
    store.set_int(keys::level_status(index), 1);
}

bool is_car_owned(int car, prefs::Store& store) {
    return car >= 0 && store.get_int(keys::vehicle_status(car)) == 1;
}

void own_car(int car, prefs::Store& store) {
    store.set_int(keys::vehicle_status(car), 1);
}

// No key means no condition. Otherwise the opening level's own flag decides: Sci-Fi is open once
// "Level20status" holds 1.
bool is_mode_open(Mode mode, prefs::Store& store) {
    const auto key = mode_open_key(mode);
    return !key || store.get_int(*key) == 1;
}

int game_play_sound(prefs::Store& store) {
    return store.get_int(keys::game_play_sound);
}

// Neither this nor the getter checks the track's range.
void set_game_play_sound(int track, prefs::Store& store) {
    store.set_int(keys::game_play_sound, track);
}

float sound_volume(prefs::Store& store) {
    return store.get_float(keys::sound_volume);
}

void set_sound_volume(float value, prefs::Store& store) {
    store.set_float(keys::sound_volume, value);
}

float music_volume(prefs::Store& store) {
    return store.get_float(keys::music_volume);
}

void set_music_volume(float value, prefs::Store& store) {
    store.set_float(keys::music_volume, value);
}

int showopenads_once(prefs::Store& store) {
    return store.get_int(keys::showopenads_once);
}

void set_showopenads_once(int value, prefs::Store& store) {
    store.set_int(keys::showopenads_once, value);
}

} // namespace sky::progress
