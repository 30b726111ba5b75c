#pragma once
// The name of every value the game saves. No other part of the game spells a key itself: it goes
// through these names or through the readers and writers in progress.h.

#include <string>
#include <string_view>

namespace sky::progress::keys {

/// int: index of the level the gameplay scene plays next (0..45).
inline constexpr std::string_view level_to_load = "LevelToLoad";
/// int: index of the car last shown in the garage.
inline constexpr std::string_view selected_vehicle = "SelectedVehicle";
/// float: the coin balance.
inline constexpr std::string_view level_complete_points = "LevelCompletePoints";
/// int: index 0..3 of the music track played in levels.
inline constexpr std::string_view game_play_sound = "GamePlaySound";
/// float: last position of the sound slider.
inline constexpr std::string_view sound_volume = "Sound Volume";
/// float: last position of the music slider.
inline constexpr std::string_view music_volume = "Music Volume";
/// int: the open-app ad's once-only flag.
inline constexpr std::string_view showopenads_once = "showopenads_once";

/// int key "Level<index>status"; 1 means that level is unlocked. INDEX must be non-negative.
std::string level_status(int index);
/// int key "VehicleStatus<car>"; 1 means that car is owned. CAR must be non-negative.
std::string vehicle_status(int car);

} // namespace sky::progress::keys
