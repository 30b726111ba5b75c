/*
 * Checks the saved player progress: which preference keys it uses, what it reads from a fresh or
 * damaged store, and how levels, cars and modes unlock. Most tests make their own in-memory store
 * and pass it to the progress functions, so they share no saved state; the last one installs a
 * current store and leaves the argument out. Comparing with the raw keys keeps the storage format
 * fixed, and a counter on the log sink shows when a reader rejected a value.
 */
#include "platform/core/log.h"
#include "progress/keys.h"
#include "progress/progress.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sky::progress {
namespace {

// Counts the warning lines written while it exists.
class WarningCount {
public:
    // The sink captures this and replaces the one set before, so two counters must not be alive at
    // once.
    WarningCount() {
        log::set_sink([this](log::Level level, std::string_view) {
            if (level == log::Level::warn) ++count_;
        });
    }
    // Unhooks the sink before the object goes, since a later log line would otherwise call into a
    // dead counter.
    ~WarningCount() { log::set_sink(nullptr); }
    // Returns the count and sets it back to zero, so each check sees just the warnings since the
    // previous one.
    int take() { return std::exchange(count_, 0); }

private:
    int count_ = 0;
};

// The number goes in without padding or separator, in the middle of a level's key but at the end
// of a vehicle's.
TEST(ProgressKeys, CompositeKeysAreThePlainConcatenation) {
    EXPECT_EQ(keys::level_status(0), "Level0status");
    EXPECT_EQ(keys::level_status(15), "Level15status");
    EXPECT_EQ(keys::level_status(45), "Level45status");
    EXPECT_EQ(keys::vehicle_status(0), "VehicleStatus0");
    EXPECT_EQ(keys::vehicle_status(12), "VehicleStatus12");
}

// Each reader and writer goes through the game's own key, spelled letter for letter.
TEST(ProgressKeys, ReadersAndWritersUseTheGamesKeys) {
    // Writers are checked against raw reads here, and readers against raw writes further down. A
    // plain round trip would not notice a key misspelled the same way on both sides.
    auto s = prefs::Store::in_memory();
    set_level_to_load(7, *s);
    set_selected_vehicle(3, *s);
    change_coin_balance(12.5f, *s);
    set_game_play_sound(2, *s);
    set_sound_volume(0.25f, *s);
    set_music_volume(0.75f, *s);
    set_showopenads_once(1, *s);
    unlock_level(15, *s);
    own_car(0, *s);

    EXPECT_EQ(s->get_int("LevelToLoad"), 7);
    EXPECT_EQ(s->get_int("SelectedVehicle"), 3);
    // The fractions used here, such as 12.5 and 0.25, are exact in binary, so floats can be
    // compared for equality.
    EXPECT_EQ(s->get_float("LevelCompletePoints"), 12.5f);
    EXPECT_EQ(s->get_int("GamePlaySound"), 2);
    EXPECT_EQ(s->get_float("Sound Volume"), 0.25f);
    EXPECT_EQ(s->get_float("Music Volume"), 0.75f);
    EXPECT_EQ(s->get_int("showopenads_once"), 1);
    EXPECT_EQ(s->get_int("Level15status"), 1);
    EXPECT_EQ(s->get_int("VehicleStatus0"), 1);

    auto t = prefs::Store::in_memory();
    t->set_int("LevelToLoad", 9);
    t->set_int("SelectedVehicle", 2);
    t->set_float("LevelCompletePoints", 40.0f);
    t->set_int("GamePlaySound", 3);
    t->set_float("Sound Volume", 0.5f);
    t->set_float("Music Volume", 0.125f);
    t->set_int("showopenads_once", 1);
    EXPECT_EQ(level_to_load(*t), 9);
    // The first argument is the number of cars, so 2 is valid out of 4 and comes back unchanged.
    EXPECT_EQ(selected_vehicle(4, *t), 2);
    EXPECT_EQ(coin_balance(*t), 40.0f);
    EXPECT_EQ(game_play_sound(*t), 3);
    EXPECT_EQ(sound_volume(*t), 0.5f);
    EXPECT_EQ(music_volume(*t), 0.125f);
    EXPECT_EQ(showopenads_once(*t), 1);
}

TEST(Progress, FreshStoreReadsNothingSavedAndOnlyTheFirstLevelPlayable) {
    WarningCount warnings;
    auto s = prefs::Store::in_memory();
    EXPECT_EQ(level_to_load(*s), 0);
    EXPECT_EQ(selected_vehicle(5, *s), 0);
    EXPECT_EQ(coin_balance(*s), 0.0f);
    EXPECT_EQ(game_play_sound(*s), 0);
    EXPECT_EQ(sound_volume(*s), 0.0f);
    EXPECT_EQ(music_volume(*s), 0.0f);
    EXPECT_EQ(showopenads_once(*s), 0);
    EXPECT_EQ(warnings.take(), 0) << "absent keys are not damage";

    // Unlocked and playable differ for level 0: its key is never written, yet it must be playable
    // or a new player could not start.
    EXPECT_FALSE(is_level_unlocked(0, *s)) << "nobody writes Level0status";
    EXPECT_TRUE(is_level_playable(0, *s));
    // Starts at 1 because level 0 is the one exception.
    for (int i = 1; i < level_total; ++i)
        EXPECT_FALSE(is_level_playable(i, *s)) << i;
    EXPECT_FALSE(is_car_owned(0, *s));
}

TEST(Progress, UnlockedAndOwnedMeanExactlyOne) {
    auto s = prefs::Store::in_memory();
    // Level 15 and car 2 start out properly unlocked, so the cases below have to turn a true
    // answer into a false one.
    unlock_level(15, *s);
    own_car(2, *s);
    EXPECT_TRUE(is_level_unlocked(15, *s));
    EXPECT_TRUE(is_level_playable(15, *s));
    EXPECT_FALSE(is_level_unlocked(16, *s));
    EXPECT_TRUE(is_car_owned(2, *s));
    EXPECT_FALSE(is_car_owned(1, *s));

    // Anything but the whole number 1 is locked: other numbers, or a decimal 1.
    struct Case {
        const char* what;
        // The lambdas in the table capture nothing, which is what lets them convert to this plain
        // function pointer.
        void (*write)(prefs::Store&, const std::string&);
    };
    const Case cases[] = {
        {"2", [](prefs::Store& st, const std::string& k) { st.set_int(k, 2); }},
        {"-1", [](prefs::Store& st, const std::string& k) { st.set_int(k, -1); }},
        {"0", [](prefs::Store& st, const std::string& k) { st.set_int(k, 0); }},
        {"1.0f", [](prefs::Store& st, const std::string& k) { st.set_float(k, 1.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case overwrites the same two keys, so nothing is left of the value before it.
        c.write(*s, keys::level_status(15));
        c.write(*s, keys::vehicle_status(2));
        EXPECT_FALSE(is_level_unlocked(15, *s));
        EXPECT_FALSE(is_level_playable(15, *s));
        EXPECT_FALSE(is_car_owned(2, *s));
    }
}

TEST(Progress, CoinBalanceChangesAccumulateWithoutABound) {
    auto s = prefs::Store::in_memory();
    EXPECT_EQ(change_coin_balance(100.0f, *s), 100.0f);
    EXPECT_EQ(change_coin_balance(0.5f, *s), 100.5f);
    // Spending is a negative change and may take the balance below zero: 100.5 − 250 = −149.5.
    // There is no floor, and the new balance is both returned and saved.
    EXPECT_EQ(change_coin_balance(-250.0f, *s), -149.5f);
    EXPECT_EQ(coin_balance(*s), -149.5f);
    EXPECT_EQ(s->get_float("LevelCompletePoints"), -149.5f);
}

TEST(Progress, OutOfRangeLevelAndCarReadAsZeroWithAWarningEachRead) {
    struct Case {
        int raw;
        // Valid levels run from 0 to 45 and, with six cars, valid cars from 0 to 5. A saved 45 is
        // therefore a good level but a bad car, while 46 and −1 read as 0 for both.
        int level; // what level_to_load reads
        int car;   // what selected_vehicle(6) reads
    };
    // A reader that changed the value warns; one that read it as saved stays quiet.
    const Case cases[] = {{0, 0, 0},  {5, 5, 5},  {45, 45, 0},
                          {46, 0, 0}, {-1, 0, 0}, {2147483647, 0, 0}};
    WarningCount warnings;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "saved " << c.raw);
        auto s = prefs::Store::in_memory();
        s->set_int("LevelToLoad", c.raw);
        s->set_int("SelectedVehicle", c.raw);
        EXPECT_EQ(level_to_load(*s), c.level);
        // A warning is due exactly when the value read differs from the one saved. A saved 0 reads
        // as 0 and stays quiet.
        EXPECT_EQ(warnings.take(), c.level != c.raw ? 1 : 0);
        EXPECT_EQ(selected_vehicle(6, *s), c.car);
        EXPECT_EQ(warnings.take(), c.car != c.raw ? 1 : 0);
        // Every damaged read warns again, and the raw value stays as saved.
        level_to_load(*s);
        EXPECT_EQ(warnings.take(), c.level != c.raw ? 1 : 0);
        // Reading does not repair the store, which is why the warning comes back on every read.
        EXPECT_EQ(s->get_int("LevelToLoad"), c.raw);
        EXPECT_EQ(s->get_int("SelectedVehicle"), c.raw);
    }
}

TEST(Progress, ModesOpenOnTheirOwnUnlockKeys) {
    auto s = prefs::Store::in_memory();
    // Reads the store anew on each call and lists the modes in the order Classic, Challenging,
    // SciFi, Korva.
    const auto open = [&] {
        return std::vector<bool>{is_mode_open(Mode::Classic, *s),
                                 is_mode_open(Mode::Challenging, *s), is_mode_open(Mode::SciFi, *s),
                                 is_mode_open(Mode::Korva, *s)};
    };
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false, false}));
    unlock_level(30, *s); // a mode opens on its own key, not on the ones before it
    EXPECT_EQ(open(), (std::vector<bool>{true, false, false, true}));
    unlock_level(10, *s);
    EXPECT_EQ(open(), (std::vector<bool>{true, true, false, true}));
    // A saved 2 does not open SciFi; as with levels and cars, it has to be exactly 1.
    s->set_int("Level20status", 2);
    EXPECT_EQ(open(), (std::vector<bool>{true, true, false, true}));
    unlock_level(20, *s);
    EXPECT_EQ(open(), (std::vector<bool>{true, true, true, true}));
}

TEST(Progress, DefaultsToTheCurrentStore) {
    // From here the calls leave out the store and so work on the installed one. It is new and
    // empty, which is why a change of 5 gives a balance of exactly 5.
    prefs::install(prefs::Store::in_memory());
    unlock_level(3);
    change_coin_balance(5.0f);
    EXPECT_EQ(prefs::current().get_int("Level3status"), 1);
    EXPECT_TRUE(is_level_playable(3));
    EXPECT_EQ(coin_balance(), 5.0f);
    // Takes the store out again, so that progress saved here does not carry over into another
    // test.
    prefs::install(nullptr);
}

} // namespace
} // namespace sky::progress
