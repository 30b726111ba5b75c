/*
 * Keeps the player's settings in plain fields and brings the window, the quality settings and the
 * store into line with them. The operations change a field and call sync, which compares the
 * fields with the last applied set, saves if they differ and passes on what changed. update
 * catches fields changed from elsewhere, and late_update asserts the chosen quality again each
 * frame. Key bindings live in the shared table from bindings() and are saved apart from the
 * display settings.
 */
#include "settings/settings_manager.h"

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/input.h"
#include "platform/prefs/store.h"
#include "platform/render/render_settings.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "settings/controls.h"
#include "settings/settings_menu.h"
#include "settings/window_control.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <sstream>

namespace sky::settings {

Ref<SettingsManager> SettingsManager::instance;

namespace {
// The one owner of the window control. The local static is built on first use, so installing does
// not depend on the order in which globals are initialised.
std::unique_ptr<WindowControl>& control_slot() {
    static std::unique_ptr<WindowControl> c;
    return c;
}
constexpr double fps_period = 0.5; // real seconds the counter averages over
} // namespace

// Replaces and destroys any earlier control, so pointers from window_control() must not be kept
// across this call. Install before create(): its first sync passes on every window setting, while
// later ones pass on only what changed.
void install_window_control(std::unique_ptr<WindowControl> control) {
    control_slot() = std::move(control);
}

// Null until a control is installed; the manager then still keeps and saves the settings.
WindowControl* window_control() {
    return control_slot().get();
}

void SettingsManager::declare(TypeBuilder<SettingsManager>& t) {
    t.field("fullscreen", &SettingsManager::fullscreen)
        .field("windowSize", &SettingsManager::windowSize)
        .field("vsync", &SettingsManager::vsync)
        .field("fpsCounter", &SettingsManager::fpsCounter)
        .field("quality", &SettingsManager::quality)
        .field("ghosts", &SettingsManager::ghosts)
        .field("windowFullscreen", &SettingsManager::windowFullscreen)
        .field("framesPerSecond", &SettingsManager::framesPerSecond)
        .field("fpsPanel", &SettingsManager::fpsPanel)
        .field("fpsLabel", &SettingsManager::fpsLabel)
        .op("ToggleFullscreen", &SettingsManager::ToggleFullscreen)
        .op("SetWindowSize", &SettingsManager::SetWindowSize)
        .op("NextWindowSize", &SettingsManager::NextWindowSize)
        .op("ToggleVsync", &SettingsManager::ToggleVsync)
        .op("ToggleFpsCounter", &SettingsManager::ToggleFpsCounter)
        .op("SetQuality", &SettingsManager::SetQuality)
        .op("NextQuality", &SettingsManager::NextQuality)
        .op("ToggleGhosts", &SettingsManager::ToggleGhosts)
        .op("ResetControls", &SettingsManager::ResetControls)
        .op("Rebind", &SettingsManager::Rebind);
}

// The values follow the order of Display's members; two switches in the wrong order would still
// compile.
Display SettingsManager::current() const {
    return {fullscreen, windowSize, vsync, fpsCounter, quality, ghosts};
}

// Only fills the fields and the binding table. Nothing reaches the window until sync runs.
void SettingsManager::load() {
    const prefs::Store& store = prefs::current();
    const Display d = load_display(store);
    fullscreen = d.fullscreen;
    windowSize = d.windowSize;
    vsync = d.vsync;
    fpsCounter = d.fpsCounter;
    quality = d.quality;
    ghosts = d.ghosts;
    load_bindings(store, bindings());
}

void SettingsManager::sync() {
    // A value the driver set out of range is taken as the nearest choice.
    windowSize = std::clamp(windowSize, 0, static_cast<int>(window_sizes.size()) - 1);
    // Clamping comes before the comparison and the save, so a quality set to 9 is stored and
    // applied as 3.
    quality = std::clamp(quality, 0, quality_choices - 1);
    const Display d = current();
    WindowControl* w = window_control();
    const bool first = !applied_;
    // The first sync saves nothing, since its values have just been loaded. Later, one changed
    // setting writes all the display keys.
    if (!first && d != *applied_) save_display(prefs::current(), d);
    if (w) {
        if (first || d.windowSize != applied_->windowSize)
            w->set_size(window_sizes[d.windowSize].width, window_sizes[d.windowSize].height);
        if (first || d.fullscreen != applied_->fullscreen) w->set_fullscreen(d.fullscreen);
        if (first || d.vsync != applied_->vsync) w->set_vsync(d.vsync);
    }
    if (!first && d.quality != applied_->quality) {
        // Back to "Automatic": the splash's choice comes back.
        if (d.quality == automatic_quality && automatic_) {
            // Forgetting the last choice makes apply_quality take whatever it next finds as the
            // automatic quality.
            chosen_.reset();
            QualitySettings& q = quality_settings();
            q.set_level(automatic_->level);
            // The recorded limits are set after the level, so they are what stands even if they
            // differ from the level's own.
            q.set_texture_mip_limit(automatic_->mip_limit);
            q.set_pixel_light_count(automatic_->pixel_lights);
        }
    }
    // Updated only after the comparisons above, which need the previous values.
    applied_ = d;
    apply_quality();
    // Asks the window rather than copying the setting, as the two can differ.
    windowFullscreen = w ? w->fullscreen() : false;
    if (GameObject* p = fpsPanel.get()) p->set_active(fpsCounter);
}

// Makes the chosen level current and remembers what it replaced. It runs every frame, so it must
// cost little and change nothing once the level stands.
void SettingsManager::apply_quality() {
    const int level = quality_level_of(quality);
    if (level < 0) return;
    QualitySettings& q = quality_settings();
    const QualityLevel& chosen = q.levels()[static_cast<size_t>(level)];
    const Quality want{level, chosen.texture_mip_limit, chosen.pixel_light_count};
    const Quality now{q.level(), q.texture_mip_limit(), q.pixel_light_count()};
    // All three values must match: the right level with another mip limit or light count is set
    // again.
    if (now == want) return;
    // Anything but a quality chosen here set it: that was the splash picking it for the device,
    // and that is what "Automatic" goes back to.
    if (!chosen_ || now != *chosen_) automatic_ = now;
    q.set_level(level);
    chosen_ = want;
}

void SettingsManager::ToggleFullscreen() {
    fullscreen = !fullscreen;
    sync();
}

void SettingsManager::SetWindowSize(int index) {
    if (index < 0 || index >= static_cast<int>(window_sizes.size())) {
        log::warn("no window size {} (0 to {})", index, window_sizes.size() - 1);
        return;
    }
    windowSize = index;
    sync();
}

void SettingsManager::NextWindowSize() {
    // Wraps round: with four sizes, index 3 leads back to 0.
    SetWindowSize((windowSize + 1) % static_cast<int>(window_sizes.size()));
}

void SettingsManager::ToggleVsync() {
    vsync = !vsync;
    sync();
}

void SettingsManager::ToggleFpsCounter() {
    fpsCounter = !fpsCounter;
    sync();
}

void SettingsManager::SetQuality(int choice) {
    if (choice < 0 || choice >= quality_choices) {
        log::warn("no graphics quality {} (0 to {})", choice, quality_choices - 1);
        return;
    }
    // Recorded here because apply_quality returns before recording when the choice equals the
    // quality already in force. Moving between two chosen levels skips this, so a chosen level is
    // not mistaken for the automatic one.
    if (quality == automatic_quality && choice != automatic_quality) {
        const QualitySettings& q = quality_settings();
        automatic_ = Quality{q.level(), q.texture_mip_limit(), q.pixel_light_count()};
    }
    quality = choice;
    sync();
}

void SettingsManager::NextQuality() {
    SetQuality((quality + 1) % quality_choices);
}

void SettingsManager::ToggleGhosts() {
    ghosts = !ghosts;
    sync();
}

void SettingsManager::ResetControls() {
    bindings().reset();
    // sync compares display settings only, so changes to the bindings must be saved here.
    save_bindings(prefs::current(), bindings());
}

bool SettingsManager::bind(Action a, int slot, Key k) {
    // A refused key returns before the save, leaving the store as it was.
    if (!bindings().bind(a, slot, k)) return false;
    save_bindings(prefs::current(), bindings());
    return true;
}

void SettingsManager::Rebind(const std::string& what) {
    std::istringstream in(what);
    std::string action, key;
    // With "Gas" alone the text ends before the number, so slot stays -1 and is refused below.
    // Words after the third are ignored.
    int slot = -1;
    in >> action >> slot >> key;
    const auto a = action_from_name(action);
    const auto k = key_from_name(key);
    if (!a || !k || slot < 0 || slot >= binding_slots) {
        log::warn("Rebind takes \"Action Slot Key\" (\"Gas 0 Q\"), not \"{}\"", what);
        return;
    }
    // The names were valid, so a refusal here means that this key does not fit this slot.
    if (!bind(*a, slot, *k))
        log::warn("{} cannot go in slot {} of {} (keys in 0 and 1, gamepad buttons in 2; F11 is "
                  "the fullscreen key)",
                  key, slot, action);
}

void SettingsManager::update() {
    if (input().key_down(fullscreen_key)) ToggleFullscreen();
    // Catches fields written directly, without an operation. After an operation the two sets
    // already match, so nothing is saved twice.
    if (!applied_ || current() != *applied_) sync();
    if (WindowControl* w = window_control()) {
        // The window manager may take the window out of full screen by itself.
        windowFullscreen = w->fullscreen();
    }
    // Unscaled time keeps the count true when the game is paused or slowed.
    fps_time_ += engine().clock().unscaled_delta;
    ++fps_frames_;
    if (fps_time_ >= fps_period) {
        // Divides by the time really elapsed, as the last frame usually runs past the period: 33
        // frames in 0.55 seconds show 60.
        framesPerSecond = static_cast<float>(fps_frames_ / fps_time_);
        fps_time_ = 0;
        fps_frames_ = 0;
        if (Text* t = fpsLabel.get())
            t->text = strings::format("settings.fps", fmt::format("{:.0f}", framesPerSecond));
    }
}

void SettingsManager::late_update() {
    // After every start and update of the frame, so a splash that has just chosen the quality is
    // overruled before anything is drawn.
    apply_quality();
}

void SettingsManager::on_destroy() {
    // Cleared only by the manager it points to, so destroying another one leaves it alone.
    if (instance.get() == this) instance = nullptr;
}

SettingsManager& SettingsManager::create(Engine& engine) {
    GameObject& root = engine.create_object("Settings");
    // The counter's canvas is a child of this object, so it outlives scene changes too.
    engine.dont_destroy_on_load(root);
    SettingsManager& m = root.add_component<SettingsManager>();
    instance = &m;

    GameObject& canvas = engine.create_object("FpsCanvas", &root);
    canvas.add_component<Canvas>().sortOrder = 900; // over the game, under the save notice
    // A small tab on the top edge's middle, above the corners' HUD buttons and bars.
    GameObject& box = engine.create_object("Counter", &canvas);
    auto& rect = box.add_component<UiRect>();
    rect.anchorMin = rect.anchorMax = rect.pivot = {0.5f, 1};
    rect.size = {92, 22};
    auto& back = box.add_component<ui::Image>();
    back.color = {0.04f, 0.07f, 0.13f, 0.72f};
    // The tab must not catch clicks meant for what lies beneath it.
    back.raycastTarget = false;
    GameObject& text = engine.create_object("Label", &box);
    auto& text_rect = text.add_component<UiRect>();
    text_rect.anchorMin = {0, 0};
    text_rect.anchorMax = {1, 1};
    Text& label = text.add_component<Text>();
    label.fontSize = 16;
    label.color = {0.95f, 0.97f, 1, 1};
    // Stands until the first half second has been measured.
    label.text = strings::format("settings.fps", "--");
    m.fpsPanel = &canvas;
    m.fpsLabel = &label;

    // Load comes before sync, which would otherwise apply the built-in defaults. Both come after
    // fpsPanel is set, because sync shows or hides it.
    m.load();
    m.sync();
    return m;
}

void register_settings_types() {
    type_of<SettingsManager>();
    type_of<SettingsMenu>();
}

} // namespace sky::settings
