#pragma once
// Best times: for every level, the fastest completion so far (the level timer at the finish) and
// the coins of that run, in the saved progress. A level never finished has none.

#include <optional>
#include <string>

namespace sky::records {

/// The saved keys, per level index: the best time in seconds (a decimal) and that run's coins.
std::string best_time_key(int level);
std::string best_coins_key(int level);

/// Turns ghosts on (1, or absent) and off (0).
inline constexpr const char* ghosts_enabled_key = "GhostsEnabled";

struct BestTime {
    float time = 0;
    int coins = 0;
};

/// The saved best of a level, if it was ever finished.
std::optional<BestTime> best_time(int level);

/// What a completion did to the level's best.
struct BestUpdate {
    bool new_best = false;
    std::optional<BestTime> previous; ///< the best before this run, if there was one
};

/// Keeps a completed run of `seconds` with `coins` as the level's best when it is faster than
/// the saved one (an equal time leaves the older run). Runs of no time at all are not kept.
BestUpdate record_completion(int level, float seconds, int coins);

/// A time as the game shows it: minutes, seconds and hundredths ("01:05.70", "100:00.00").
std::string format_time(float seconds);

/// What the completion panel says about a run: a new best (and by how much), or the best to beat.
std::string completion_text(const BestUpdate& update, float seconds);

/// Whether ghosts are shown: only a saved whole number 0 turns them off.
bool ghosts_enabled();
void set_ghosts_enabled(bool on);

} // namespace sky::records
