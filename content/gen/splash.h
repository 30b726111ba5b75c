#pragma once
// The splash scene: the first thing a player sees, kept light (flat shapes and one font) so that
// it is on screen at once. It holds the `Splash` component with its loading bar, the logo, and
// the ad service with its cover, which lives on through every later scene.

#include "builder/scene_builder.h"

namespace sky::content {

/// The whole splash scene, as the generator writes it.
SceneBuilder splash_scene();

} // namespace sky::content
