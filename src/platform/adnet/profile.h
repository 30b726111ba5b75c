#pragma once
// How the simulated ad networks behave: fill rate, latency, failure codes and what the player
// does with a full-screen ad. A profile is picked by name ("always", "never", "flaky", "slow", or
// "manual" for tests, where every answer waits for the test to give it). All randomness comes
// from a seeded generator, so a headless run with the same seed and the same requests gets the
// same answers at the same frames.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::adnet {

/// What the player does with a full-screen ad.
enum class Choice { watch, skip, close_early };

std::string_view choice_name(Choice c);

/// One answer to a request: a load fills or fails, a show ends with the player's choice or fails.
struct Answer {
    enum class Kind { fill, fail, finish, show_error };
    Kind kind = Kind::fill;
    int code = 0;                  ///< for fail and show_error
    Choice choice = Choice::watch; ///< for finish

    static Answer filled() { return {Kind::fill, 0, Choice::watch}; }
    static Answer failed(int code) { return {Kind::fail, code, Choice::watch}; }
    static Answer finished(Choice c) { return {Kind::finish, 0, c}; }
    static Answer show_failed(int code) { return {Kind::show_error, code, Choice::watch}; }
};

struct Profile {
    std::string name;
    bool manual = false;      ///< nothing is answered until a test answers it
    double fill_rate = 1.0;   ///< chance that a load fills
    double latency_min = 0.2; ///< seconds (real time) from a load to its answer
    double latency_max = 1.0;
    double init_latency_min = 0.1; ///< seconds from initialisation to its completion
    double init_latency_max = 0.5;
    std::vector<int> failure_codes{3}; ///< codes of failed loads, picked at random
    double show_failure_rate = 0.0;    ///< chance that showing a loaded ad fails
    std::vector<int> show_failure_codes{0};
    /// Weights of the player's choice on a full-screen ad.
    double watch = 1.0, skip = 0.0, close_early = 0.0;
    double interstitial_seconds = 3.0; ///< how long the player looks at an interstitial
    double rewarded_seconds = 10.0;    ///< a rewarded ad watched to the end
    double skip_seconds = 5.0;         ///< when the player skips
    double close_early_seconds = 2.0;  ///< when the player closes early
};

/// The named profile, or nullopt when there is none of that name.
std::optional<Profile> profile_named(std::string_view name);
/// The names profile_named knows, in a fixed order.
const std::vector<std::string>& profile_names();

/// A small, portable, seeded generator (splitmix64): the same seed gives the same numbers on
/// every machine and library.
class Rng {
public:
    explicit Rng(uint64_t seed = 1) : state_(seed) {}
    uint64_t next();
    /// A number in [0, 1).
    double uniform();
    double between(double lo, double hi) { return lo + (hi - lo) * uniform(); }
    bool chance(double p) { return uniform() < p; }
    /// An index picked with the given weights (all weights 0: index 0).
    size_t pick(const std::vector<double>& weights);

private:
    uint64_t state_;
};

/// What a profile decides: a load answer and its latency, a show's answer and its duration.
struct Decision {
    Answer answer;
    double delay = 0; ///< seconds until the answer arrives
};
Decision decide_load(const Profile& p, Rng& rng);
Decision decide_init(const Profile& p, Rng& rng);
/// `rewarded` picks the player's choice by the profile's weights; interstitials are watched.
Decision decide_show(const Profile& p, Rng& rng, bool rewarded);

} // namespace sky::adnet
