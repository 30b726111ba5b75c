#pragma once
// The menu's look in one place: its colours, type sizes and the few shapes every panel is made
// of (anchored rectangles, labels, buttons with their pressed and disabled tints, bars, cards).
// Panels are laid out on the 1280x720 reference canvas and anchored to the edge or corner they
// belong to, so a wider or taller window moves them apart instead of stretching them.

#include "builder/scene_builder.h"

#include <string>

namespace sky::content::menu {

/// The menu's palette.
namespace color {
inline const char* const backdrop = "#0b1220f0"; ///< full-screen covers
inline const char* const dim = "#05080fb8";      ///< behind dialogues
inline const char* const bar = "#0f1a2e";        ///< top and bottom bars
inline const char* const card = "#18253ff2";     ///< cards and dialogues
inline const char* const card_edge = "#2c3f66";  ///< a card's outline
inline const char* const primary = "#ff8a1f";    ///< the one action a screen leads to
inline const char* const secondary = "#2d4372";  ///< every other button
inline const char* const ad = "#8b5cf6";         ///< actions that show a rewarded ad
inline const char* const good = "#2fbf71";       ///< owned, cleared
inline const char* const danger = "#e5484d";     ///< quitting
inline const char* const gold = "#ffc83d";       ///< coins
inline const char* const text = "#ffffff";
inline const char* const muted = "#9fb0cf";
inline const char* const track = "#0a1120"; ///< the empty part of a bar
// The four modes, each with its own colour on its card and its level entries.
inline const char* const classic = "#2f7fe0";
inline const char* const challenging = "#e0672f";
inline const char* const scifi = "#7a3fe0";
inline const char* const korva = "#22a6a0";
} // namespace color

/// Type sizes, in canvas units (line height).
namespace type {
inline constexpr float logo = 84;
inline constexpr float title = 46;
inline constexpr float heading = 32;
inline constexpr float button = 30;
inline constexpr float body = 24;
inline constexpr float small = 19;
} // namespace type

inline constexpr float bar_height = 92; ///< top and bottom bars

/// A rectangle anchored at (ax, ay) of its parent (0,0 bottom left; 1,1 top right) with its pivot
/// there too, (x, y) units from that point, w x h units big.
ObjectBuilder rect(const std::string& name, float ax, float ay, float x, float y, float w, float h);
/// A rectangle that fills its parent, inset by `inset` units on every side.
ObjectBuilder fill(const std::string& name, float inset = 0);
/// A strip along the bottom (ay 0) or top (ay 1) edge, the parent's full width, `h` high.
ObjectBuilder strip(const std::string& name, float ay, float h);
/// Adds a plain coloured image to `o`.
ObjectBuilder& paint(ObjectBuilder& o, const std::string& colour, bool catches_pointer = true);
/// A label filling its parent.
ObjectBuilder label(const std::string& name, const std::string& text, float size,
                    const std::string& colour = color::text, const std::string& align = "center");
/// A button: its face in `colour`, its label, and one click binding. Pressed, selected and
/// disabled tints are the same on every button of the menu.
ObjectBuilder button(const std::string& name, float ax, float ay, float x, float y, float w,
                     float h, const std::string& text, const std::string& colour, Json on_click,
                     float size = type::button);
/// The tints a button's face shows when pressed, selected and disabled.
Json button_tints();
/// A screen's top bar: its back button, title and subtitle.
ObjectBuilder top_bar(const std::string& title, const std::string& subtitle, Json on_back);
/// A round coin, `d` units across, centred on (x, y) of an anchor.
ObjectBuilder coin_icon(const std::string& name, float ax, float ay, float x, float y, float d);
/// A padlock icon, `h` units high.
ObjectBuilder padlock(const std::string& name, float ax, float ay, float x, float y, float h);

} // namespace sky::content::menu
