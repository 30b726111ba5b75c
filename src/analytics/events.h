#pragma once
// The analytics event vocabulary: every event name the game logs is built here. Events carry a
// name only. Level events put a number after a fixed prefix: the played level's number within
// its mode, in decimal with no leading zeros.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::analytics::events {

inline constexpr std::string_view main_menu = "Main_Menu";
inline constexpr std::string_view garage_panel = "Garage_Panel";
inline constexpr std::string_view mode_selection = "Mode_selection";
inline constexpr std::string_view classic_mode_selected = "classic_mode_selected";
inline constexpr std::string_view challenging_mode_selected = "challenging_mode_selected";
inline constexpr std::string_view scifi_mode_selected = "_mode_selected";

// The level events. `current` is the level controller's current level index, which picks the
// mode (and so the prefix and the offset); `played` is the saved level to play ("LevelToLoad"),
// which gives the number. The two are the same while a level is played. nullopt: no event.

/// A level chosen in a level list: nothing for the Korva level.
std::optional<std::string> level_selected(int current, int played);
/// A level starts: nothing for the Korva level.
std::optional<std::string> level_started(int current, int played);
/// A level is completed: the Korva level counts as Sci-Fi number 20.
std::optional<std::string> level_completed(int current, int played);
/// A level is failed: nothing for the Korva level.
std::optional<std::string> level_failed(int current, int played);

inline std::optional<std::string> level_selected(int index) {
    return level_selected(index, index);
}
inline std::optional<std::string> level_started(int index) {
    return level_started(index, index);
}
inline std::optional<std::string> level_completed(int index) {
    return level_completed(index, index);
}
inline std::optional<std::string> level_failed(int index) {
    return level_failed(index, index);
}

/// Every name the game can log, menu events first, then each level's events by level index.
std::vector<std::string> vocabulary();

} // namespace sky::analytics::events
