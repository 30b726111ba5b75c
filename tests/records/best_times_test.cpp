// Best times in the saved progress: which runs replace the best, how times and the completion
// panel's line read, and the ghost setting with its damaged values.

#include "platform/prefs/store.h"
#include "records/best_times.h"

#include <gtest/gtest.h>

namespace sky::test {
namespace {

// Tests the best times and the ghost setting against a preference store held in memory, so no
// saved progress on disk is touched. Each fixture test starts with an empty store, which the
// constructor installs and the destructor takes away. Several checks read raw keys such as
// "BestTime6" beside the records functions, which pins down the names and types in the saved data.
class BestTimes : public ::testing::Test {
protected:
    BestTimes() { prefs::install(prefs::Store::in_memory()); }
    ~BestTimes() override { prefs::install(nullptr); }
    prefs::Store& store() { return prefs::current(); }
};

TEST_F(BestTimes, OnlyAFasterRunReplacesTheBest) {
    struct Run {
        float time;
        int coins;
        bool new_best;
        float best_after;
        int coins_after;
        const char* panel;
    };
    // The order matters, as each row meets the best left by the rows before it: 42.25 against 50
    // reads -7.75 s.
    const Run runs[] = {
        {50, 12, true, 50, 12, "NEW BEST 00:50.00"},
        {55.5f, 30, false, 50, 12, "BEST 00:50.00  +5.50 s"},
        {42.25f, 7, true, 42.25f, 7, "NEW BEST 00:42.25  -7.75 s"},
        {42.25f, 40, false, 42.25f, 7, "BEST 00:42.25  +0.00 s"}, // a tie keeps the older run
        {0, 99, false, 42.25f, 7, "BEST 00:42.25"},               // no time driven: not a run
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.time);
        const records::BestUpdate u = records::record_completion(6, r.time, r.coins);
        EXPECT_EQ(u.new_best, r.new_best);
        EXPECT_EQ(records::completion_text(u, r.time), r.panel);
        const auto best = records::best_time(6);
        ASSERT_TRUE(best);
        // Exact comparison works because 50 and 42.25 have exact float values.
        EXPECT_EQ(best->time, r.best_after);
        EXPECT_EQ(best->coins, r.coins_after);
    }
    EXPECT_EQ(store().get_float("BestTime6"), 42.25f);
    // These are the coins of the best run, although later runs collected 40 and 99.
    EXPECT_EQ(store().get_int("BestTimeCoins6"), 7);
    EXPECT_FALSE(records::best_time(5)); // other levels untouched
    EXPECT_FALSE(store().has("BestTime5"));
}

TEST_F(BestTimes, ASavedBestThatNoRunCanHaveCountsAsNone) {
    for (float bad : {0.0f, -3.0f, std::numeric_limits<float>::quiet_NaN()}) {
        store().set_float("BestTime2", bad);
        EXPECT_FALSE(records::best_time(2)) << bad;
        // 80 is not less than 0 or -3, and any comparison with NaN is false, so a plain "is it
        // faster" test would refuse this run each time.
        EXPECT_TRUE(records::record_completion(2, 80, 1).new_best) << bad;
    }
    store().set_int("BestTime2", 30); // a whole number where a decimal belongs
    EXPECT_FALSE(records::best_time(2));
}

TEST(BestTimeText, MinutesSecondsAndHundredths) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Rounding comes before the split into minutes, so 59.999 carries over to 01:00.00 and never
    // shows 60 seconds. Minutes may grow to three digits.
    for (const Case& c : {Case{0, "00:00.00"}, Case{65.7f, "01:05.70"}, Case{59.999f, "01:00.00"},
                          Case{59.994f, "00:59.99"}, Case{6000, "100:00.00"}})
        EXPECT_EQ(records::format_time(c.seconds), c.shown) << c.seconds;
}

TEST_F(BestTimes, GhostsAreOffOnlyForASavedZero) {
    EXPECT_TRUE(records::ghosts_enabled()); // absent
    struct Case {
        bool integer;
        float value;
        bool on;
    };
    // The stored type counts as well as the value: an integer 0 turns ghosts off, a float 0 does
    // not.
    for (const Case& c : {Case{true, 1, true}, Case{true, 0, false}, Case{true, 7, true},
                          Case{false, 0, true}, Case{false, 1, true}}) {
        if (c.integer)
            store().set_int(records::ghosts_enabled_key, static_cast<int>(c.value));
        else
            store().set_float(records::ghosts_enabled_key, c.value);
        EXPECT_EQ(records::ghosts_enabled(), c.on) << c.integer << " " << c.value;
    }
    records::set_ghosts_enabled(false);
    // Has to be an integer, since a zero saved as a float would read as on.
    EXPECT_EQ(store().type_of("GhostsEnabled"), prefs::ValueType::integer);
    EXPECT_FALSE(records::ghosts_enabled());
    records::set_ghosts_enabled(true);
    EXPECT_EQ(store().get_int("GhostsEnabled"), 1);
}

} // namespace
} // namespace sky::test
