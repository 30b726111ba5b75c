#pragma once
// The player's settings for the whole run, on an object that outlives every scene: loads them
// from the preference store at boot, saves each change at once, and applies the display ones
// live (fullscreen, window size, vsync, graphics quality). In every scene it toggles fullscreen
// on F11 and draws the frame-rate counter (at the middle of the top edge) when that is on. The
// fields are the settings as they stand; the driver's `set` on one is applied and saved at the next
// frame, as an operation's change is at once.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/input/bindings.h"
#include "settings/display.h"

#include <optional>
#include <string>

namespace sky {
class Engine;
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::settings {

class SettingsManager : public Component {
    SKY_COMPONENT(SettingsManager)
public:
    static Ref<SettingsManager> instance;

    bool fullscreen = false;
    int windowSize = default_window_size; ///< index into window_sizes
    bool vsync = true;
    bool fpsCounter = false;
    int quality = automatic_quality; ///< 0 "Automatic", 1 low, 2 medium, 3 high
    bool ghosts = true;
    bool windowFullscreen = false; ///< read-only: whether the window fills the screen now
    float framesPerSecond = 0;     ///< read-only: what the counter shows
    Ref<GameObject> fpsPanel;      ///< the counter's canvas, active while it is on
    Ref<Text> fpsLabel;

    void ToggleFullscreen();
    void SetWindowSize(int index);
    void NextWindowSize();
    void ToggleVsync();
    void ToggleFpsCounter();
    void SetQuality(int choice);
    void NextQuality();
    void ToggleGhosts();
    /// Every control back to the game's own keys.
    void ResetControls();
    /// "Action Slot Key" ("Gas 0 Q"): binds as the controls page does, swapping a taken key.
    void Rebind(const std::string& what);

    /// Binds `k` to `slot` of `a` (swapping a taken key) and saves the table; false when the key
    /// does not fit the slot.
    bool bind(Action a, int slot, Key k);

    void update() override;
    void late_update() override;
    void on_destroy() override;

    /// Loads the settings and applies them, on an object that lives for the whole run.
    static SettingsManager& create(Engine& engine);

    static void declare(TypeBuilder<SettingsManager>& t);

private:
    // The quality the splash chose, kept while a chosen quality stands over it.
    struct Quality {
        int level, mip_limit, pixel_lights;
        bool operator==(const Quality&) const = default;
    };
    Display current() const;
    void load();
    /// Saves and applies whatever differs from what was applied last.
    void sync();
    void apply_quality();

    std::optional<Display> applied_;
    std::optional<Quality> automatic_;
    std::optional<Quality> chosen_; ///< what a chosen quality last set
    double fps_time_ = 0;
    int fps_frames_ = 0;
};

void register_settings_types();

} // namespace sky::settings
