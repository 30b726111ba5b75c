#pragma once
// The spaceship section that ends a Sci-Fi level: on the finish straight the car drives over a
// glowing pad and the ship takes over, far out over the land; the player flies it through an
// asteroid field back to the victory gate over the end of the straight, where the car waits, and
// reaching the gate completes the level (the ship carries a "LevelComplete" column down to the
// car as it passes). The ship's heading starts at 0 (+Z), as its controller counts its turns
// from there, so the course runs along +Z to the gate whichever way the straight heads.

#include "gen/levels/levels.h"

namespace sky::content::levels {

inline constexpr int ship_level = 44;

/// The section's root under the level object.
inline Path ship_section_path() {
    return level_path(ship_level) / "ShipSection";
}
/// The flyable ship.
inline Path ship_path() {
    return ship_section_path() / "Ship";
}

class Track;

namespace ship {
inline constexpr float height = 60;     ///< the ship's course over the finish straight
inline constexpr float course = 800;    ///< metres from the ship's start to the victory gate
inline constexpr float take_over = 50;  ///< metres into the finish straight: the ship takes over
inline constexpr float gate_along = 95; ///< metres into the finish straight: under the gate
} // namespace ship

/// Adds the section to `track` (after its finish straight) and the level manager's field that
/// the take-over volume wakes it by.
void add_ship_section(Track& track, Json& fields);

} // namespace sky::content::levels
