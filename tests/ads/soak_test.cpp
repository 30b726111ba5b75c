// A long run on the "flaky" profile: random requests from the game against random answers from
// both networks. Whenever nothing is pending on either network the cover is down, no reward is
// ever granted without a completed show, and the chains request each unit once.

#include "ads_fixture.h"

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
