#include "frontend/frontend_types.h"

#include "frontend/button_selection_controller.h"
#include "frontend/car_stats.h"
#include "frontend/garage_camera.h"
#include "frontend/load_scene.h"
#include "frontend/loading_script.h"
#include "frontend/main_menu_manager.h"
#include "frontend/reset_scene.h"
#include "frontend/scroll_levels_next_button.h"
#include "frontend/splash.h"
#include "platform/core/reflect.h"

namespace sky::frontend {

void register_frontend_types() {
    // Splash and scene flow, and the saved-level highlight.
    type_of<Splash>();
    type_of<LoadingScript>();
    type_of<ResetScene>();
    type_of<LoadScene>();
    type_of<ButtonSelectionController>();
    // the menu: its controller, the cars' data, the level pages and the garage's orbit
    type_of<MainMenuManager>();
    type_of<CarStats>();
    type_of<ScrollLevelsNextButton>();
    type_of<GarageCamera>();
}

} // namespace sky::frontend
