#include "frontend/frontend_types.h"

#include "frontend/car_stats.h"
#include "frontend/garage_camera.h"
#include "frontend/main_menu_manager.h"
#include "frontend/scroll_levels_next_button.h"
#include "platform/core/reflect.h"

namespace sky::frontend {

void register_frontend_types() {
    // the menu: its controller, the cars' data, the level pages and the garage's orbit
    type_of<MainMenuManager>();
    type_of<CarStats>();
    type_of<ScrollLevelsNextButton>();
    type_of<GarageCamera>();
}

} // namespace sky::frontend
