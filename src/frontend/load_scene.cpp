/*
 * Restarts the active scene by asking the engine to load it again; when the request fails, the
 * error is logged and nothing else is done.
 */
#include "frontend/load_scene.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace sky::frontend {

void LoadScene::declare(TypeBuilder<LoadScene>& t) {
    t.op("SceneLoad", &LoadScene::SceneLoad);
}

void LoadScene::SceneLoad() {
    Engine& e = engine();
    const Scene& scene = e.active_scene();
    const int index = scene.build_index();
    const Status s = index >= 0 ? e.load_scene(index) : e.load_scene(scene.name());
    if (!s.ok())
        log::error("LoadScene: '{}' cannot be loaded again: {}", scene.name(), s.error().message);
}

} // namespace sky::frontend
