// Mode and level selection: the looks of the level lists and the mode locks from the saved
// progress, the marker and the selection events, the mode buttons, the level launch, the lock
// messages, the ad unlock of a level for one visit, and the level pages.

#include "frontend/menu_fixture.h"
#include "frontend/scroll_levels_next_button.h"
#include "platform/core/game_object.h"
#include "progress/keys.h"

namespace sky::test {
namespace {

namespace keys = progress::keys;

// GoogleTest builds a fresh fixture for each test, but the cases looped over inside one test share
// it. Those loops therefore start each case with visit(), and also with a new store where saved
// progress matters.
class LevelSelection : public MenuFixture {};

TEST_F(LevelSelection, TheListsLookAsTheSavedProgressSays) {
    struct Case {
        const char* name;
        std::vector<int> unlocked;
        const char* list;
        std::vector<const char*> looks; ///< entries 0, 1, ... of the list
    };
    // Status n marks entry n-1 cleared and makes entry n current, unless n+1 is set as well. With
    // {1, 2, 3, 5}, entry 3 is current because 4 is missing, entry 4 is cleared by status 5, and
    // entry 5 is current. The Challenging list starts at level 15, so {16, 17} clears its entries
    // 0 and 1. The Sci-Fi list starts at 25. The first entry of a list is current with nothing
    // saved.
    const Case cases[] = {
        {"fresh", {}, "ClassicLevels", {"current", "locked", "locked"}},
        {"level 0 completed", {1}, "ClassicLevels", {"cleared", "current", "locked"}},
        {"a gap: 4 was unlocked by an ad and completed",
         {1, 2, 3, 5},
         "ClassicLevels",
         {"cleared", "cleared", "cleared", "current", "cleared", "current", "locked"}},
        {"Challenging", {16, 17}, "ChallengingLevels", {"cleared", "cleared", "current", "locked"}},
        {"Sci-Fi", {26}, "SiFiLevels", {"cleared", "current", "locked"}},
        {"a Classic unlock leaves the other lists",
         {1, 2},
         "ChallengingLevels",
         {"current", "locked"}},
        {"the last Classic level",
         {14},
         "ClassicLevels",
         {"current", "locked", "locked", "locked", "locked", "locked", "locked", "locked", "locked",
          "locked", "locked", "locked", "locked", "cleared", "current"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store is replaced and filled before visit(), since the looks come from what is saved
        // when the menu is entered. A store kept from the case before would add its unlocks to
        // this one.
        prefs::install(prefs::Store::in_memory());
        unlock(c.unlocked);
        visit();
        for (size_t k = 0; k < c.looks.size(); ++k)
            EXPECT_EQ(look(c.list, static_cast<int>(k)), c.looks[k]) << "entry " << k;
    }
}

TEST_F(LevelSelection, EachModeLockOpensAtItsOwnLevelStatusOnly) {
    struct Case {
        int status;                     ///< the one level status saved
        bool challenging, scifi, korva; ///< covers still shown
    };
    // One status is saved at a time, so a lock that opened at "this level or later" would fail: 20
    // leaves Challenging covered and 45 opens nothing. 9 is the near miss just below the first
    // threshold.
    const Case cases[] = {
        {0, true, true, true},   {9, true, true, true},   {10, false, true, true},
        {20, true, false, true}, {30, true, true, false}, {45, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("Level" + std::to_string(c.status) + "status");
        prefs::install(prefs::Store::in_memory());
        // Status 0 stands for a store with nothing saved.
        if (c.status) unlock({c.status});
        visit();
        EXPECT_EQ(shown("UI/LockedModeBtn"), c.challenging);
        EXPECT_EQ(shown("UI/LockedBtnSciFi"), c.scifi);
        EXPECT_EQ(shown("UI/LockedBtnKorva"), c.korva);
    }
}

TEST_F(LevelSelection, ALevelCompletedDuringTheVisitOpensItsModeOnlyAtTheNextVisit) {
    visit();
    unlock({10});
    // A frame runs after the save, so a menu that watched the progress while open would have had
    // its chance to lift the cover.
    step(1);
    EXPECT_TRUE(shown("UI/LockedModeBtn"));
    visit();
    EXPECT_FALSE(shown("UI/LockedModeBtn"));
}

TEST_F(LevelSelection, ChoosingALevelPlacesTheMarkerAndLogsItsNumberInItsMode) {
    struct Case {
        int level;
        const char* entry;      ///< the entry the marker goes under, or nullptr: it stays
        const char* event;      ///< nullptr: no event
        bool at_entry_position; ///< the marker keeps the entry's position (else local offset)
    };
    // The number in the event and in the entry's name counts from the start of the level's list:
    // 15 - 15 = 0 in Challenging, 30 - 25 = 5 in Sci-Fi. Level 45 lies past the last list, so it
    // has no entry and no event.
    const Case cases[] = {
        {14, "UI/ClassicLevels/Entries/Level14", "Classicmode_Level_Selected_14", true},
        {15, "UI/ChallengingLevels/Entries/Level0", "Challengmode_Level_Selected_0", true},
        {30, "UI/SiFiLevels/Entries/Level5", "SiFi_Level_Selected_5", false},
        {45, nullptr, nullptr, false},
    };
    // The marker moves only when the ad service is up; the next test covers the press without it.
    ads_ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        MainMenuManager& m = visit();
        GameObject& marker = obj("UI/Marker");
        const Vec3 before = marker.transform().position();
        GameObject* parent_before = marker.parent();
        // Events pile up over the visits, so only those logged after this point are counted for
        // the case.
        const size_t events_before = events().size();
        EXPECT_FALSE(shown("UI/PlayBtn"));

        // The direct call skips the entry's button, so levels that are still locked in this store,
        // and 45 which has no entry, can be chosen too.
        m._Mode01Levels(c.level);

        EXPECT_EQ(prefs().get_int(keys::level_to_load), c.level);
        EXPECT_TRUE(shown("UI/PlayBtn"));
        if (c.entry) {
            GameObject& entry = obj(c.entry);
            EXPECT_EQ(marker.parent(), &entry);
            if (c.at_entry_position) {
                EXPECT_NEAR(
                    glm::distance(marker.transform().position(), entry.transform().position()), 0,
                    1e-3f);
            } else {
                EXPECT_NEAR(glm::distance(marker.transform().local_position, Vec3(-110.9f, 0, 0)),
                            0, 1e-4f);
            }
        } else {
            EXPECT_EQ(marker.parent(), parent_before);
            EXPECT_EQ(marker.transform().position(), before);
        }
        // This must be an ASSERT: back() below needs at least one event, and a stale last event
        // could otherwise pass for the new one.
        ASSERT_EQ(events().size() - events_before, c.event ? 1u : 0u);
        if (c.event) {
            EXPECT_EQ(events().back(), c.event);
        }
    }
}

TEST_F(LevelSelection, AnEntryPressedWithoutTheAdServiceOnlySavesTheLevelAndShowsPlay) {
    MainMenuManager& m = visit();
    m.ClassicModeLevels();
    const Vec3 before = obj("UI/Marker").transform().position();
    press("UI/ClassicLevels/Entries/Level0");
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 0);
    EXPECT_TRUE(shown("UI/PlayBtn"));
    EXPECT_EQ(obj("UI/Marker").transform().position(), before);
}

TEST_F(LevelSelection, CurrentBtnMovesTheMarkerButKeepsItsParent) {
    MainMenuManager& m = visit();
    GameObject& marker = obj("UI/Marker");
    GameObject* parent = marker.parent();
    GameObject& target = obj(entry("SiFiLevels", 3));
    m.CurrentBtn(&target);
    // CurrentBtn only copies the place, whereas _Mode01Levels also puts the marker under the
    // chosen entry.
    EXPECT_EQ(marker.parent(), parent);
    EXPECT_NEAR(glm::distance(marker.transform().position(), target.transform().position()), 0,
                1e-3f);
}

TEST_F(LevelSelection, TheModeButtonsOpenTheirListsWithTheCoverAndTheirEvents) {
    struct Case {
        void (MainMenuManager::*op)();
        const char* list;
        const char* event;
    };
    const Case cases[] = {
        {&MainMenuManager::ClassicModeLevels, "UI/ClassicLevels", "classic_mode_selected"},
        {&MainMenuManager::ChallengingModeLevels, "UI/ChallengingLevels",
         "challenging_mode_selected"},
        {&MainMenuManager::SifiModeLevels, "UI/SiFiLevels", "_mode_selected"},
    };
    ads_ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.event);
        MainMenuManager& m = visit();
        seconds(2);
        m._PlayBtn();
        // The ad cover of the garage step lasts about three seconds. It has to be gone before the
        // mode button is tried, or the cover seen below could be left over from this step.
        seconds(3.1);
        m._ModeSelectionBtn();
        EXPECT_EQ(events().back(), "Mode_selection");
        EXPECT_TRUE(shown("UI/ModeSelection"));
        EXPECT_FALSE(shown("UI/GaragePanel"));
        // Taken after the play and mode selection steps, so that only a click from the mode button
        // itself would change the count.
        const size_t clicks_before = clicks();
        (m.*c.op)();
        EXPECT_FALSE(shown("UI/ModeSelection"));
        EXPECT_TRUE(shown(c.list));
        EXPECT_EQ(events().back(), c.event);
        EXPECT_TRUE(shown("UI/AdLoadingPanel"));
        EXPECT_EQ(clicks(), clicks_before) << "the mode buttons play no click";
        seconds(3.1);
        EXPECT_FALSE(shown("UI/AdLoadingPanel"));
    }
}

TEST_F(LevelSelection, PlayAndKorvaLoadTheGameplaySceneTwoSecondsAfterTheCover) {
    struct Case {
        const char* name;
        void (MainMenuManager::*op)();
        int level; ///< "LevelToLoad" when the scene loads
    };
    // Both cases choose level 7 first. Play keeps it, while KorvaMode overwrites it with 45.
    const Case cases[] = {
        {"play", &MainMenuManager::PlayBtnfun, 7},
        {"Korva", &MainMenuManager::KorvaMode, 45},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MainMenuManager& m = visit();
        seconds(2);
        m._Mode01Levels(7);
        const size_t clicks_before = clicks();
        (m.*c.op)();
        EXPECT_EQ(clicks() - clicks_before, 1u);
        EXPECT_TRUE(shown("UI/LoadingPanel"));
        EXPECT_FALSE(shown("UI/CoinsCounter"));
        EXPECT_FALSE(shown("UI/ModeSelection"));
        seconds(1.9);
        // Waiting for the loads rules out a slow disk as the reason the menu is still active: a
        // scene that was ready to take over would do so in the next step.
        engine.wait_for_background_loads();
        step(1);
        EXPECT_EQ(engine.active_scene().name(), "MainMenu") << "not before 2 s";
        seconds(0.2);
        engine.wait_for_background_loads();
        // The loaded scene becomes active in a frame after its load has finished, so waiting for
        // the load alone is not enough.
        step(2);
        EXPECT_EQ(engine.active_scene().name(), "Mode1");
        EXPECT_EQ(prefs().get_int(keys::level_to_load), c.level);
    }
}

TEST_F(LevelSelection, ALockMessageIsHiddenTwoSecondsAfterTheLastPress) {
    MainMenuManager& m = visit();
    m._LockedMode(&obj("UI/Message1"));
    seconds(1);
    m._LockedMode(&obj("UI/Message2"));
    EXPECT_TRUE(shown("UI/Message1"));
    EXPECT_TRUE(shown("UI/Message2"));
    // Now 2.05 s after the first press but only 1.05 s after the second.
    seconds(1.05);
    // The first press's call hides what msgBox holds then: the second message.
    EXPECT_FALSE(shown("UI/Message2"));
    EXPECT_TRUE(shown("UI/Message1"));
    // At 3.1 s the second press's call is due as well. It too acts on the second message, so
    // nothing hides the first.
    seconds(1.05);
    EXPECT_TRUE(shown("UI/Message1"));
}

// ---- the ad unlock of a level ----

TEST_F(LevelSelection, AWatchedAdUnlocksTheLevelForThisVisitAndItsEntryCanBePlayed) {
    ads::AdsManager& ads = ads_ready();
    MainMenuManager& m = visit();
    seconds(2);
    ASSERT_EQ(look("ChallengingLevels", 5), "locked");

    // Level 20 is entry 5 of the Challenging list, 20 - 15. The offer saves the level at once, and
    // the unlock after the ad reads it back from there.
    m.RewardedAdLevelUnlock(20);
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 20);
    EXPECT_EQ(ads.rewardId, 2);
    answer_rewarded(Answer::finished(Choice::watch));
    // The reward arrives some frames after the answer, so the test steps until the look changes.
    until([&] { return look("ChallengingLevels", 5) == "current"; });
    // The unlock lives in the open menu alone, which is why the visit at the end finds the entry
    // locked.
    EXPECT_EQ(prefs().get_int(keys::level_status(20)), 0) << "nothing is saved";

    // The player presses the entry, as on any playable entry, and plays it.
    m.ChallengingModeLevels();
    press(entry("ChallengingLevels", 5));
    EXPECT_EQ(events().back(), "Challengmode_Level_Selected_5");
    EXPECT_TRUE(shown("UI/PlayBtn"));
    EXPECT_EQ(m.selectedImage->parent(), &obj(entry("ChallengingLevels", 5)));
    press("UI/PlayBtn");
    EXPECT_TRUE(shown("UI/LoadingPanel"));
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 20);

    // Leaving the menu without playing: the next visit shows the entry locked again.
    visit();
    EXPECT_EQ(look("ChallengingLevels", 5), "locked");
}

TEST_F(LevelSelection, AnUnpaidAdLeavesTheEntryLockedAndTheOfferedLevelSaved) {
    ads_ready();
    MainMenuManager& m = visit();
    seconds(2);
    // This choice shows the play button and saves level 3; the offer below replaces the saved
    // level with 9 but leaves the button up.
    m._Mode01Levels(3);
    m.RewardedAdLevelUnlock(9);
    answer_rewarded(Answer::finished(Choice::skip));
    step(2);
    // Checked before the next line reads through it.
    ASSERT_TRUE(ads::AdsManager::Instance->last_rewarded_end());
    EXPECT_FALSE(ads::AdsManager::Instance->last_rewarded_end()->paid());
    EXPECT_EQ(look("ClassicLevels", 9), "locked");
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 9);
    // The play button shown by the earlier choice now starts the offered level.
    press("UI/PlayBtn");
    seconds(2.1);
    engine.wait_for_background_loads();
    step(2);
    EXPECT_EQ(engine.active_scene().name(), "Mode1");
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 9);
}

TEST_F(LevelSelection, AnUnlockForALevelOutsideTheListsChangesNothing) {
    MainMenuManager& m = visit();
    std::vector<std::string> before;
    for (int k = 0; k < 15; ++k)
        before.push_back(look("ClassicLevels", k));
    // The lists end at level 44, so 45 is the first value past them and -1 the last before them.
    for (int level : {-1, 45, 46, 1000}) {
        // The unlock takes no argument and reads its level from the store, so the bad values are
        // put there directly.
        prefs().set_int(keys::level_to_load, level);
        m.UnlockLevelAfterWatchingAd();
    }
    for (int k = 0; k < 15; ++k)
        EXPECT_EQ(look("ClassicLevels", k), before[k]) << k;
    // Sci-Fi entry 19 is level 44, the one an off-by-one at 45 would open.
    EXPECT_EQ(look("SiFiLevels", 19), "locked");
}

TEST_F(LevelSelection, WithoutTheAdServiceTheOfferOnlySavesTheLevel) {
    MainMenuManager& m = visit();
    m.RewardedAdLevelUnlock(12);
    // Two frames give a late unlock time to show before the look is checked.
    step(2);
    EXPECT_EQ(prefs().get_int(keys::level_to_load), 12);
    EXPECT_EQ(look("ClassicLevels", 12), "locked");
}

TEST_F(LevelSelection, ThePageButtonsSlideThePageBetweenItsTwoPlaces) {
    visit();
    auto& pages = *obj("UI/PageButtons").get_component<frontend::ScrollLevelsNextButton>();
    Transform& page = obj("UI/Page").transform();
    pages.ScrollNext();
    EXPECT_EQ(page.position(), Vec3(-1197, 7, 2));
    pages.ScrollNext();
    // A second press sets the same place again. Adding the width each time would put x at -2394.
    EXPECT_EQ(page.position(), Vec3(-1197, 7, 2));
    pages.ScrollBack();
    // Only x differs between the two places; y and z stay at 7 and 2.
    EXPECT_EQ(page.position(), Vec3(0, 7, 2));
}

} // namespace
} // namespace sky::test
