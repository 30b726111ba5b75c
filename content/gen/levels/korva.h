#pragma once
// Level 45, Korva: a free-drive start onto a pad that swaps the car for the plane, three plane
// flights through the gates to the landing arch, and between them the two Korva cars driven
// back under the gates to their launch pad. The third landing completes the level.

#include "gen/levels/levels.h"

namespace sky::content::levels {

inline constexpr int korva_level = 45;

namespace korva {
inline constexpr float plane_height = 40; ///< the flights' height over the land
inline constexpr float plane_start_z = 260;
inline constexpr float arch_z = 900;
inline constexpr float car_spawn_z = 970;
inline constexpr float start_pad_z = 180;
inline constexpr float korva_pad_z = 480; ///< the Korva cars' launch pad, driven onto along -Z
} // namespace korva

/// Level 45's layout.
LevelLayout korva_layout();

} // namespace sky::content::levels
