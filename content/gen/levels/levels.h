#pragma once
// The 46 levels of the gameplay scene ("Mode1"), as the generator lays them out. Each level is
// the content of its level object "Levels/Level<i>" (the track, its tagged volumes, coins,
// props and set pieces, and a child "Line" with the level's `CentreLine`), plus the pose of its
// spawn point and of its intro camera, and the fields its `LevelManager` gets. A level's objects
// are in the level object's space; the level objects all sit at the scene's origin, and only the
// level being played is active.

#include "builder/scene_builder.h"

#include <string>
#include <utility>
#include <vector>

namespace sky::content::levels {

inline constexpr int level_count = 46;

enum class Theme { classic, challenging, scifi, korva };
/// Classic 0-14, Challenging 15-24, Sci-Fi 25-44, Korva 45.
Theme theme_of(int index);

/// A pose on the ground: a position and a heading in degrees about +Y (0 looks along +Z).
struct Pose {
    float x = 0, y = 0, z = 0;
    float yaw = 0;
};

struct LevelLayout {
    Pose spawn;                           ///< where the player car starts, at rest
    Pose start_camera;                    ///< the level's intro camera ("Cameras/Start<i>")
    float start_camera_pitch = 15;        ///< degrees, looking down
    std::vector<ObjectBuilder> objects;   ///< children of the level object, "Line" among them
    Json manager_fields = Json::object(); ///< the level's `LevelManager` fields (scene paths)
    /// Named poses on the road, in the level object's space, for what the gameplay scene places
    /// itself: "SpaceShipPickUp" (level 24) is where the car stops under the spaceship.
    std::vector<std::pair<std::string, Pose>> marks;
};

/// The scene path of level `index`'s object.
inline Path level_path(int index) {
    return Path("Levels") / ("Level" + std::to_string(index));
}

/// Level `index`, 0..45.
LevelLayout level_layout(int index);

} // namespace sky::content::levels
