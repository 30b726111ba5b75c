/*
 * Runs the settings panel: shows one page at a time, passes display clicks on to the settings
 * manager and puts keys into control slots. A click on a slot goes through Listen, which stores
 * its index in listening; update then looks each frame for a key that fits and hands it to take,
 * which binds it and ends the wait. That index packs action and slot into one number, split again
 * by dividing by binding_slots. refresh copies the manager's values and the binding table to the
 * labels, so the click handlers don't write those labels themselves.
 */
#include "settings/settings_menu.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/ui/image.h"
#include "platform/ui/strings.h"
#include "platform/ui/text.h"
#include "settings/settings_manager.h"

#include <fmt/format.h>

namespace sky::settings {

// The two range tests subtract the first code of their run, so they count on the digit codes and
// the joystick codes each being consecutive: Alpha7 minus Alpha0 gives "7". Keys without a case of
// their own fall back to key_name.
std::string key_label(Key k) {
    const int n = static_cast<int>(k);
    if (k == Key::None) return "-";
    if (k >= Key::Alpha0 && k <= Key::Alpha9)
        return std::to_string(n - static_cast<int>(Key::Alpha0));
    if (k >= Key::JoystickButton0 && k <= Key::JoystickButton19) {
        static constexpr const char* pad[] = {"A",    "B",     "X",  "Y",  "LB",   "RB",
                                              "Back", "Start", "L3", "R3", "Guide"};
        const int b = n - static_cast<int>(Key::JoystickButton0);
        // The table names buttons 0 to 10, but b can reach 19, so the test must guard the index:
        // button 1 reads "Pad B", button 11 reads "Pad 11".
        return b < 11 ? fmt::format("Pad {}", pad[b]) : fmt::format("Pad {}", b);
    }
    switch (k) {
    case Key::UpArrow:
        return "Up";
    case Key::DownArrow:
        return "Down";
    case Key::LeftArrow:
        return "Left";
    case Key::RightArrow:
        return "Right";
    case Key::Escape:
        return "Esc";
    case Key::CapsLock:
        return "Caps Lock";
    case Key::LeftShift:
        return "Left Shift";
    case Key::RightShift:
        return "Right Shift";
    case Key::LeftControl:
        return "Left Ctrl";
    case Key::RightControl:
        return "Right Ctrl";
    case Key::LeftAlt:
        return "Left Alt";
    case Key::RightAlt:
        return "Right Alt";
    default:
        return std::string(key_name(k));
    }
}

std::string action_label(Action a) {
    // The controls page's names of the actions, from the strings table by the action's name.
    return strings::tr("controls." + std::string(action_info(a).name));
}

void SettingsMenu::declare(TypeBuilder<SettingsMenu>& t) {
    t.field("pages", &SettingsMenu::pages)
        .field("tabs", &SettingsMenu::tabs)
        .field("tabColor", &SettingsMenu::tabColor)
        .field("selectedTabColor", &SettingsMenu::selectedTabColor)
        .field("page", &SettingsMenu::page)
        .field("displayValues", &SettingsMenu::displayValues)
        .field("slotLabels", &SettingsMenu::slotLabels)
        .field("hint", &SettingsMenu::hint)
        .field("listening", &SettingsMenu::listening)
        .op("ShowPage", &SettingsMenu::ShowPage)
        .op("ToggleFullscreen", &SettingsMenu::ToggleFullscreen)
        .op("NextWindowSize", &SettingsMenu::NextWindowSize)
        .op("ToggleVsync", &SettingsMenu::ToggleVsync)
        .op("ToggleFpsCounter", &SettingsMenu::ToggleFpsCounter)
        .op("NextQuality", &SettingsMenu::NextQuality)
        .op("ToggleGhosts", &SettingsMenu::ToggleGhosts)
        .op("Listen", &SettingsMenu::Listen)
        .op("ResetControls", &SettingsMenu::ResetControls);
}

namespace {
// Warns on each call that finds no manager, so it suits clicks. refresh runs every frame and reads
// the instance directly, which keeps the log from filling.
SettingsManager* manager() {
    SettingsManager* m = SettingsManager::instance.get();
    if (!m) log::warn("no settings this run: the settings pages change nothing");
    return m;
}
} // namespace

std::string SettingsMenu::default_hint() const {
    return strings::tr("controls.hint");
}

void SettingsMenu::on_enable() {
    // The panel opens on its sound page, with no slot waiting.
    listening = -1;
    ShowPage(sound_page);
    // ShowPage leaves the hint alone, so a message from an earlier swap or reset has to be
    // replaced here.
    if (Text* h = hint.get()) h->text = default_hint();
}

void SettingsMenu::on_disable() {
    listening = -1;
    // Starts at 1 because page 0 belongs to the panel itself; on_enable turns it on again through
    // ShowPage.
    for (size_t i = 1; i < pages.size(); ++i)
        if (GameObject* p = pages[i].get()) p->set_active(false);
}

void SettingsMenu::ShowPage(int which) {
    // A number outside pages is dropped before anything changes, so the current page and any
    // waiting slot stay as they are.
    if (which < 0 || which >= static_cast<int>(pages.size())) return;
    page = which;
    // Without this, update would bind the next fitting key to a slot that may no longer be on
    // show.
    listening = -1;
    for (size_t i = 0; i < pages.size(); ++i)
        if (GameObject* p = pages[i].get()) p->set_active(static_cast<int>(i) == page);
    for (size_t i = 0; i < tabs.size(); ++i)
        if (ui::Image* t = tabs[i].get())
            t->color = static_cast<int>(i) == page ? selectedTabColor : tabColor;
    refresh();
}

// Like the five handlers after it, hands the change to the manager and refreshes at once, so the
// label is right without waiting for the next update. With no manager the click only logs the
// warning.
void SettingsMenu::ToggleFullscreen() {
    if (SettingsManager* m = manager()) m->ToggleFullscreen();
    refresh();
}
void SettingsMenu::NextWindowSize() {
    if (SettingsManager* m = manager()) m->NextWindowSize();
    refresh();
}
void SettingsMenu::ToggleVsync() {
    if (SettingsManager* m = manager()) m->ToggleVsync();
    refresh();
}
void SettingsMenu::ToggleFpsCounter() {
    if (SettingsManager* m = manager()) m->ToggleFpsCounter();
    refresh();
}
void SettingsMenu::NextQuality() {
    if (SettingsManager* m = manager()) m->NextQuality();
    refresh();
}
void SettingsMenu::ToggleGhosts() {
    if (SettingsManager* m = manager()) m->ToggleGhosts();
    refresh();
}

// With three slots a row, index 7 is action 2, slot 1 (7 / 3 and 7 % 3). Clicking a different slot
// during a wait moves the wait there.
void SettingsMenu::Listen(int index) {
    if (index < 0 || index >= action_count * binding_slots) return;
    listening = listening == index ? -1 : index;
    if (Text* h = hint.get()) {
        if (listening < 0) {
            h->text = default_hint();
        } else {
            const std::string& label = action_label(static_cast<Action>(index / binding_slots));
            h->text =
                strings::format(index % binding_slots == pad_slot ? "controls.press_button_for"
                                                                  : "controls.press_key_for",
                                label);
        }
    }
    refresh();
}

void SettingsMenu::ResetControls() {
    // Ends the wait first, so that a later key press doesn't overwrite a binding just reset.
    listening = -1;
    if (SettingsManager* m = manager()) m->ResetControls();
    if (Text* h = hint.get()) h->text = strings::tr("controls.reset_done");
    refresh();
}

// Needs listening to be 0 or more, since action and slot are both worked out from it.
void SettingsMenu::take(Key k) {
    const Action a = static_cast<Action>(listening / binding_slots);
    const int slot = listening % binding_slots;
    // The slot's old key and the present holder of k are read before bind, which can change both;
    // the swap message below needs the earlier state.
    const Key before = bindings().key(a, slot);
    const auto other = bindings().holder(k);
    SettingsManager* m = manager();
    const bool bound = m ? m->bind(a, slot, k) : bindings().bind(a, slot, k);
    // A refused key leaves listening set, so the slot goes on waiting and the hint still asks for
    // a key.
    if (!bound) return;
    listening = -1;
    if (Text* h = hint.get()) {
        // Only a key taken from a different action counts as a swap. One that this action already
        // had in another slot gets the plain message.
        if (other && other->first != a)
            h->text = strings::format("controls.swapped", key_label(k), action_label(other->first),
                                      key_label(before));
        else
            h->text = strings::format("controls.bound", action_label(a), key_label(k));
    }
}

void SettingsMenu::update() {
    if (listening >= 0) {
        const Input& in = input();
        const int slot = listening % binding_slots;
        for (int i = 1; i < key_count; ++i) {
            const Key k = static_cast<Key>(i);
            // A key that doesn't fit the slot's column is passed over and the wait goes on.
            if (in.key_down(k) && fits_slot(k, slot)) {
                take(k);
                // take may have set listening to -1. Another call would then split -1 into action
                // 0 and slot -1, so one key a frame is the limit.
                break;
            }
        }
    }
    refresh();
}

void SettingsMenu::refresh() {
    if (const SettingsManager* m = SettingsManager::instance.get()) {
        auto on_off = [](bool b) { return strings::tr(b ? "settings.on" : "settings.off"); };
        static constexpr const char* qualities[] = {
            "settings.quality.automatic", "settings.quality.low", "settings.quality.medium",
            "settings.quality.high"};
        // Values 0 to 3 have translated names; anything else goes to quality_label instead of
        // indexing past the table.
        const std::string quality =
            m->quality >= 0 && m->quality < static_cast<int>(std::size(qualities))
                ? strings::tr(qualities[m->quality])
                : std::string(quality_label(m->quality));
        // The range test also protects the two window_sizes lookups.
        const std::string size =
            m->windowSize >= 0 && m->windowSize < static_cast<int>(window_sizes.size())
                ? strings::format("settings.window_size_value", window_sizes[m->windowSize].width,
                                  window_sizes[m->windowSize].height)
                : window_size_label(m->windowSize);
        // This order must match displayValues, which is filled by position. Surplus labels keep
        // their text.
        const std::string values[] = {on_off(m->fullscreen), size,    on_off(m->vsync),
                                      on_off(m->fpsCounter), quality, on_off(m->ghosts)};
        for (size_t i = 0; i < displayValues.size() && i < std::size(values); ++i)
            if (Text* t = displayValues[i].get()) t->text = values[i];
    }
    const Bindings& b = bindings();
    for (size_t i = 0; i < slotLabels.size(); ++i) {
        Text* t = slotLabels[i].get();
        if (!t) continue;
        const int index = static_cast<int>(i);
        // Labels beyond the binding table have no action to show, and reading on would make an
        // invalid Action.
        if (index >= action_count * binding_slots) break;
        const bool waiting = index == listening;
        t->text = waiting
                      ? strings::tr(index % binding_slots == pad_slot ? "controls.waiting_button"
                                                                      : "controls.waiting_key")
                      : key_label(b.key(static_cast<Action>(index / binding_slots),
                                        index % binding_slots));
        // The waiting slot lights up as the chosen tab does.
        if (auto* face = t->game_object().get_component<ui::Image>())
            face->color = waiting ? selectedTabColor : tabColor;
    }
}

} // namespace sky::settings
