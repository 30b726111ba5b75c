// A long run on the "flaky" profile: random requests from the game against random answers from
// both networks. Whenever nothing is pending on either network the cover is down, no reward is
// ever granted without a completed show, and the chains request each unit once.

#include "ads_fixture.h"

#include <map>
#include <optional>
#include <sstream>

using namespace sky;
using namespace sky::test;

namespace {

class Soak : public AdsFixture {};

int answers() {
    const auto p = adnet::primary_network().stats();
    const auto s = adnet::secondary_network().stats();
    return p.inits + p.fills + p.load_failures + p.closes + p.show_failures + s.inits + s.fills +
           s.load_failures + s.completed + s.skipped + s.closed_early + s.show_failures;
}
int completed_shows() {
    return adnet::primary_network().stats().rewards + adnet::secondary_network().stats().completed;
}
bool networks_idle() {
    return adnet::primary_network().idle() && adnet::secondary_network().idle();
}

} // namespace

TEST_F(Soak, TenThousandFlakyAnswers) {
    adnet::primary_network().set_profile(*adnet::profile_named("flaky"));
    adnet::secondary_network().set_profile(*adnet::profile_named("flaky"));
    ads::AdsManager& m = service();
    adnet::Rng rng(20240611);

    int frames = 0, requests = 0, idle_checks = 0;
    size_t seen = 0; // the journal read so far: rewards are counted as they come
    int granted = 0;
    auto check = [&] {
        for (; seen < journal().size(); ++seen)
            granted +=
                journal()[seen].starts_with("menu.") || journal()[seen].starts_with("level.");
        ASSERT_LE(granted, completed_shows())
            << "a reward without a completed show, frame " << frames;
        if (networks_idle()) {
            ++idle_checks;
            ASSERT_FALSE(cover_on())
                << "the cover stayed up with nothing pending, frame " << frames;
        }
    };
    while (answers() < 10'000) {
        ASSERT_LT(frames, 2'000'000) << "the networks stopped answering";
        if (rng.chance(0.08)) {
            ++requests;
            switch (rng.next() % 6) {
            case 0:
            case 1:
                m.rewardId = 1 + static_cast<int>(rng.next() % 4);
                m.ShowRewardedVideoAd();
                break;
            case 2:
                m.ShowInterstitialAd();
                break;
            case 3:
                m.ShowRectBannerAd();
                break;
            case 4:
                m.HideRectBannerAd();
                break;
            case 5:
                engine.clock().time_scale = rng.chance(0.2) ? 0.0 : 1.0;
                break;
            }
        }
        step();
        ++frames;
        check();
        if (HasFatalFailure()) return;
    }
    // The last answers: let everything still under way arrive.
    engine.clock().time_scale = 1;
    while (!networks_idle()) {
        step();
        ++frames;
        check();
        if (HasFatalFailure()) return;
    }
    step();
    EXPECT_FALSE(cover_on());
    EXPECT_EQ(static_cast<int>(rewards().size()), completed_shows())
        << "every completed show granted its reward";
    EXPECT_GT(completed_shows(), 0);
    EXPECT_GT(idle_checks, 0);
    for (auto chain : {ads::AdsManager::Chain::banner, ads::AdsManager::Chain::rectangle,
                       ads::AdsManager::Chain::interstitial})
        for (int n : m.chain_requests(chain))
            EXPECT_EQ(n, 1);
    for (auto& [unit, n] : adnet::primary_network().stats().banners_created)
        EXPECT_EQ(n, 1) << unit;
    RecordProperty("frames", frames);
    RecordProperty("requests", requests);
    std::printf(
        "soak: %d answers, %d game requests, %d frames, %d rewards for %d completed shows\n",
        answers(), requests, frames, static_cast<int>(rewards().size()), completed_shows());
}

namespace {

struct SoakRun {
    const char* profile;
    uint64_t seed;
};

void PrintTo(const SoakRun& r, std::ostream* os) {
    *os << r.profile << " " << r.seed;
}

class RewardedSoak : public AdsFixture, public ::testing::WithParamInterface<SoakRun> {
protected:
    /// A rewarded request as the test saw it asked for, and what its requester heard.
    struct Asked {
        std::string who;
        int reward = 0;
        int ends = 0, grants = 0;
        bool paid = false;
    };

    /// Reads the journal from where it left off: every grant must be its requester's, for its
    /// reward, and end that request paid at once; every end must be of a request asked for.
    void hear() {
        auto& j = journal();
        for (; seen < j.size(); ++seen) {
            std::istringstream line(j[seen]);
            std::string kind, who;
            line >> kind >> who;
            if (kind == "grant") {
                ASSERT_FALSE(grant) << "two grants in a row";
                int reward = 0;
                line >> reward;
                grant = std::pair{who, reward};
            } else if (kind == "end") {
                uint64_t id = 0;
                std::string outcome;
                line >> id;
                std::getline(line >> std::ws, outcome);
                ASSERT_TRUE(asked.count(id))
                    << "the end of a request nobody asked for: " << j[seen];
                Asked& a = asked[id];
                ASSERT_EQ(who, a.who) << "request " << id << " ended to another requester";
                ++a.ends;
                a.paid = outcome == "paid";
                if (a.paid) {
                    ASSERT_TRUE(grant) << "request " << id << " paid without its reward";
                    ASSERT_EQ(grant->first, a.who) << "the reward went to another requester";
                    ASSERT_EQ(grant->second, a.reward);
                    ++a.grants;
                }
                grant.reset();
                if (live == id) live.reset();
            } else {
                ASSERT_FALSE(grant) << "a grant not followed by its request's end: " << j[seen];
            }
        }
    }
    bool rewarded_on_screen() const {
        for (auto& c : primary().on_screen())
            if (c.kind == "rewarded") return true;
        return !secondary().on_screen().empty();
    }

    std::map<uint64_t, Asked> asked;
    std::optional<uint64_t> live; ///< asked for, and its end not heard yet
    std::optional<std::pair<std::string, int>> grant;
    size_t seen = 0;
};

} // namespace

// Requests from a player and from scripts, interstitials and rectangle banners around them,
// pauses, and scene changes that bring new controllers while old ones still wait, against the
// networks' own answers: for every rewarded request the cover is up from the ask to its end (or
// its own ad is on screen), it ends exactly once, and at most one reward is granted, to the
// component that asked.
TEST_P(RewardedSoak, EveryRequestHoldsTheCoverEndsOnceAndPaysOnlyItsRequester) {
    const SoakRun run = GetParam();
    install_networks(run.profile, run.seed);
    ads::AdsManager& m = service();
    adnet::Rng rng(run.seed);
    GameObject* scene = engine.find_path("Controllers");
    int scenes = 0;

    auto ask = [&] {
        const int reward = 1 + static_cast<int>(rng.next() % 4);
        m.rewardId = reward;
        const bool menu = reward <= 2;
        if (rng.chance(0.5)) {
            m.ShowRewardedVideoAd(); // the registered controller of that id asks
        } else if (menu) {
            m.request_rewarded(*scene->get_component<RecordingMenu>());
        } else {
            m.request_rewarded(*scene->get_component<RecordingLevel>());
        }
        ASSERT_TRUE(m.rewarded_request());
        const uint64_t id = m.rewarded_request()->id;
        const std::string who = scene->name() + (menu ? "/menu" : "/level");
        if (live && *live != id) {
            hear(); // the request it replaced has ended
            ASSERT_FALSE(live) << "a request replaced without an end";
        }
        if (!asked.count(id)) asked[id] = Asked{who, reward};
        EXPECT_EQ(asked[id].who, who) << "a second ask joined another requester's request";
        live = id;
    };

    const int frames = 12'000; // 200 s of game
    for (int f = 0; f < frames; ++f) {
        if (rng.chance(live ? 0.002 : 0.02)) ask(); // mostly once the cover is down, as a player
        if (rng.chance(0.004)) m.ShowInterstitialAd();
        if (rng.chance(0.003)) rng.chance(0.5) ? m.ShowRectBannerAd() : m.HideRectBannerAd();
        if (rng.chance(0.001)) engine.clock().time_scale = engine.clock().time_scale == 0 ? 1 : 0;
        if (rng.chance(0.0015)) { // another scene: new controllers, the old ones still there
            scene = &object("Scene" + std::to_string(++scenes));
            scene->add_component<RecordingMenu>();
            scene->add_component<RecordingLevel>();
        }
        if (HasFatalFailure()) return;
        step();
        hear();
        if (HasFatalFailure()) return;
        if (live) {
            ASSERT_TRUE(cover_on() || rewarded_on_screen())
                << "request " << *live << " lost its cover, frame " << f;
        }
    }
    engine.clock().time_scale = 1;
    for (int f = 0; f < 60 * 120 && !(adnet::primary_network().idle() &&
                                      adnet::secondary_network().idle() && !live);
         ++f) {
        step();
        hear();
        if (HasFatalFailure()) return;
    }
    run_for(21); // a time-out still armed fires
    hear();
    EXPECT_FALSE(live) << "a request never ended";
    int granted = 0;
    for (auto& [id, a] : asked) {
        EXPECT_EQ(a.ends, 1) << "request " << id;
        EXPECT_LE(a.grants, 1) << "request " << id;
        granted += a.grants;
    }
    EXPECT_EQ(granted, completed_shows()) << "every ad watched to the end paid one request";
    EXPECT_GT(asked.size(), 20u);
}

INSTANTIATE_TEST_SUITE_P(Profiles, RewardedSoak,
                         ::testing::Values(SoakRun{"flaky", 1}, SoakRun{"flaky", 2},
                                           SoakRun{"flaky", 3}, SoakRun{"flaky", 4},
                                           SoakRun{"flaky", 5}, SoakRun{"flaky", 6},
                                           SoakRun{"slow", 1}, SoakRun{"slow", 2},
                                           SoakRun{"slow", 3}, SoakRun{"slow", 4},
                                           SoakRun{"slow", 5}, SoakRun{"slow", 6}),
                         [](const ::testing::TestParamInfo<SoakRun>& i) {
                             return std::string(i.param.profile) + std::to_string(i.param.seed);
                         });
