// The scene list: the scenes the game loads by index or by name, and the files they come from.

#include "platform/core/engine.h"

namespace sky {

void Engine::set_scene_list(std::vector<SceneEntry> indexed, std::vector<SceneEntry> extra) {
    indexed_ = std::move(indexed);
    extra_ = std::move(extra);
}

const SceneEntry* Engine::entry_by_name(std::string_view name, int* index) const {
    for (size_t i = 0; i < indexed_.size(); ++i)
        if (indexed_[i].name == name) {
            *index = static_cast<int>(i);
            return &indexed_[i];
        }
    for (const SceneEntry& e : extra_)
        if (e.name == name) {
            *index = -1;
            return &e;
        }
    return nullptr;
}

} // namespace sky
