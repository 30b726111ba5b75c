#pragma once
// The gameplay test scene of level_scene.h made drivable by a player's fingers: the driving
// controls with their five buttons on "UI/DrivingCanvas", and a centre line ("Line") on the
// levels that get one.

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

} // namespace sky::test
