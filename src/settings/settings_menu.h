#pragma once
// The settings panel's pages in the menu: sound (the panel's own slider), display and controls,
// one shown at a time under its tab. The display page's buttons show each setting's value and
// step it on; the controls page shows every slot of the binding table, and a click on a slot
// waits for the next key (or gamepad button, in the pad column) to put there: a key that another
// action has changes places with the one the slot held. Clicking the waiting slot again keeps it.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/input/bindings.h"
#include "platform/input/keys.h"

#include <string>
#include <vector>

namespace sky {
class Text;
template <typename T> class TypeBuilder;
namespace ui {
class Image;
}
} // namespace sky

namespace sky::settings {

/// What the controls page calls a key: "W", "Up", "Caps Lock", "Pad B"; "-" for none.
std::string key_label(Key k);
/// What the controls page calls action `a`, in the chosen language.
std::string action_label(Action a);

class SettingsMenu : public Component {
    SKY_COMPONENT(SettingsMenu)
public:
    static constexpr int sound_page = 0, display_page = 1, controls_page = 2;

    std::vector<Ref<GameObject>> pages; ///< by page number: sound, display, controls
    std::vector<Ref<ui::Image>> tabs;   ///< the tabs' faces, by page number
    Color tabColor{0.18f, 0.26f, 0.45f, 1};
    Color selectedTabColor{1, 0.48f, 0.24f, 1};
    int page = sound_page;
    /// The display page's values: fullscreen, window size, vsync, frame-rate counter, graphics
    /// quality, ghosts.
    std::vector<Ref<Text>> displayValues;
    /// The controls page's slots, action by action, three a row (key, key, gamepad button).
    std::vector<Ref<Text>> slotLabels; ///< on the slots' buttons, whose faces take the tab colours
    Ref<Text> hint;     ///< says what a click on a slot does, and what the last one did
    int listening = -1; ///< the slot waiting for a key (action * 3 + slot), or -1

    void ShowPage(int which);
    void ToggleFullscreen();
    void NextWindowSize();
    void ToggleVsync();
    void ToggleFpsCounter();
    void NextQuality();
    void ToggleGhosts();
    /// Waits for a key for slot `index` (action * 3 + slot); the waiting slot again stops.
    void Listen(int index);
    void ResetControls();

    void on_enable() override;
    /// The panel went: the pages that are not its own go with it.
    void on_disable() override;
    void update() override;

    static void declare(TypeBuilder<SettingsMenu>& t);

private:
    void refresh();
    void take(Key k);
    std::string default_hint() const;
};

} // namespace sky::settings
