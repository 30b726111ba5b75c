// Failing, reviving and completing levels while the ad networks answer as the flaky and slow
// profiles do, over many seeds, pressing the panels' buttons as a player would (never under a
// full-screen ad or the cover). Every rewarded request keeps the cover up (or its own ad on
// screen) until it ends; it ends once; a paid revival drives on with no failure panel, an unpaid
// one brings the panel and its revive button back; a completion reward pays 300 coins once, and
// never into the next level.

#include "level/level_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

struct SoakRun {
    const char* profile;
    uint64_t seed;
};

void PrintTo(const SoakRun& r, std::ostream* os) {
    *os << r.profile << " " << r.seed;
}

class LevelAdsSoak : public LevelFixture, public ::testing::WithParamInterface<SoakRun> {
protected:
    bool fullscreen_ad() const {
        for (auto& c : primary().on_screen())
            if (c.kind == "interstitial" || c.kind == "rewarded") return true;
        return !secondary().on_screen().empty();
    }
    bool rewarded_ad() const {
        for (auto& c : primary().on_screen())
            if (c.kind == "rewarded") return true;
        return !secondary().on_screen().empty();
    }
    /// The player can press a panel's button: nothing covers the screen.
    bool free_to_press() const { return !fullscreen_ad() && !cover_on(); }
    static float balance() { return store().get_float(progress::keys::level_complete_points); }
    /// While a request of this level is on, the cover (or its ad) is up and the service holds
    /// the request for this level's controller.
    void expect_covered(int reward, const char* where) {
        const auto& r = ads::AdsManager::Instance->rewarded_request();
        ASSERT_TRUE(r) << where;
        ASSERT_EQ(r->rewardId, reward) << where;
        ASSERT_EQ(r->requester.get(), &game()) << where;
        ASSERT_TRUE(cover_on() || rewarded_ad()) << where << ": the cover came down";
    }
    void wait_until_free(adnet::Rng& rng) {
        for (int i = 0; i < 60 * 60 && !free_to_press(); ++i)
            step();
        ASSERT_TRUE(free_to_press());
        step(static_cast<int>(rng.next() % 90)); // the player takes a moment
        while (!free_to_press())
            step();
    }
};

} // namespace

TEST_P(LevelAdsSoak, RevivalsAndRewardsHoldTheCoverEndOnceAndPayOnlyTheirLevel) {
    const SoakRun run = GetParam();
    install_networks(run.profile, run.seed);
    service();
    run_for(10); // the networks start and the first units load, as on the splash
    adnet::Rng rng(run.seed);
    int revivals = 0, unpaid = 0, rewards = 0;

    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        GameManager& g = play(5);
        press_play();
        seconds(4);
        g.Failed();
        seconds(1);
        // Revive until a revival pays out (a few tries at most).
        bool revived = false;
        for (int attempt = 0; attempt < 8 && !revived; ++attempt) {
            ASSERT_TRUE(active("UI/LevelFailedPanel"));
            wait_until_free(rng);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(active("UI/LevelFailedPanel/ReviveBtn"));
            press("UI/LevelFailedPanel/ReviveBtn");
            for (int f = 0; f < 60 * 90; ++f) {
                step();
                const bool revived = car().active_self();
                const bool panel = active("UI/LevelFailedPanel");
                ASSERT_FALSE(revived && panel) << "a revived car under the failure panel";
                if (revived || panel) {
                    ASSERT_FALSE(ads::AdsManager::Instance->rewarded_request())
                        << "the level moved on while its request is on";
                    break;
                }
                expect_covered(3, "revival");
                if (HasFatalFailure()) return;
            }
            revived = car().active_self();
            if (revived) {
                ++revivals;
                EXPECT_TRUE(ads::AdsManager::Instance->last_rewarded_end()->paid());
            } else {
                ++unpaid;
                ASSERT_TRUE(active("UI/LevelFailedPanel")) << "the request never ended";
                EXPECT_TRUE(active("UI/LevelFailedPanel/ReviveBtn"));
                EXPECT_FALSE(ads::AdsManager::Instance->last_rewarded_end()->paid());
            }
        }
        // A revived car drives on: the panel stays away and the reward is not granted again.
        for (int f = 0; f < 60 * 3 && revived; ++f) {
            step();
            ASSERT_FALSE(active("UI/LevelFailedPanel")) << "the revival ended twice";
            if (f > 20) {
                ASSERT_FALSE(body().is_kinematic()) << "revived a second time";
            }
        }

        // Complete the level and take the reward from its panel.
        g.LevelComplete();
        seconds(6); // the victory display, then the panel
        ASSERT_TRUE(active("UI/LevelCompletePanel"));
        wait_until_free(rng);
        if (HasFatalFailure()) return;
        const float before = balance();
        press("UI/LevelCompletePanel/RewardBtn");
        const bool leave_early = rng.chance(0.5); // a script leaves mid-request
        bool paid = false;
        for (int f = 0; f < 60 * 90 && ads::AdsManager::Instance->rewarded_request(); ++f) {
            if (leave_early && f == 120) break;
            expect_covered(4, "completion reward");
            if (HasFatalFailure()) return;
            step();
        }
        if (leave_early && ads::AdsManager::Instance->rewarded_request()) {
            play(10); // the next level: the request's ad may still pay out
            press_play();
            for (int f = 0; f < 60 * 90 && ads::AdsManager::Instance->rewarded_request(); ++f)
                step();
            seconds(3);
            EXPECT_EQ(balance(), before) << "a reward paid into the next level";
            EXPECT_FALSE(active("UI/LevelCompletePanel"));
            EXPECT_FALSE(active("Cameras/RewardCamera"));
            continue;
        }
        paid = ads::AdsManager::Instance->last_rewarded_end()->paid();
        seconds(3); // the reward display and the panel's return
        EXPECT_EQ(balance(), before + (paid ? 300 : 0));
        EXPECT_TRUE(active("UI/LevelCompletePanel"));
        rewards += paid;
    }
    RecordProperty("revivals", revivals);
    RecordProperty("unpaid", unpaid);
    RecordProperty("rewards", rewards);
}

INSTANTIATE_TEST_SUITE_P(Profiles, LevelAdsSoak,
                         ::testing::Values(SoakRun{"flaky", 11}, SoakRun{"flaky", 12},
                                           SoakRun{"flaky", 13}, SoakRun{"flaky", 14},
                                           SoakRun{"flaky", 15}, SoakRun{"slow", 11},
                                           SoakRun{"slow", 12}, SoakRun{"slow", 13},
                                           SoakRun{"slow", 14}, SoakRun{"slow", 15}),
                         [](const ::testing::TestParamInfo<SoakRun>& i) {
                             return std::string(i.param.profile) + std::to_string(i.param.seed);
                         });
