#pragma once
// The gameplay test scene of level_scene.h made drivable by a player's fingers: the driving
// controls with their five buttons on "UI/DrivingCanvas", and a centre line ("Line") on the
// levels that get one.

#include "gen/levels/korva.h"
#include "gen/levels/levels.h"
#include "level/level_scene.h"

#include <map>
#include <stdexcept>
#include <string>
#include <string_view>

namespace sky::test {

/// The object at `path` ("Levels/Level5") in a scene file's objects.
inline nlohmann::json& scene_object(nlohmann::json& scene, std::string_view path) {
    nlohmann::json* list = &scene["objects"];
    nlohmann::json* found = nullptr;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view name = path.substr(0, slash);
        found = nullptr;
        for (nlohmann::json& o : *list)
            if (o.value("name", "") == name) {
                found = &o;
                break;
            }
        if (!found) throw std::runtime_error("no object " + std::string(name) + " in the scene");
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (!found->contains("children")) (*found)["children"] = nlohmann::json::array();
        list = &(*found)["children"];
    }
    return *found;
}

/// A level's centre line, in the level object's space (the level objects sit at the origin).
struct TestLine {
    std::vector<std::array<float, 3>> points;
    std::vector<float> speeds;
    std::vector<int> boost;
};

/// Adds the driving controls and buttons, and the lines by level index.
inline nlohmann::json drivable(nlohmann::json scene, const std::map<int, TestLine>& lines = {}) {
    using content::ObjectBuilder;
    ObjectBuilder controls("Controls");
    controls.component("DrivingControls");
    for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
        controls.child(ObjectBuilder(role).component("DrivingButton"));
    scene_object(scene, "UI/DrivingCanvas")["children"].push_back(controls.json());
    for (const auto& [level, line] : lines) {
        nlohmann::json fields = {{"points", line.points}, {"speeds", line.speeds}};
        if (!line.boost.empty()) fields["boost"] = line.boost;
        scene_object(scene, "Levels/Level" + std::to_string(level))["children"].push_back(
            ObjectBuilder("Line").component("CentreLine", fields).json());
    }
    return scene;
}

// The gameplay test scene with every level's layout (content/gen/levels) in its level object
// and spawn point: the gameplay scene as the generator makes it, for runs of every level. Needs
// the levels' sources in the program.
inline nlohmann::json levels_test_scene() {
    LevelSceneOptions o;
    o.boost = true;
    nlohmann::json scene = level_scene(o);
    std::map<int, TestLine> no_lines; // the layouts bring their own
    scene = drivable(std::move(scene), no_lines);
    for (int i = 0; i < content::levels::level_count; ++i) {
        content::levels::LevelLayout l = content::levels::level_layout(i);
        nlohmann::json& level = scene_object(scene, content::levels::level_path(i).str());
        for (const content::ObjectBuilder& b : l.objects)
            level["children"].push_back(b.json());
        nlohmann::json& spawn = scene_object(scene, "SpawnPoints/Spawn" + std::to_string(i));
        spawn["position"] = {l.spawn.x, l.spawn.y, l.spawn.z};
        spawn["rotation"] = {0, l.spawn.yaw, 0};
    }
    // What the flight levels name of the gameplay scene around them.
    content::levels::add_outside(scene);
    // The intro ride of level 0 and the skip button's spots end on the first level's deck.
    const content::levels::Pose s = content::levels::level_layout(0).spawn;
    for (nlohmann::json& c : scene_object(scene, "DollyTrackLevel1")["components"])
        if (c.value("type", "") == "DollyTrack")
            c["fields"]["points"] = {{s.x, s.y, s.z}, {s.x, s.y, s.z + 40}};
    for (const char* spot : {"SkipSpots/Skip0", "SkipSpots/Skip1"}) {
        nlohmann::json& o2 = scene_object(scene, spot);
        o2["position"] = {s.x, s.y, s.z + 40};
        o2["rotation"] = {0, s.yaw, 0};
    }
    return scene;
}

} // namespace sky::test
