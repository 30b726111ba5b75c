/*
 * Calls type_of once for each UI component type and discards the results, because the calls are
 * made for the registration they cause; a type added to this list is registered along with the
 * others.
 */
#include "platform/ui/ui_types.h"

#include "platform/core/reflect.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/group.h"
#include "platform/ui/image.h"
#include "platform/ui/joystick.h"
#include "platform/ui/rect.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace sky {
void register_ui_types() {
    type_of<Button>();
    type_of<Canvas>();
    type_of<UiRect>();
    type_of<UiGroup>();
    type_of<Graphic>();
    type_of<ui::Image>();
    type_of<Text>();
    type_of<Slider>();
    type_of<ScrollView>();
    type_of<Joystick>();
}
} // namespace sky
