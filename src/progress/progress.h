#pragma once
// The player's progress as the game reads and writes it: the rules on top of the saved keys.
// Every function works on the given store, by default the game's current one.

#include "platform/prefs/store.h"
#include "progress/catalogue.h"

namespace sky::progress {

/// The level the gameplay scene plays next; a saved value outside 0..45 reads as 0 and logs a
/// warning (the raw key is left as it is).
int level_to_load(prefs::Store& store = prefs::current());
/// Saves the level the gameplay scene plays next.
void set_level_to_load(int index, prefs::Store& store = prefs::current());

/// The car last shown in the garage; a saved value outside 0 .. CAR_COUNT - 1 reads as 0 and
/// logs a warning.
int selected_vehicle(int car_count, prefs::Store& store = prefs::current());
/// Saves the car last shown in the garage.
void set_selected_vehicle(int car, prefs::Store& store = prefs::current());

/// The coin balance.
float coin_balance(prefs::Store& store = prefs::current());
/// Adds AMOUNT (may be negative; no bound is applied) to the coin balance and returns the sum.
float change_coin_balance(float amount, prefs::Store& store = prefs::current());

/// Whether level INDEX's status key holds 1. Level 0 has no status anyone writes: the menu asks
/// is_level_playable instead.
bool is_level_unlocked(int index, prefs::Store& store = prefs::current());
/// Whether the player may play level INDEX: the first Classic level always, others once unlocked.
bool is_level_playable(int index, prefs::Store& store = prefs::current());
/// Unlocks level INDEX for good.
void unlock_level(int index, prefs::Store& store = prefs::current());

/// Whether car CAR is owned.
bool is_car_owned(int car, prefs::Store& store = prefs::current());
/// Marks car CAR as owned for good.
void own_car(int car, prefs::Store& store = prefs::current());

/// Whether MODE's levels can be chosen in the menu.
bool is_mode_open(Mode mode, prefs::Store& store = prefs::current());

/// The music track index played in levels (saved as is, 0..3).
int game_play_sound(prefs::Store& store = prefs::current());
/// Saves the music track index.
void set_game_play_sound(int track, prefs::Store& store = prefs::current());
/// The last sound slider value.
float sound_volume(prefs::Store& store = prefs::current());
/// Saves the sound slider value.
void set_sound_volume(float value, prefs::Store& store = prefs::current());
/// The last music slider value.
float music_volume(prefs::Store& store = prefs::current());
/// Saves the music slider value.
void set_music_volume(float value, prefs::Store& store = prefs::current());
/// The open-app ad's once-only flag, as saved.
int showopenads_once(prefs::Store& store = prefs::current());
/// Saves the open-app ad's once-only flag.
void set_showopenads_once(int value, prefs::Store& store = prefs::current());

} // namespace sky::progress
