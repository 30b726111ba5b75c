#pragma once
// The ad service's settings: network ids and test mode, read from the "ads" section of the
// settings file. Each one that is given replaces the scene's value when the service is created;
// none is built into the game. Unit ids are given by position in the scene's unit lists.

#include "platform/core/result.h"

#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sky::ads {

struct Settings {
    std::optional<bool> test_mode;
    std::optional<std::string> primary_app_id; ///< for the primary network's start-up
    std::optional<std::string> secondary_game_id;
    std::optional<std::string> rewarded_unit;
    std::optional<std::vector<std::string>> banner_units, rect_units, interstitial_units;
};

/// Reads the "ads" section. Unknown keys are errors, so a misspelt id is not silently ignored.
[[nodiscard]] Result<Settings> parse_settings(const nlohmann::json& section);

/// The settings of this run (none given by default). Main thread only.
Settings& settings();

} // namespace sky::ads
