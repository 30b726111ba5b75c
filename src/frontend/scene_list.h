#pragma once
// The game's scenes, by their place in the scene list and by name. Loaders name a scene through
// these; the list itself is set up by the app.

namespace sky::frontend::scenes {

inline constexpr int splash = 0;    ///< loaded by the platform at launch; no loader names it
inline constexpr int main_menu = 1; ///< the menu, the level lists and the garage
inline constexpr int gameplay = 2;  ///< every level; plays the one saved under "LevelToLoad"

inline constexpr const char* main_menu_name = "MainMenu";
inline constexpr const char* gameplay_name = "Mode1";
/// Not in the indexed list: loaded by name only.
inline constexpr const char* test_scene_name = "Test Scene 1";

} // namespace sky::frontend::scenes
