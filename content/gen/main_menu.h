#pragma once
// "MainMenu": the main panel, settings, the exit dialogue, the garage with its cars on a turning
// stand, the mode selection, the three level lists and the loading covers, all run by the one
// `MainMenuManager` on the object "MenuManager". Every panel is a child of "Canvas"; the
// showroom (stand, cars, lights) and the menu camera are plain scene objects behind it.

#include "builder/scene_builder.h"
#include "gen/main_menu_ui.h"

#include <string>
#include <vector>

namespace sky::content {

/// Adds the whole menu to `scene`.
void add_main_menu(SceneBuilder& scene);

namespace menu {

inline const Path manager = "MenuManager";
inline const Path canvas = "Canvas";
/// Where the shown car stands, under the turning part of the stand.
inline const Path turntable = Path("Showroom") / "Stand" / "Turntable";

/// A click binding to an operation of the menu's controller.
Json on_manager(std::string_view op);
Json on_manager(std::string_view op, Json arg);

/// The three level lists, by mode.
struct LevelList {
    const char* panel; ///< the panel's name under the canvas
    const char* title;
    std::string colour; ///< the mode's colour
    int first;          ///< level index of the first entry
    int count;          ///< entries
    int back_route;     ///< `_BackBtn` route to the mode selection
};
inline const LevelList classic{"ClassicModeLevels", "modes.classic", color::classic, 0, 15, 6};
inline const LevelList challenging{
    "ChallengingModeLevels", "modes.challenging", color::challenging, 15, 10, 7};
inline const LevelList scifi{"SiFiModeLevels", "modes.scifi", color::scifi, 25, 20, 8};

/// The path of level list `l`'s entries' parent.
Path entries_parent(const LevelList& l);
/// The path of the entry of level index `level` in list `l`.
Path entry(const LevelList& l, int level);
/// The marker that frames the chosen entry; it starts on Classic level 1.
Path marker();

/// The level list panel of `l`, with its entries and its page buttons or scroll view.
ObjectBuilder level_list(const LevelList& l);
/// The lists' shared play button, hidden until a level is chosen.
ObjectBuilder level_play_button();

/// The settings panel's tabs ("Sound", "Display", "Controls"), a child of the panel beside its
/// sound card; they run the two pages below.
ObjectBuilder settings_tabs();
/// The settings' display and controls pages, screens of the canvas drawn just over the panel.
ObjectBuilder settings_display_page();
ObjectBuilder settings_controls_page();

/// The garage panel (stat bars, arrows, price, buy, try and play).
ObjectBuilder garage_panel();
/// The dialogue shown when the balance is below the price.
ObjectBuilder not_enough_coins_panel();
/// Adds the showroom: the floor, the stand that turns, the cars on it and their lights.
void add_showroom(SceneBuilder& scene);
/// The garage's cars, in garage order.
std::vector<Path> garage_car_paths();

} // namespace menu
} // namespace sky::content
