/*
 * Builds the run-recording objects in two separate steps: the caller hangs the label under a
 * parent of its own, then passes that label's scene path to the second step, so moving or renaming
 * the label means changing the path too.
 */
#include "gen/records.h"

#include "gen/palette.h"

namespace sky::content::records {

ObjectBuilder best_time_label(float y, const std::string& name) {
    // Anchors and pivot are all centred, so the default y of -60 makes the 40-unit-high box span
    // -80 to -40 from the parent's middle.
    return ObjectBuilder(name)
        .position(0, y, 0)
        .component("UiRect", {{"anchorMin", {0.5, 0.5}},
                              {"anchorMax", {0.5, 0.5}},
                              {"pivot", {0.5, 0.5}},
                              {"size", {600, 40}}})
        .component("Text", {{"text", ""},
                            {"fontSize", palette::label_size},
                            {"color", palette::gold},
                            {"alignment", "center"},
                            {"raycastTarget", false}});
}

void add_to_gameplay(SceneBuilder& scene, const Path& label) {
    scene.object(
        ObjectBuilder("Records").component("LevelRecords", {{"bestTimeLabel", ref(label)}}));
    scene.object(ObjectBuilder("Ghost").component("GhostCar", {{"material",
                                                                {{"shader", "transparent"},
                                                                 {"color", {0.55, 0.8, 1.0, 0.35}},
                                                                 {"castShadows", false}}}}));
}

} // namespace sky::content::records
