#include "frontend/frontend_types.h"

#include "frontend/button_selection_controller.h"
#include "frontend/load_scene.h"
#include "frontend/loading_script.h"
#include "frontend/reset_scene.h"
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
}

} // namespace sky::frontend
