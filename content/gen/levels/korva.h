#pragma once
// Level 45, Korva: a free-drive start onto a pad that swaps the car for the plane, three plane
// flights through the gates to the landing arch, and between them the two Korva cars driven
// back under the gates to their launch pad. The third landing completes the level.

#include "gen/levels/levels.h"

#include <string>
#include <utility>
#include <vector>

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

/// The gameplay scene's objects outside the level objects that the flight levels (44 and 45)
/// name: the driving screen's pieces, the flight controls, the main camera. A scene holding these
/// levels without the rest of the gameplay scene (a test's) needs at least these objects, each
/// with the component named beside it (if any).
std::vector<std::pair<Path, std::string>> outside_objects();
/// Adds each of `wanted` that the scene's root objects `objects` lack, with its component.
void add_missing(Json& objects, const std::vector<std::pair<Path, std::string>>& wanted);
/// Gives `scene` (a scene file as JSON) what the flight levels need of the gameplay scene around
/// them that it lacks: the objects above and the explosion template.
void add_outside(Json& scene);

} // namespace sky::content::levels
