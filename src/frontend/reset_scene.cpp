/*
 * Two scene-change operations share one local helper, which asks the engine for a scene by its
 * fixed name.
 */
#include "frontend/reset_scene.h"

#include "frontend/scene_list.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"

namespace sky::frontend {

namespace {
void load(Engine& engine, const char* name) {
    // A refused load ends here as a log line: both operations return void, so their caller never
    // learns of it.
    if (Status s = engine.load_scene(name); !s.ok())
        log::error("ResetScene: '{}' cannot be loaded: {}", name, s.error().message);
}
} // namespace

void ResetScene::declare(TypeBuilder<ResetScene>& t) {
    t.op("Reset", &ResetScene::Reset).op("MainMenu", &ResetScene::MainMenu);
}

void ResetScene::Reset() {
    load(engine(), scenes::test_scene_name);
}

void ResetScene::MainMenu() {
    load(engine(), scenes::main_menu_name);
}

} // namespace sky::frontend
