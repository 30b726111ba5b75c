/*
 * Checks how level indices map to modes, skyboxes, following levels, menu buttons and analytics
 * numbers. One table holds the indices around each border between modes and runs them through
 * every lookup, since the uses disagree at the edges, above all at −1, 24 and 45. Further tests
 * derive numbers from a mode's first level and confirm that the modes cover the level range
 * without gaps. The stream operators at the top let failure messages show names instead of raw
 * enum values.
 */
#include "progress/catalogue.h"

#include <gtest/gtest.h>
#include <ostream>

namespace sky::progress {

// Must stay in the enum's own namespace and outside the unnamed one: GoogleTest finds it by
// argument-dependent lookup, which would not see it in there.
std::ostream& operator<<(std::ostream& os, Mode m) {
    switch (m) {
    case Mode::Classic:
        return os << "Classic";
    case Mode::Challenging:
        return os << "Challenging";
    case Mode::SciFi:
        return os << "SciFi";
    case Mode::Korva:
        return os << "Korva";
    }
    // Reached only by a value that is none of the enumerators. With no default case above, a
    // compiler can warn when a new mode is left out.
    return os << "?";
}
std::ostream& operator<<(std::ostream& os, Skybox s) {
    return os << skybox_material(s);
}

namespace {

using std::nullopt;
using M = Mode;
using S = Skybox;
using OptMode = std::optional<Mode>;

// Every border of every use, one row per index.
struct Row {
    // Runs from −1, just below the first level, to 46, just past the last. An empty optional means
    // that the lookup has no answer for this index.
    int index;
    // One column for two uses, because level start and level failure must sort alike.
    OptMode start_and_failure;
    OptMode completion;
    OptMode menu_selection;
    OptMode menu_ad_unlock;
    std::optional<Skybox> skybox;
    OptMode mode;
    std::optional<int> next;
};
// Index 45 shows why one border table would not do: starting it yields no mode, completing it
// counts as SciFi, and mode_of calls it Korva. Index 24 is still Challenging but has no skybox,
// and −1 is Classic for most uses while belonging to no mode.
const Row kRows[] = {
    // index  start/fail      completion      menu select     ad unlock       skybox    mode  next
    {-1, M::Classic, M::Classic, M::Classic, nullopt, S::Mat1, nullopt, nullopt},
    {0, M::Classic, M::Classic, M::Classic, M::Classic, S::Mat1, M::Classic, 1},
    {14, M::Classic, M::Classic, M::Classic, M::Classic, S::Mat1, M::Classic, 15},
    {15, M::Challenging, M::Challenging, M::Challenging, M::Challenging, S::Mat2, M::Challenging,
     16},
    {23, M::Challenging, M::Challenging, M::Challenging, M::Challenging, S::Mat2, M::Challenging,
     24},
    {24, M::Challenging, M::Challenging, M::Challenging, M::Challenging, nullopt, M::Challenging,
     25},
    {25, M::SciFi, M::SciFi, M::SciFi, M::SciFi, S::Mat3, M::SciFi, 26},
    {44, M::SciFi, M::SciFi, M::SciFi, M::SciFi, S::Mat3, M::SciFi, 45},
    {45, nullopt, M::SciFi, nullopt, nullopt, S::Mat1, M::Korva, nullopt},
    {46, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt, nullopt},
};

TEST(Catalogue, EveryUseSortsTheBordersItsOwnWay) {
    for (const Row& r : kRows) {
        SCOPED_TRACE(::testing::Message() << "index " << r.index);
        EXPECT_EQ(classify(Use::LevelStart, r.index), r.start_and_failure);
        EXPECT_EQ(classify(Use::LevelFailure, r.index), r.start_and_failure);
        EXPECT_EQ(classify(Use::LevelCompletion, r.index), r.completion);
        EXPECT_EQ(classify(Use::MenuSelection, r.index), r.menu_selection);
        EXPECT_EQ(classify(Use::MenuAdUnlock, r.index), r.menu_ad_unlock);
        EXPECT_EQ(skybox_for(r.index), r.skybox);
        EXPECT_EQ(mode_of(r.index), r.mode);
        EXPECT_EQ(next_level(r.index), r.next);
    }
}

// The number is the index less the mode's first level: 24 − 15 = 9. Nothing is clamped, so −1
// stays −1, and completing 45 as SciFi gives 45 − 25 = 20, one past that mode's last regular
// number, 19.
TEST(Catalogue, AnalyticsNumbersCountFromEachModesFirstLevel) {
    struct Case {
        Use use;
        int index;
        Mode mode;
        int number;
    };
    const Case cases[] = {
        {Use::LevelStart, -1, M::Classic, -1},         {Use::LevelStart, 0, M::Classic, 0},
        {Use::LevelStart, 14, M::Classic, 14},         {Use::LevelStart, 15, M::Challenging, 0},
        {Use::LevelFailure, 24, M::Challenging, 9},    {Use::LevelFailure, 25, M::SciFi, 0},
        {Use::LevelStart, 44, M::SciFi, 19},           {Use::LevelCompletion, 45, M::SciFi, 20},
        {Use::LevelCompletion, 23, M::Challenging, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "index " << c.index);
        const auto mode = classify(c.use, c.index);
        // An assertion, because the next line dereferences mode, which must not happen when it is
        // empty.
        ASSERT_EQ(mode, c.mode);
        EXPECT_EQ(analytics_number(*mode, c.index), c.number);
    }
}

TEST(Catalogue, ModesTileTheLevelsAndOpenOnTheirKeys) {
    struct Case {
        Mode mode;
        int first;
        int count;
        // The level in the key is not the mode's own first level: Challenging starts at 15 but
        // opens on level 10's key. Classic has none, being open from the start.
        std::optional<std::string> open_key;
    };
    const Case cases[] = {
        {M::Classic, 0, 15, nullopt},
        {M::Challenging, 15, 10, "Level10status"},
        {M::SciFi, 25, 20, "Level20status"},
        {M::Korva, 45, 1, "Level30status"},
    };
    // Running end of the modes seen so far: 0 + 15 = 15, then 25, 45 and 46, which must equal
    // level_total. This relies on the cases being listed in level order.
    int next_first = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.mode);
        EXPECT_EQ(first_level(c.mode), c.first);
        EXPECT_EQ(level_count(c.mode), c.count);
        EXPECT_EQ(mode_open_key(c.mode), c.open_key);
        EXPECT_EQ(c.first, next_first) << "modes must follow each other without a gap";
        // Menu buttons count from 0 within their mode, so SciFi's button 3 is level 28.
        for (int button = 0; button < c.count; ++button) {
            const int index = menu_level(c.mode, button);
            EXPECT_EQ(index, c.first + button);
            EXPECT_EQ(mode_of(index), c.mode) << "button " << button;
        }
        next_first = c.first + c.count;
    }
    EXPECT_EQ(next_first, level_total);
}

TEST(Catalogue, PlayerSeesIndexPlusOneAndSkyboxesHaveTheirMaterialNames) {
    // Indices start at 0 but players count from 1, so the last level, 45, is shown as 46.
    EXPECT_EQ(shown_number(0), 1);
    EXPECT_EQ(shown_number(45), 46);
    EXPECT_EQ(skybox_material(S::Mat1), "Skybox_mat1");
    EXPECT_EQ(skybox_material(S::Mat2), "Skybox_mat2");
    EXPECT_EQ(skybox_material(S::Mat3), "Skybox_mat3");
}

} // namespace
} // namespace sky::progress
