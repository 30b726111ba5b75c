#pragma once
// The menu's look in one place: its colours, type sizes and the few shapes every panel is made
// of (anchored rectangles, labels, buttons with their pressed and disabled tints, bars, cards).
// Panels are laid out on the 1280x720 reference canvas and anchored to the edge or corner they
// belong to, so a wider or taller window moves them apart instead of stretching them.

#include "builder/scene_builder.h"
#include "gen/label.h"
#include "gen/palette.h"

#include <string>
#include <vector>

namespace sky::content::menu {

/// The menu's colours: the front end's palette, and the few accents only the menu needs.
namespace color {
inline const std::string backdrop = std::string(palette::night) + "f0"; ///< full-screen covers
inline const std::string dim = palette::shade;                          ///< behind dialogues
inline const std::string bar = palette::night;                          ///< top and bottom bars
inline const std::string card = palette::dusk;                          ///< cards and dialogues
inline const std::string primary = palette::sunset; ///< the one action a screen leads to
inline const std::string secondary = "#2d4372";     ///< every other button
inline const std::string ad = "#8b5cf6";            ///< actions that show a rewarded ad
inline const std::string good = "#2fbf71";          ///< owned, cleared
inline const std::string danger = "#e5484d";        ///< quitting
inline const std::string gold = palette::gold;      ///< coins
inline const std::string selected = palette::sky;   ///< the marker round the chosen level
inline const std::string text = palette::cream;
inline const std::string muted = palette::mist;
inline const std::string track = palette::slate; ///< the empty part of a bar
// The four modes, each with its own colour on its card and its level entries.
inline const std::string classic = "#2f7fe0";
inline const std::string challenging = "#e0672f";
inline const std::string scifi = "#7a3fe0";
inline const std::string korva = "#22a6a0";
} // namespace color

/// Type sizes, in canvas units (line height).
namespace type {
inline constexpr float logo = 84;
inline constexpr float title = palette::heading_size;
inline constexpr float heading = 32;
inline constexpr float button = palette::label_size;
inline constexpr float body = 24;
inline constexpr float small = palette::small_size;
} // namespace type

inline constexpr float bar_height = 92; ///< the top bar
/// The strip along the bottom that the ad banner covers on every screen: nothing to press goes
/// there, and each screen's bottom bar sits on it. The banner is at most 90 window pixels high;
/// on a window narrower than 16:9 the canvas scales down with the width, so that is up to 120
/// canvas units (at 4:3).
inline constexpr float banner_space = 120;
inline constexpr float footer_height = 80; ///< the bottom bar
/// The middle of the space between the top bar and the bottom bar, from the canvas's centre.
inline constexpr float middle = (banner_space + footer_height - bar_height) / 2;

using content::Label;

/// A rectangle anchored at (ax, ay) of its parent (0,0 bottom left; 1,1 top right) with its pivot
/// there too, (x, y) units from that point, w x h units big.
ObjectBuilder rect(const std::string& name, float ax, float ay, float x, float y, float w, float h);
/// A rectangle that fills its parent, inset by `inset` units on every side.
ObjectBuilder fill(const std::string& name, float inset = 0);
/// A strip along the bottom (ay 0) or top (ay 1) edge, the parent's full width, `h` high.
ObjectBuilder strip(const std::string& name, float ay, float h);
/// A screen's bottom bar, the full width, on top of the banner's strip.
ObjectBuilder bottom_strip(const std::string& name);
/// Adds a plain coloured image to `o`.
ObjectBuilder& paint(ObjectBuilder& o, const std::string& colour, bool catches_pointer = true);
/// Adds a text label to `o`, drawn over its rectangle (after any image on it).
ObjectBuilder& with_text(ObjectBuilder& o, const Label& text, float size,
                         const std::string& colour = color::text,
                         const std::string& align = "center");
/// A rectangle as `rect` makes it, holding a label.
ObjectBuilder text_box(const std::string& name, float ax, float ay, float x, float y, float w,
                       float h, const Label& text, float size,
                       const std::string& colour = color::text,
                       const std::string& align = "center");
/// A button: its face in `colour`, its label, and one click binding. Pressed, selected and
/// disabled tints are the same on every button of the menu.
ObjectBuilder button(const std::string& name, float ax, float ay, float x, float y, float w,
                     float h, const Label& text, const std::string& colour, Json on_click,
                     float size = type::button);
/// A button as `button` makes it whose click runs every binding of `on_click`, in order.
ObjectBuilder button_calls(const std::string& name, float ax, float ay, float x, float y, float w,
                           float h, const Label& text, const std::string& colour, Json on_click,
                           float size = type::button);
/// The tints a button's face shows when pressed, selected and disabled.
Json button_tints();
/// A screen's top bar: its back button, title and subtitle.
ObjectBuilder top_bar(const Label& title, const Label& subtitle, Json on_back);
/// A round coin, `d` units across, centred on (x, y) of an anchor.
ObjectBuilder coin_icon(const std::string& name, float ax, float ay, float x, float y, float d);
/// A padlock icon, `h` units high.
ObjectBuilder padlock(const std::string& name, float ax, float ay, float x, float y, float h);

} // namespace sky::content::menu
