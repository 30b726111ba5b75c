#include "frontend/loading_script.h"

#include "frontend/scene_list.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/image.h"

namespace sky::frontend {

void LoadingScript::declare(TypeBuilder<LoadingScript>& t) {
    t.field("fillBar", &LoadingScript::fillBar);
}

void LoadingScript::start() {
    // The load comes first: a scene without its bar still goes on to the menu.
    if (Status s = engine().load_scene(scenes::main_menu); !s.ok())
        log::error("LoadingScript: the menu cannot be loaded: {}", s.error().message);
    fillBar->set_fill_amount(0.75f);
}

} // namespace sky::frontend
