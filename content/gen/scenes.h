#pragma once
// The game's scenes, as the generator writes them.

#include "builder/scene_builder.h"

#include <vector>

namespace sky::content {

/// Every scene of the scene list: the splash, "MainMenu", "Mode1" and "Test Scene 1", and the
/// sandboxes opened by name: "Flight Test".
std::vector<SceneBuilder> all_scenes();

} // namespace sky::content
