// The event vocabulary: prefixes, mode borders and numbers, as the analytics service receives them.

#include "analytics/events.h"

#include <gtest/gtest.h>
#include <set>

using namespace sky::analytics;

namespace {
struct Row {
    int index;
    const char *selected, *started, *completed, *failed; // nullptr: no event
};
// Turns a missing name into an empty optional, so a row compares directly with what the event
// functions return. Building a std::string from nullptr would be undefined behaviour.
std::optional<std::string> name(const char* s) {
    return s ? std::optional<std::string>(s) : std::nullopt;
}
} // namespace

TEST(Events, LevelEventsByIndex) {
    // The rows sit on the borders of the modes: 0 to 14, 15 to 24 and 25 to 44. The number in a
    // name is the index less the first index of its mode, so 16 gives 1 and 44 gives 19. Prefixes
    // are spelled differently from event to event and must match to the letter. Index 45 is past
    // the last level and has only a completion event.
    const Row rows[] = {
        {0, "Classicmode_Level_Selected_0", "classicmode_LevelStarted0",
         "Classicmode_LevelCompleted0", "ClassicmodeLevel_Failed0"},
        {14, "Classicmode_Level_Selected_14", "classicmode_LevelStarted14",
         "Classicmode_LevelCompleted14", "ClassicmodeLevel_Failed14"},
        {15, "Challengmode_Level_Selected_0", "Challeng_mode_LevelStarted0",
         "Challengecmode_LevelCompleted0", "ChallengmodeLevel_Failed0"},
        {16, "Challengmode_Level_Selected_1", "Challeng_mode_LevelStarted1",
         "Challengecmode_LevelCompleted1", "ChallengmodeLevel_Failed1"},
        {24, "Challengmode_Level_Selected_9", "Challeng_mode_LevelStarted9",
         "Challengecmode_LevelCompleted9", "ChallengmodeLevel_Failed9"},
        {25, "SiFi_Level_Selected_0", "SiFiMode_LevelStarted0", "SiFiMode_LevelCompeleted0",
         "SiFiLevel_Failed0"},
        {30, "SiFi_Level_Selected_5", "SiFiMode_LevelStarted5", "SiFiMode_LevelCompeleted5",
         "SiFiLevel_Failed5"},
        {44, "SiFi_Level_Selected_19", "SiFiMode_LevelStarted19", "SiFiMode_LevelCompeleted19",
         "SiFiLevel_Failed19"},
        {45, nullptr, nullptr, "SiFiMode_LevelCompeleted20", nullptr},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.index);
        EXPECT_EQ(events::level_selected(r.index), name(r.selected));
        EXPECT_EQ(events::level_started(r.index), name(r.started));
        EXPECT_EQ(events::level_completed(r.index), name(r.completed));
        EXPECT_EQ(events::level_failed(r.index), name(r.failed));
    }
}

TEST(Events, TheModeComesFromTheCurrentLevelAndTheNumberFromThePlayedOne) {
    // Completion is logged before the controller moves on: mode by the current index.
    EXPECT_EQ(events::level_completed(14, 14), "Classicmode_LevelCompleted14");
    // The second argument supplies the number: 21 less the 15 where this mode starts is 6.
    EXPECT_EQ(events::level_started(20, 21), "Challeng_mode_LevelStarted6");
}

TEST(Events, TheVocabularyIsTheMenuEventsAndEveryLevelEventOnce) {
    const auto all = events::vocabulary();
    // A set drops repeats, so equal sizes mean that no name is listed twice.
    const std::set<std::string> unique(all.begin(), all.end());
    EXPECT_EQ(unique.size(), all.size());
    // Six menu events, then 45 each for selected, started and failed, and 46 for completed because
    // of index 45. That makes 187 in all.
    EXPECT_EQ(all.size(), 6u + 45 + 45 + 46 + 45);
    for (const char* menu : {"Main_Menu", "Garage_Panel", "Mode_selection", "classic_mode_selected",
                             "challenging_mode_selected", "_mode_selected"})
        EXPECT_TRUE(unique.count(menu)) << menu;
}
