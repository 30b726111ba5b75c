/*
 * Turns the JSON section into optional overrides key by key, stopping at the first key that is
 * unknown or holds the wrong type. Values gather in a local object that is returned only once each
 * key has passed, so a failure yields an error and no partial settings. Parsing leaves the shared
 * instance alone; storing the result there is the caller's step.
 */
#include "ads/settings.h"

#include <nlohmann/json.hpp>

namespace sky::ads {

namespace {
Status read_text(const nlohmann::json& v, const std::string& key, std::optional<std::string>& out) {
    if (!v.is_string()) return Error{"settings: ads." + key + " must be a text"};
    out = v.get<std::string>();
    return {};
}
Status read_list(const nlohmann::json& v, const std::string& key,
                 std::optional<std::vector<std::string>>& out) {
    if (!v.is_array()) return Error{"settings: ads." + key + " must be a list of texts"};
    // Filled locally so that `out` keeps its old value if a later element is not a string. An
    // empty array still gives a present, empty list, which differs from an absent key.
    std::vector<std::string> ids;
    for (const auto& e : v) {
        if (!e.is_string()) return Error{"settings: ads." + key + " must be a list of texts"};
        ids.push_back(e.get<std::string>());
    }
    out = std::move(ids);
    return {};
}
} // namespace

Result<Settings> parse_settings(const nlohmann::json& section) {
    Settings s;
    if (!section.is_object()) return Error{"settings: \"ads\" must be an object"};
    for (auto& [key, v] : section.items()) {
        Status st;
        if (key == "testMode") {
            if (!v.is_boolean()) return Error{"settings: ads.testMode must be true or false"};
            s.test_mode = v.get<bool>();
        } else if (key == "primaryAppId") {
            st = read_text(v, key, s.primary_app_id);
        } else if (key == "secondaryGameId") {
            st = read_text(v, key, s.secondary_game_id);
        } else if (key == "rewardedVideoAdID") {
            st = read_text(v, key, s.rewarded_unit);
        } else if (key == "bannerIDs") {
            st = read_list(v, key, s.banner_units);
        } else if (key == "rectBannerIDs") {
            st = read_list(v, key, s.rect_units);
        } else if (key == "interstitialIds") {
            st = read_list(v, key, s.interstitial_units);
        } else {
            return Error{"settings: unknown key ads." + key};
        }
        // The testMode branch leaves `st` as constructed, which counts as success.
        if (!st.ok()) return st.error();
    }
    return s;
}

Settings& settings() {
    static Settings s;
    return s;
}

} // namespace sky::ads
