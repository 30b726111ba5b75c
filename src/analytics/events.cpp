/*
 * Builds level event names along one path: the current index and the kind of use select a mode,
 * the mode selects a prefix, and the played index supplies the number. The four public builders
 * differ only in the use and the prefixes they pass in. The vocabulary runs those same builders
 * over the level indices, so its list follows the rules that logging does.
 */
#include "analytics/events.h"

#include "progress/catalogue.h"

#include <string>

namespace sky::analytics::events {
namespace {

using progress::Mode;
using progress::Use;

// Three prefixes serve four modes, because Korva shares the Sci-Fi one.
struct Prefixes {
    std::string_view classic, challenging, scifi;
};

std::optional<std::string> level_event(Use use, const Prefixes& p, int current, int played) {
    const std::optional<Mode> mode = progress::classify(use, current);
    if (!mode) return std::nullopt;
    std::string_view prefix;
    switch (*mode) {
    case Mode::Classic:
        prefix = p.classic;
        break;
    case Mode::Challenging:
        prefix = p.challenging;
        break;
    case Mode::SciFi:
    case Mode::Korva:
        prefix = p.scifi;
        break;
    }
    // The mode comes from `current` even when `played` differs, so the two must belong to the same
    // mode for the number to fit. Completing the Korva level gives "SiFiMode_LevelCompeleted20".
    return std::string(prefix) + std::to_string(progress::analytics_number(*mode, played));
}

} // namespace

std::optional<std::string> level_selected(int current, int played) {
    return level_event(
        Use::MenuSelection,
        {"Classicmode_Level_Selected_", "Challengmode_Level_Selected_", "SiFi_Level_Selected_"},
        current, played);
}

std::optional<std::string> level_started(int current, int played) {
    // The number follows directly, with no separator, as in "classicmode_LevelStarted5". Any edit
    // to a prefix, even to its spelling, creates a different event name.
    return level_event(
        Use::LevelStart,
        {"classicmode_LevelStarted", "Challeng_mode_LevelStarted", "SiFiMode_LevelStarted"},
        current, played);
}

std::optional<std::string> level_completed(int current, int played) {
    return level_event(
        Use::LevelCompletion,
        {"Classicmode_LevelCompleted", "Challengecmode_LevelCompleted", "SiFiMode_LevelCompeleted"},
        current, played);
}

std::optional<std::string> level_failed(int current, int played) {
    return level_event(Use::LevelFailure,
                       {"ClassicmodeLevel_Failed", "ChallengmodeLevel_Failed", "SiFiLevel_Failed"},
                       current, played);
}

std::vector<std::string> vocabulary() {
    std::vector<std::string> out{std::string(main_menu),
                                 std::string(garage_panel),
                                 std::string(mode_selection),
                                 std::string(classic_mode_selected),
                                 std::string(challenging_mode_selected),
                                 std::string(scifi_mode_selected)};
    using Build = std::optional<std::string> (*)(int, int);
    // Each name also has a one-argument overload in the header; the cast picks the two-argument
    // one.
    const Build builds[] = {static_cast<Build>(&level_selected), static_cast<Build>(&level_started),
                            static_cast<Build>(&level_completed),
                            static_cast<Build>(&level_failed)};
    // Builders that return nullopt add nothing, so the Korva level contributes its completion
    // event alone.
    for (int i = 0; i < progress::level_total; ++i)
        for (Build build : builds)
            if (auto name = build(i, i)) out.push_back(*name);
    return out;
}

} // namespace sky::analytics::events
