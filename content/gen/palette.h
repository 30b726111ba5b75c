#pragma once
// The front end's colours and type sizes: a dusk sky over the skyway. Night blue grounds every
// screen, a sunset orange marks what the player can act on, a warm gold picks out what is won
// (coins, stars), and a cream carries the text. Colours are scene-file colours ("#rrggbb" or
// "#rrggbbaa"), so they go straight into the builder's fields.

namespace sky::content::palette {

// Grounds, from the darkest.
inline constexpr const char* night = "#0b1322";   ///< the screen behind everything
inline constexpr const char* dusk = "#16233b";    ///< panels on the night
inline constexpr const char* slate = "#2a3a55";   ///< tracks of bars and sliders, frames
inline constexpr const char* horizon = "#3b2f4f"; ///< the band where the sky meets the glow
// Accents.
inline constexpr const char* sunset = "#ff7a2f"; ///< what the player can press or is filling
inline constexpr const char* ember = "#c9501c";  ///< sunset, pressed
inline constexpr const char* gold = "#ffc94a";   ///< coins, stars, rewards
inline constexpr const char* sky = "#4fb3ff";    ///< the selected entry, links
// Text.
inline constexpr const char* cream = "#f5efe0"; ///< titles and labels
inline constexpr const char* mist = "#9aa8bf";  ///< secondary text, disabled labels
// Overlays.
inline constexpr const char* shade = "#0b1322d9"; ///< covers the screen behind a dialogue

// Type sizes, in canvas units of the 1280x720 reference canvas.
inline constexpr float title_size = 132;
inline constexpr float heading_size = 48;
inline constexpr float label_size = 28;
inline constexpr float small_size = 20;

} // namespace sky::content::palette
