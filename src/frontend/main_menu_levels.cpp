// Mode and level selection: the mode selection with its lock covers, the three level lists and
// the looks of their entries, the marker on the chosen entry, starting a level or the Korva
// level, and unlocking a locked level for this visit by a rewarded ad.
//
// A level entry is a button with at least nine children. Its look is which of children 0, 1, 2,
// 4, 5, 6 and 8 are shown and whether its button takes presses; children 3 and 7 are never
// touched. The look it has when the scene loads is its locked look.

#include "ads/ads_manager.h"
#include "analytics/events.h"
#include "frontend/main_menu_manager.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/device/device.h"
#include "platform/prefs/store.h"
#include "platform/ui/button.h"
#include "progress/catalogue.h"
#include "progress/keys.h"
#include "progress/progress.h"

#include <optional>

namespace sky::frontend {

namespace {

constexpr int korva_level = 45;
constexpr int challenging_first = 15;
constexpr int scifi_first = 25;
/// Where the marker sits on a Sci-Fi entry, relative to the entry.
constexpr Vec3 scifi_marker_offset{-110.9f, 0, 0};
/// Level launches ask for an interstitial only above this much memory (MB).
constexpr int launch_interstitial_memory = 1000;

ads::AdsManager* level_list_ads() {
    return ads::AdsManager::Instance.get();
}

GameObject& child_of(GameObject& entry, int i) {
    GameObject* c = entry.child(static_cast<size_t>(i));
    if (!c)
        throw MissingReference("missing reference: level entry '" + entry.name() +
                               "' has no child " + std::to_string(i));
    return *c;
}

Button& button_of(GameObject& entry) {
    Button* b = entry.get_component<Button>();
    if (!b)
        throw MissingReference("missing reference: level entry '" + entry.name() +
                               "' has no Button component");
    return *b;
}

/// A look: for each of children 0, 1, 2, 4, 5, 6 and 8, shown, hidden or left as it is.
struct Look {
    std::optional<bool> interactable;
    std::optional<bool> child[9];
};

const Look cleared_look{true, {false, false, true, {}, false, true, false, {}, false}};
const Look current_look{true, {true, false, false, {}, false, false, true, {}, false}};
// The ad unlock also makes the entry take presses, so the level it opens can be chosen and
// played in this visit.
const Look ad_unlocked_look{true, {true, false, {}, {}, false, {}, true, {}, false}};

void apply(GameObject& entry, const Look& look) {
    if (look.interactable) button_of(entry).interactable = *look.interactable;
    for (int i = 0; i < 9; ++i)
        if (look.child[i]) child_of(entry, i).set_active(*look.child[i]);
}

GameObject& entry_at(const std::vector<Ref<GameObject>>& list, int k, const char* what) {
    if (k < 0 || k >= static_cast<int>(list.size()))
        throw MissingReference(std::string("missing reference: ") + what + " has no entry " +
                               std::to_string(k));
    return *list[k];
}

/// The cleared look on the entry before k, the current look on k.
void restyle(const std::vector<Ref<GameObject>>& list, int k, const char* what) {
    apply(entry_at(list, k - 1, what), cleared_look);
    apply(entry_at(list, k, what), current_look);
}

bool status(int level) {
    return progress::is_level_unlocked(level);
}

bool big_device() {
    return device::current().system_memory_mb() > launch_interstitial_memory;
}

} // namespace

void MainMenuManager::FirstLevelsOfEveryModeOn() {
    progress::unlock_level(challenging_first);
    progress::unlock_level(scifi_first);
}

void MainMenuManager::gather_entries(const Ref<GameObject>& parent,
                                     std::vector<Ref<GameObject>>& into, int first_level) {
    GameObject& p = *parent;
    into.clear();
    for (size_t k = 0; k < p.child_count(); ++k) {
        into.emplace_back(p.child(k));
        if (k > 0 && status(first_level + static_cast<int>(k)))
            restyle(into, static_cast<int>(k), p.name().c_str());
    }
}

void MainMenuManager::LevelsChecking() {
    gather_entries(levelsParent, levels, 0);
    gather_entries(ChallengingModelevelslevelsParent, ChallengingModelevels, challenging_first);
    gather_entries(sifiModeLevelsParent, sifiModeLevels, scifi_first);

    // A mode opens once the fifth level before it has been completed (at the next visit).
    if (progress::is_mode_open(progress::Mode::Challenging)) LockedModeBtn->set_active(false);
    if (progress::is_mode_open(progress::Mode::SciFi)) LockedBtnSciFi->set_active(false);
    if (progress::is_mode_open(progress::Mode::Korva)) lockedBtnKorvaMode->set_active(false);
}

GameObject* MainMenuManager::level_entry(int level) const {
    switch (
        progress::classify(progress::Use::MenuAdUnlock, level).value_or(progress::Mode::Korva)) {
    case progress::Mode::Classic:
        return &entry_at(levels, level, "levels");
    case progress::Mode::Challenging:
        return &entry_at(ChallengingModelevels, level - challenging_first, "ChallengingModelevels");
    case progress::Mode::SciFi:
        return &entry_at(sifiModeLevels, level - scifi_first, "sifiModeLevels");
    case progress::Mode::Korva:
        break;
    }
    return nullptr;
}

void MainMenuManager::_ModeSelectionBtn() {
    if (ads::AdsManager* ads = level_list_ads()) ads->ShowInterstitialAd();
    click();
    garagePanel->set_active(false);
    modeSelection->set_active(true);
    log_event(analytics::events::mode_selection);
}

void MainMenuManager::ClassicModeLevels() {
    start_sequence(std::string_view("HideLoadingAdPanel"));
    modeSelection->set_active(false);
    classicModeLevels->set_active(true);
    log_event(analytics::events::classic_mode_selected);
}

void MainMenuManager::ChallengingModeLevels() {
    start_sequence(std::string_view("HideLoadingAdPanel"));
    modeSelection->set_active(false);
    challengingModeLevels->set_active(true);
    log_event(analytics::events::challenging_mode_selected);
}

void MainMenuManager::SifiModeLevels() {
    start_sequence(std::string_view("HideLoadingAdPanel"));
    modeSelection->set_active(false);
    siFiModeLevels->set_active(true);
    log_event(analytics::events::scifi_mode_selected);
}

void MainMenuManager::KorvaMode() {
    progress::set_level_to_load(korva_level);
    click();
    loadingPanel->set_active(true);
    if (ads::AdsManager* ads = level_list_ads(); ads && big_device()) ads->ShowInterstitialAd();
    start_sequence(std::string_view("FillImage"));
}

void MainMenuManager::_LockedMode(GameObject* msg) {
    msgBox = msg;
    msgBox->set_active(true);
    invoke("DisableMessage", 2);
}

void MainMenuManager::DisableMessage() {
    msgBox->set_active(false);
}

void MainMenuManager::_Mode01Levels(int level) {
    progress::set_level_to_load(level);
    if (level_list_ads()) {
        // The event carries the number read back from the store, as the level scene will.
        const int saved = prefs::current().get_int(progress::keys::level_to_load);
        GameObject& marker = *selectedImage;
        if (level < scifi_first) {
            GameObject& entry = level < challenging_first
                                    ? entry_at(levels, level, "levels")
                                    : entry_at(ChallengingModelevels, level - challenging_first,
                                               "ChallengingModelevels");
            marker.transform().set_position(entry.transform().position());
            marker.set_parent(&entry, true);
        } else if (level < korva_level) {
            GameObject& entry = entry_at(sifiModeLevels, level - scifi_first, "sifiModeLevels");
            marker.set_parent(&entry, true);
            marker.transform().local_position = scifi_marker_offset;
        }
        if (auto name = analytics::events::level_selected(level, saved)) log_event(*name);
    }
    PlayBtn->set_active(true);
}

void MainMenuManager::CurrentBtn(GameObject* btnTransform) {
    selectedImage->transform().set_position(Ref<GameObject>(btnTransform)->transform().position());
}

void MainMenuManager::PlayBtnfun() {
    click();
    loadingPanel->set_active(true);
    if (ads::AdsManager* ads = level_list_ads(); ads && big_device()) ads->ShowInterstitialAd();
    start_sequence(std::string_view("FillImage"));
}

void MainMenuManager::RewardedAdLevelUnlock(int i) {
    progress::set_level_to_load(i);
    ads::AdsManager* ads = level_list_ads();
    if (!ads) return;
    ads->rewardId = 2;
    ads->request_rewarded(*this);
}

void MainMenuManager::UnlockLevelAfterWatchingAd() {
    const int level = prefs::current().get_int(progress::keys::level_to_load);
    GameObject* entry = level_entry(level);
    if (!entry) {
        log::info("MainMenuManager: no level entry to unlock for level {}", level);
        return;
    }
    // Nothing is saved: the unlock lasts until the menu is left.
    apply(*entry, ad_unlocked_look);
}

} // namespace sky::frontend
