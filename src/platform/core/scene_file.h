#pragma once
// Scene files: JSON descriptions of object trees with their components' declared fields, and the
// object templates that the game copies at run time.
//
//   {
//     "scene": "Test Scene 1",
//     "objects": [
//       { "name": "Game", "tag": "Untagged", "layer": 0, "active": true,
//         "position": [0, 0, 0], "rotation": [0, 90, 0], "scale": [1, 1, 1],
//         "components": [ { "type": "GameManager", "enabled": true,
//                           "fields": { "timer": 0, "followCamera": "Cameras/Follow" } } ],
//         "children": [ ... ] }
//     ],
//     "templates": [ { "name": "Coin", ... } ]
//   }
//
// Rotations are Euler degrees [x, y, z] or a quaternion [x, y, z, w]. References to objects and
// components are object paths from a scene root ("Cameras/Follow"); inside a template, a path
// that starts with the template's own name points into the copy. A file is checked completely
// before anything is built from it; the first fault is reported with the file, the object's path
// and the field, and the file is refused.

#include "platform/core/math.h"
#include "platform/core/result.h"
#include "platform/core/type_info.h"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace sky {

struct ComponentDesc {
    const TypeInfo* type = nullptr;
    bool enabled = true;
    Json fields = Json::object(); ///< already checked against the type's declarations
};

struct ObjectDesc {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    Vec3 scale{1, 1, 1};
    std::vector<ComponentDesc> components;
    std::vector<ObjectDesc> children;
};

struct SceneDesc;

/// An object tree the game can copy with Engine::instantiate.
struct ObjectTemplate {
    std::string file;
    ObjectDesc root;
    std::weak_ptr<const SceneDesc> scene; ///< its own file, for the templates its fields name
};

struct SceneDesc {
    std::string name;
    std::string file; ///< as named in messages
    std::vector<ObjectDesc> roots;
    std::map<std::string, std::shared_ptr<const ObjectTemplate>, std::less<>> templates;
};

/// Largest scene file the loader reads.
inline constexpr size_t max_scene_file_bytes = 64u << 20;
/// Deepest object nesting a scene file may have.
inline constexpr int max_object_depth = 64;
/// Deepest nesting of JSON values (lists in lists...) a scene file may have.
inline constexpr int max_json_depth = 512;

/// How much one scene file may ask of the loader. Everything a file holds is read, checked and
/// later built, so these keep one file from holding a load (and the frame that waits for it) for
/// minutes. Each is far above what a scene of many levels holds.
struct SceneLimits {
    size_t max_objects = 200'000; ///< objects of the scene and of its templates, together
    size_t max_components = 500'000;
    /// Entries of the lists in component fields (waypoints, bindings, timeline actions...),
    /// lists inside them counted too.
    size_t max_list_entries = 2'000'000;
};

/// Parses and checks a scene. `file` names it in messages.
Result<std::shared_ptr<const SceneDesc>> parse_scene(std::string_view text, std::string file,
                                                     const SceneLimits& limits = {});
Result<std::shared_ptr<const SceneDesc>> read_scene_file(const std::filesystem::path& path,
                                                         const SceneLimits& limits = {});

} // namespace sky
