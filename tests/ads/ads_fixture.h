#pragma once
// A scene fixture for the ad service: both networks on the "manual" profile (nothing is answered
// until the test answers it), a memory-only analytics client, a device of chosen memory, and
// recording stand-ins for the controllers the service calls back.

#include "ads/ads_manager.h"
#include "ads/receivers.h"
#include "ads/settings.h"
#include "platform/adnet/networks.h"
#include "platform/core/fixture.h"
#include "platform/device/device.h"
#include "platform/telemetry/client.h"

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace sky::test {

inline std::vector<std::string> operator+(std::vector<std::string> a,
                                          const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// What the stand-ins hear from the ad service goes into the journal: a reward's own entry
/// ("menu.UnlockCarOneTime") followed by "grant <who> <reward id>", and "end <who> <request>
/// <outcome>" for the end of each request they asked for. <who> is "<object>/menu" or
/// "<object>/level".
inline void heard_grant(const std::string& who, const char* reward, int id) {
    journal().push_back(reward);
    journal().push_back("grant " + who + " " + std::to_string(id));
}
inline void heard_end(const std::string& who, const ads::RewardedEnd& end) {
    journal().push_back("end " + who + " " + std::to_string(end.request) + " " +
                        std::string(ads::outcome_name(end.outcome)));
}

/// Stands in for the menu controller: records the rewards it is granted.
class RecordingMenu : public Component, public ads::MenuRewards {
    SKY_COMPONENT(RecordingMenu)
public:
    void awake() override { ads::menu_rewards().set(this); }
    void UnlockCarOneTime() override { heard_grant(who(), "menu.UnlockCarOneTime", 1); }
    void UnlockLevelAfterWatchingAd() override {
        heard_grant(who(), "menu.UnlockLevelAfterWatchingAd", 2);
    }
    void RewardedRequestEnded(const ads::RewardedEnd& end) override { heard_end(who(), end); }
    std::string who() const { return game_object().name() + "/menu"; }
};

/// Stands in for the level controller.
class RecordingLevel : public Component, public ads::LevelRewards {
    SKY_COMPONENT(RecordingLevel)
public:
    void awake() override { ads::level_rewards().set(this); }
    void LevelFailRevive() override { heard_grant(who(), "level.LevelFailRevive", 3); }
    void EarnedReward() override { heard_grant(who(), "level.EarnedReward", 4); }
    void RewardedRequestEnded(const ads::RewardedEnd& end) override { heard_end(who(), end); }
    std::string who() const { return game_object().name() + "/level"; }
};

/// Stands in for the splash: its once-only flag and menu load.
class RecordingSplash : public Component, public ads::SplashHandOff {
    SKY_COMPONENT(RecordingSplash)
public:
    bool load_called = false;
    void awake() override { ads::splash().set(this); }
    bool LoadCalled() const override { return load_called; }
    void LoadScene() override {
        load_called = true;
        journal().push_back("splash.LoadScene");
    }
};

/// How many units of each kind the service gets, and its other scene data.
struct Units {
    int banners = 3;
    int rects = 2;
    int interstitials = 3;
    bool test_mode = false;
};

/// Which kinds of unit fill their first load (the others fail it).
struct Fills {
    bool banners = true, rects = true, interstitials = true;
};

class AdsFixture : public SceneFixture {
protected:
    using Op = adnet::Op;
    using Answer = adnet::Answer;
    using Choice = adnet::Choice;

    AdsFixture() {
        adnet::register_adnet_types();
        telemetry::register_telemetry_types();
        ads::register_ads_types();
        type_of<RecordingMenu>();
        type_of<RecordingLevel>();
        type_of<RecordingSplash>();
        ads::settings() = {};
        ads::menu_rewards().clear();
        ads::level_rewards().clear();
        ads::splash().clear();
        set_memory(4096);
        install_networks("manual");
        telemetry::install(std::make_unique<telemetry::Client>(telemetry::Settings{}));
        GameObject& services = object("Services");
        engine.dont_destroy_on_load(services);
        services.add_component<adnet::AdNetworkRunner>();
        services.add_component<telemetry::AnalyticsClientRunner>();
    }

    /// Both ad networks on PROFILE; with a seed, the primary's answers follow SEED and the
    /// secondary's SEED + 1000.
    static void install_networks(const std::string& profile,
                                 std::optional<uint64_t> seed = std::nullopt) {
        adnet::primary::Network::Config pc;
        pc.profile = *adnet::profile_named(profile);
        adnet::secondary::Network::Config sc;
        sc.profile = *adnet::profile_named(profile);
        if (seed) {
            pc.seed = *seed;
            sc.seed = *seed + 1000;
        }
        adnet::install(std::make_unique<adnet::primary::Network>(pc),
                       std::make_unique<adnet::secondary::Network>(sc));
    }

    static void set_memory(int mb, bool offline = false) {
        device::Settings s;
        s.memory_mb = mb;
        s.offline = offline;
        device::install(
            std::make_unique<device::Device>(std::make_unique<device::RecordingLauncher>(), s));
    }

    static adnet::primary::Network& primary() { return adnet::primary_network(); }
    static adnet::secondary::Network& secondary() { return adnet::secondary_network(); }

    /// The scene with the ad service (and its cover), the stand-ins, and `extra` root objects.
    static nlohmann::json service_scene(const Units& u = {}) {
        nlohmann::json banners = nlohmann::json::array(), rects = nlohmann::json::array(),
                       inters = nlohmann::json::array();
        for (int i = 0; i < u.banners; ++i)
            banners.push_back({{"bannerID", "banner-" + std::to_string(i)}});
        for (int i = 0; i < u.rects; ++i)
            rects.push_back({{"rectBannerID", "rect-" + std::to_string(i)}});
        for (int i = 0; i < u.interstitials; ++i)
            inters.push_back({{"interstitialId", "interstitial-" + std::to_string(i)}});
        nlohmann::json fields = {
            {"bannerReferences", banners},       {"rectBannerReference", rects},
            {"interstitialReferences", inters},  {"secondaryGameId", "game-1"},
            {"rewardedVideoAdID", "rewarded-1"}, {"coverForInterstitial", "AdsManager/Cover"},
            {"isShowTestAds", u.test_mode}};
        return {{"scene", "Splash"},
                {"objects",
                 {{{"name", "AdsManager"},
                   {"children", {{{"name", "Cover"}, {"active", false}}}},
                   {"components", {{{"type", "AdsManager"}, {"fields", fields}}}}},
                  {{"name", "Controllers"},
                   {"components",
                    {{{"type", "RecordingMenu"}},
                     {{"type", "RecordingLevel"}},
                     {{"type", "RecordingSplash"}}}}}}}};
    }

    /// Loads the service's scene; the service starts up (its networks are asked to initialise).
    ads::AdsManager& service(const Units& u = {}) { return service(service_scene(u)); }
    ads::AdsManager& service(const nlohmann::json& scene) {
        load_json(scene.dump());
        ads::AdsManager* m = ads::AdsManager::Instance.get();
        EXPECT_NE(m, nullptr);
        return *m;
    }

    template <typename Net>
    static uint64_t waiting_in(const Net& net, Op op, const std::string& unit) {
        for (auto& r : net.pending())
            if (!r.answered && r.op == op && (unit.empty() || r.unit == unit)) return r.id;
        return 0;
    }
    /// Whether a request of `op` (for `unit`, if given) waits for an answer on either network.
    static bool waiting(Op op, const std::string& unit = "") {
        return waiting_in(primary(), op, unit) || waiting_in(secondary(), op, unit);
    }
    static int count_waiting(Op op, const std::string& unit = "") {
        int n = 0;
        for (auto& r : primary().pending())
            n += !r.answered && r.op == op && (unit.empty() || r.unit == unit);
        for (auto& r : secondary().pending())
            n += !r.answered && r.op == op && (unit.empty() || r.unit == unit);
        return n;
    }
    /// Answers the first waiting request of `op` (and `unit`); it arrives in the next frame.
    void answer(Op op, const std::string& unit, const Answer& a) {
        if (uint64_t id = waiting_in(primary(), op, unit)) {
            ASSERT_TRUE(primary().answer(id, a));
        } else if (uint64_t id2 = waiting_in(secondary(), op, unit)) {
            ASSERT_TRUE(secondary().answer(id2, a));
        } else {
            FAIL() << "nothing waits for an answer to " << adnet::op_name(op) << " " << unit;
        }
    }
    /// Answers and runs the frame in which the answer arrives and is handled.
    void deliver(Op op, const std::string& unit, const Answer& a) {
        answer(op, unit, a);
        step();
    }

    /// Completes both networks' initialisation and lets the loading sequence request its first
    /// units (banner at once, rectangle 0.05 s and interstitial 0.1 s later).
    void start_networks() {
        deliver(Op::initialize, "game-1", Answer::filled());
        deliver(Op::initialize, adnet::primary::test_app_id, Answer::filled());
        run_for(0.2);
    }

    /// The service with both networks initialised and the first unit of each chain requested.
    ads::AdsManager& running(const Units& u = {}) {
        ads::AdsManager& m = service(u);
        start_networks();
        return m;
    }
    /// The service on a running network with every unit answered once, in list order.
    ads::AdsManager& ready(const Units& u = {}, const Fills& fills = {}) {
        ads::AdsManager& m = running(u);
        auto first = [&](Op op, const std::string& prefix, int n, bool fill) {
            for (int i = 0; i < n; ++i)
                deliver(op, prefix + std::to_string(i),
                        fill ? Answer::filled() : Answer::failed(3));
        };
        first(Op::load_banner, "banner-", u.banners, fills.banners);
        first(Op::load_banner, "rect-", u.rects, fills.rects);
        first(Op::load_interstitial, "interstitial-", u.interstitials, fills.interstitials);
        return m;
    }

    bool cover_on() const {
        GameObject* cover = engine.find_path("Persistent/AdsManager/Cover");
        return cover && cover->active_self();
    }
    static std::vector<std::string> rewards() { return entries("menu.") + entries("level."); }
};

} // namespace sky::test
