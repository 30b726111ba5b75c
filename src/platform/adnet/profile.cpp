/*
 * Turns a named profile and a seeded generator into the answers a simulated ad network gives.
 * profile_named builds a new Profile by overriding a few defaults, and the decide functions draw
 * from the caller's Rng to choose an answer and the delay before it arrives. The generator's state
 * is all that carries over between calls, so the number and order of draws affect every later
 * answer from the same Rng.
 */
#include "platform/adnet/profile.h"

#include "platform/adnet/codes.h"

namespace sky::adnet {

std::string_view choice_name(Choice c) {
    switch (c) {
    case Choice::watch:
        return "watch";
    case Choice::skip:
        return "skip";
    case Choice::close_early:
        return "close_early";
    }
    return "?";
}

namespace {

Profile always() {
    Profile p;
    p.name = "always";
    return p;
}

Profile never() {
    Profile p;
    p.name = "never";
    // uniform() is never below 0, so chance(0.0) is false every time and each load gets no_fill.
    p.fill_rate = 0.0;
    p.failure_codes = {codes::no_fill};
    return p;
}

// Half the loads fail, some shows fail, and the player often skips or closes early.
Profile flaky() {
    Profile p;
    p.name = "flaky";
    p.fill_rate = 0.5;
    p.latency_min = 0.05;
    p.latency_max = 4.0;
    p.init_latency_min = 0.05;
    p.init_latency_max = 3.0;
    p.failure_codes = {codes::internal_error, codes::network_error, codes::no_fill};
    p.show_failure_rate = 0.2;
    p.show_failure_codes = {codes::internal_error, codes::ad_reused};
    p.watch = 0.5;
    p.skip = 0.25;
    p.close_early = 0.25;
    return p;
}

// Everything fills, late: many answers come after the game's 20-second rewarded time-out.
Profile slow() {
    Profile p;
    p.name = "slow";
    p.latency_min = 8.0;
    p.latency_max = 40.0;
    p.init_latency_min = 3.0;
    p.init_latency_max = 10.0;
    return p;
}

Profile manual() {
    Profile p;
    p.name = "manual";
    // The decide functions do not look at this flag; the caller has to test it and leave the
    // request undecided.
    p.manual = true;
    return p;
}

} // namespace

std::optional<Profile> profile_named(std::string_view name) {
    if (name == "always") return always();
    if (name == "never") return never();
    if (name == "flaky") return flaky();
    if (name == "slow") return slow();
    if (name == "manual") return manual();
    return std::nullopt;
}

const std::vector<std::string>& profile_names() {
    static const std::vector<std::string> names{"always", "never", "flaky", "slow", "manual"};
    return names;
}

uint64_t Rng::next() {
    uint64_t z = (state_ += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}

double Rng::uniform() {
    // The top 53 bits fit a double exactly, so the largest result is 1 - 2^-53 and chance(1.0)
    // always holds.
    return static_cast<double>(next() >> 11) * 0x1.0p-53;
}

size_t Rng::pick(const std::vector<double>& weights) {
    double total = 0;
    for (double w : weights)
        total += w > 0 ? w : 0;
    if (total <= 0) return 0;
    // With weights {0.5, 0.25, 0.25} and x = 0.6, index 0 is passed, x drops to 0.1 and index 1 is
    // picked. Negative weights count as 0.
    double x = uniform() * total;
    for (size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i] > 0 ? weights[i] : 0;
        if (x < w) return i;
        x -= w;
    }
    // Reached only if rounding in the subtractions leaves x just past the last weight.
    return weights.size() - 1;
}

namespace {
int pick_code(const std::vector<int>& codes, Rng& rng, int fallback) {
    if (codes.empty()) return fallback;
    return codes[static_cast<size_t>(rng.next() % codes.size())];
}
} // namespace

Decision decide_load(const Profile& p, Rng& rng) {
    Decision d;
    // The delay is drawn before the outcome, and a failure may draw once more for its code;
    // reordering this changes every seeded run.
    d.delay = rng.between(p.latency_min, p.latency_max);
    d.answer = rng.chance(p.fill_rate)
                   ? Answer::filled()
                   : Answer::failed(pick_code(p.failure_codes, rng, codes::no_fill));
    return d;
}

Decision decide_init(const Profile& p, Rng& rng) {
    return {Answer::filled(), rng.between(p.init_latency_min, p.init_latency_max)};
}

Decision decide_show(const Profile& p, Rng& rng, bool rewarded) {
    if (rng.chance(p.show_failure_rate))
        return {Answer::show_failed(pick_code(p.show_failure_codes, rng, codes::internal_error)),
                0.0};
    if (!rewarded) return {Answer::finished(Choice::watch), p.interstitial_seconds};
    // The indices follow the order of the list: 0 is watch and falls to the default case.
    switch (rng.pick({p.watch, p.skip, p.close_early})) {
    case 1:
        return {Answer::finished(Choice::skip), p.skip_seconds};
    case 2:
        return {Answer::finished(Choice::close_early), p.close_early_seconds};
    default:
        return {Answer::finished(Choice::watch), p.rewarded_seconds};
    }
}

} // namespace sky::adnet
