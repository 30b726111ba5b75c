/*
 * Keeps the fastest run of a level in the saved store and puts the outcome into words.
 * record_completion reads the old best through best_time, writes only a faster run, and reports in
 * a BestUpdate, which completion_text turns into a line. The update carries the earlier best only,
 * so the run's own seconds must be passed along with it.
 */
#include "records/best_times.h"

#include "platform/prefs/store.h"
#include "platform/ui/strings.h"

#include <cmath>
#include <fmt/format.h>

namespace sky::records {

std::string best_time_key(int level) {
    return fmt::format("BestTime{}", level);
}

std::string best_coins_key(int level) {
    return fmt::format("BestTimeCoins{}", level);
}

std::optional<BestTime> best_time(int level) {
    const prefs::Store& store = prefs::current();
    const std::string key = best_time_key(level);
    // A missing key, or one saved as another type, counts as no best.
    if (store.type_of(key) != prefs::ValueType::real) return std::nullopt;
    const float t = store.get_float(key);
    // A value that no run can have set is as good as none: the next finish replaces it.
    if (!std::isfinite(t) || t <= 0) return std::nullopt;
    return BestTime{t, store.get_int(best_coins_key(level))};
}

BestUpdate record_completion(int level, float seconds, int coins) {
    BestUpdate u;
    u.previous = best_time(level);
    if (!std::isfinite(seconds) || seconds <= 0) return u;
    // The negated comparison makes a tie return here: with 65.7 saved, another 65.7 changes
    // nothing, while 65.6 goes on to be saved.
    if (u.previous && !(seconds < u.previous->time)) return u;
    u.new_best = true;
    prefs::Store& store = prefs::current();
    prefs::Store::Batch saved(store); // the time and its coins together
    store.set_float(best_time_key(level), seconds);
    store.set_int(best_coins_key(level), coins);
    return u;
}

std::string format_time(float seconds) {
    // Hundredths, rounded once, so that 59.999 shows as 01:00.00 and not 00:59.100.
    const long long cs = std::llround(std::max(0.0, static_cast<double>(seconds)) * 100.0);
    // 125.5 seconds is 12550 hundredths: 12550 / 6000 gives 2 minutes, 125 % 60 gives 5 seconds
    // and 50 remain, so 02:05.50.
    return fmt::format("{:02}:{:02}.{:02}", cs / 6000, cs / 100 % 60, cs % 100);
}

std::string completion_text(const BestUpdate& u, float seconds) {
    if (u.new_best && u.previous) {
        // A new best is strictly faster than the previous one, so this difference is positive.
        return strings::format("records.new_best_by", format_time(seconds),
                               u.previous->time - seconds);
    }
    if (u.new_best) return strings::format("records.new_best", format_time(seconds));
    if (u.previous && !(seconds > 0 && std::isfinite(seconds)))
        return strings::format("records.best", format_time(u.previous->time)); // nothing timed
    if (u.previous) {
        return strings::format("records.best_by", format_time(u.previous->time),
                               seconds - u.previous->time);
    }
    return {};
}

bool ghosts_enabled() {
    const prefs::Store& store = prefs::current();
    return store.type_of(ghosts_enabled_key) != prefs::ValueType::integer ||
           store.get_int(ghosts_enabled_key) != 0;
}

void set_ghosts_enabled(bool on) {
    prefs::current().set_int(ghosts_enabled_key, on ? 1 : 0);
}

} // namespace sky::records
