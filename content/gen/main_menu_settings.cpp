// The settings panel's pages beside its sound card: tabs down the left of the panel for "Sound",
// "Display" and "Controls", the display page's settings with their values on their buttons, and
// the controls page's table of every action's keys. `SettingsMenu` on the tabs runs them. The
// two pages are screens of the canvas of their own, drawn over the panel, so that the buttons of
// one page never count as lying under those of the other; the tabs hide them when the panel
// goes.

#include "gen/main_menu.h"

#include <array>
#include <string>

namespace sky::content::menu {

namespace {

const Path panel = canvas / "SettingsPanel";
const Path tabs_path = panel / "Tabs";
const Path display_path = canvas / "SettingsDisplay";
const Path controls_path = canvas / "SettingsControls";

Json on_pages(std::string_view op) {
    return binding(tabs_path, "SettingsMenu", op);
}
Json on_pages(std::string_view op, Json arg) {
    return binding(tabs_path, "SettingsMenu", op, std::move(arg));
}

// The pages stand right of the tabs, in the space between the top bar and the bottom bar.
constexpr float page_x = 120;
constexpr float page_height = 416;

struct DisplayRow {
    const char* name;
    const char* label;
    const char* hint;
    const char* op;
};
const std::array<DisplayRow, 6> display_rows{{
    {"Fullscreen", "settings.fullscreen", "settings.fullscreen_hint", "ToggleFullscreen"},
    {"WindowSize", "settings.window_size", "settings.window_size_hint", "NextWindowSize"},
    {"Vsync", "settings.vsync", "settings.vsync_hint", "ToggleVsync"},
    {"FpsCounter", "settings.fps_counter", "settings.fps_counter_hint", "ToggleFpsCounter"},
    {"Quality", "settings.quality", "settings.quality_hint", "NextQuality"},
    {"Ghosts", "settings.ghosts", "settings.ghosts_hint", "ToggleGhosts"},
}};

} // namespace

ObjectBuilder settings_display_page() {
    ObjectBuilder page = rect("SettingsDisplay", 0.5f, 0.5f, page_x, middle, 700, page_height);
    paint(page, color::card).inactive();
    for (size_t i = 0; i < display_rows.size(); ++i) {
        const DisplayRow& r = display_rows[i];
        const float y = -24 - 64 * static_cast<float>(i);
        ObjectBuilder row = rect(r.name, 0, 1, 0, y, 700, 56);
        row.child(text_box("Label", 0, 1, 36, 0, 380, 32, r.label, type::body, color::text, "left"))
            .child(
                text_box("Hint", 0, 1, 36, -32, 380, 24, r.hint, type::small, color::muted, "left"))
            .child(
                button("Value", 1, 0.5f, -32, 0, 240, 48, "-", color::secondary, on_pages(r.op)));
        page.child(row);
    }
    return page;
}

namespace {

Path display_value(const DisplayRow& r) {
    return display_path / r.name / "Value";
}

// Three slots a row: two keys and a gamepad button.
constexpr std::array<const char*, 3> slot_names{"Key1", "Key2", "Pad"};
constexpr std::array<const char*, 3> slot_titles{"controls.key", "controls.other_key",
                                                 "controls.gamepad"};
constexpr float slot_w = 170, slot_gap = 14, slot_x0 = 372;
constexpr float row_pitch = 31, rows_top = -46;

struct ControlRow {
    const char* name;
    const char* label;
};
// In the binding table's order: the car's, then the ship's.
const std::array<ControlRow, 10> control_rows{{
    {"Gas", "controls.Gas"},
    {"Brake", "controls.Brake"},
    {"SteerLeft", "controls.SteerLeft"},
    {"SteerRight", "controls.SteerRight"},
    {"Handbrake", "controls.Handbrake"},
    {"Boost", "controls.Boost"},
    {"Pause", "controls.Pause"},
    {"ResetCar", "controls.ResetCar"},
    {"ShipBrake", "controls.ShipBrake"},
    {"PointerLock", "controls.PointerLock"},
}};

} // namespace

ObjectBuilder settings_controls_page() {
    ObjectBuilder page = rect("SettingsControls", 0.5f, 0.5f, page_x, middle, 920, page_height);
    paint(page, color::card).inactive();
    ObjectBuilder head = rect("Header", 0, 1, 0, -12, 920, 28);
    head.child(text_box("Action", 0, 1, 28, 0, 320, 28, "controls.action", type::small,
                        color::muted, "left"));
    for (size_t s = 0; s < slot_names.size(); ++s)
        head.child(text_box(slot_names[s], 0, 1, slot_x0 + (slot_w + slot_gap) * float(s), 0,
                            slot_w, 28, slot_titles[s], type::small, color::muted));
    page.child(head);
    for (size_t i = 0; i < control_rows.size(); ++i) {
        const ControlRow& r = control_rows[i];
        ObjectBuilder row =
            rect(r.name, 0, 1, 0, rows_top - row_pitch * static_cast<float>(i), 920, 28);
        row.child(
            text_box("Label", 0, 0.5f, 28, 0, 330, 28, r.label, type::small, color::text, "left"));
        for (size_t s = 0; s < slot_names.size(); ++s)
            row.child(button(slot_names[s], 0, 0.5f, slot_x0 + (slot_w + slot_gap) * float(s), 0,
                             slot_w, 27, "-", color::secondary,
                             on_pages("Listen", static_cast<int>(i * slot_names.size() + s)),
                             type::small));
        page.child(row);
    }
    page.child(button("Reset", 0, 0, 28, 14, 250, 40, "controls.reset", color::danger,
                      on_pages("ResetControls"), type::small))
        .child(text_box("Hint", 0, 0, 300, 14, 596, 40, "", type::small, color::muted, "left"));
    return page;
}

ObjectBuilder settings_tabs() {
    ObjectBuilder t = rect("Tabs", 0, 1, 28, -bar_height - 24, 200, 3 * 68);
    const char* const names[] = {"Sound", "Display", "Controls"};
    const char* const titles[] = {"settings.tab.sound", "settings.tab.display",
                                  "settings.tab.controls"};
    for (int i = 0; i < 3; ++i)
        t.child(button(names[i], 0, 1, 0, -68.0f * static_cast<float>(i), 200, 58, titles[i],
                       color::secondary, on_pages("ShowPage", i)));
    Json values = Json::array();
    for (const DisplayRow& r : display_rows)
        values.push_back(ref(display_value(r)));
    Json slots = Json::array();
    for (const ControlRow& r : control_rows)
        for (const char* s : slot_names)
            slots.push_back(ref(controls_path / r.name / s));
    t.component(
        "SettingsMenu",
        {{"pages", Json::array({ref(panel / "Card"), ref(display_path), ref(controls_path)})},
         {"tabs", Json::array({ref(tabs_path / "Sound"), ref(tabs_path / "Display"),
                               ref(tabs_path / "Controls")})},
         {"tabColor", color::secondary},
         {"selectedTabColor", color::primary},
         {"displayValues", values},
         {"slotLabels", slots},
         {"hint", ref(controls_path / "Hint")}});
    return t;
}

} // namespace sky::content::menu
