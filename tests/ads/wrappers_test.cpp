// The unit wrappers: one network object per unit, the once-only chain continuation, and the
// hand-over of every answer to the main thread.

#include "ads_fixture.h"

using namespace sky;
using namespace sky::test;
using adnet::Answer;
using adnet::Op;

namespace {
class Wrappers : public AdsFixture {};
const Answer wrapper_fill = Answer::filled();
const Answer wrapper_no_fill = Answer::failed(3);
} // namespace

TEST_F(Wrappers, RequestingABannerTwiceLeavesOneHiddenView) {
    ads::AdsManager& m = running();
    auto& unit = *m.bannerReferences[0];
    // Keeps a handle on the old view, since RequestBanner puts a new one in unit.Banner and the
    // old one must still be asked whether it was destroyed.
    auto first = unit.Banner;
    unit.RequestBanner();
    EXPECT_TRUE(first->destroyed());
    EXPECT_NE(unit.Banner, first);
    EXPECT_FALSE(unit.Banner->visible());
    // Two loads were asked for banner-0, one before the test's own request and one by it, yet one
    // is left waiting.
    EXPECT_EQ(count_waiting(Op::load_banner, "banner-0"), 1)
        << "the old view's answer is cancelled";
    deliver(Op::load_banner, "banner-0", wrapper_fill);
    EXPECT_TRUE(unit.isBannerLoaded);
    EXPECT_TRUE(primary().on_screen().empty()) << "loaded, but hidden until the loop's turn";
}

TEST_F(Wrappers, AUnitContinuesItsChainOnlyOnItsFirstAnswer) {
    ads::AdsManager& m = running();
    deliver(Op::load_interstitial, "interstitial-0", wrapper_no_fill);
    // The failure moved the chain on to the second unit.
    EXPECT_EQ(m._loadIndex, 2);
    auto& unit = *m.interstitialReferences[0];
    // Already true after the failure, so the fill below must leave the index at 2.
    EXPECT_TRUE(unit.load_next_once());
    unit.RequestInterstitialAd(); // a later request that succeeds
    deliver(Op::load_interstitial, "interstitial-0", wrapper_fill);
    EXPECT_TRUE(unit.isInterstitialLoaded);
    EXPECT_EQ(m._loadIndex, 2);
    // Unit 0's repeat request went straight to the unit, so the chain's count for it stays 1.
    EXPECT_EQ(m.chain_requests(ads::AdsManager::Chain::interstitial), (std::vector<int>{1, 1}));
}

TEST_F(Wrappers, OnASmallDeviceTheRectangleUnitCreatesNoView) {
    set_memory(1024);
    ads::AdsManager& m = service();
    // Asked of the unit directly, so the unit itself has to hold back.
    m.rectBannerReference[0]->RequestRectBanner();
    EXPECT_EQ(m.rectBannerReference[0]->RectBanner, nullptr);
    EXPECT_TRUE(primary().stats().banners_created.empty());
}

TEST_F(Wrappers, AnswersAreRaisedOnTheWorkerAndHandledOnTheMainThreadInTheNextUpdate) {
    ads::AdsManager& m = running();
    auto& unit = *m.bannerReferences[0];
    const auto main_id = std::this_thread::get_id();
    // Starts true so the test also fails if the handler never runs; atomic because the worker
    // writes it and the main thread reads it.
    std::atomic<bool> raised_on_main{true};
    unit.Banner->loaded += [&] { raised_on_main = std::this_thread::get_id() == main_id; };
    answer(Op::load_banner, "banner-0", wrapper_fill);
    // answer() alone changes nothing in the wrapper; the step() below does the hand-over.
    EXPECT_FALSE(unit.isBannerLoaded);
    step();
    EXPECT_FALSE(raised_on_main.load());
    EXPECT_TRUE(unit.isBannerLoaded) << "handled in the update of the frame the answer arrived in";
    EXPECT_TRUE(waiting(Op::load_banner, "banner-1"));
}

TEST_F(Wrappers, AnAnswerForAServiceThatIsGoneLapses) {
    ads::AdsManager& m = running();
    // Both answers are given before the service is destroyed, so they are still under way when it
    // goes.
    answer(Op::load_banner, "banner-0", wrapper_fill);
    answer(Op::load_interstitial, "interstitial-0", wrapper_fill);
    // m must not be used from here on.
    engine.destroy(m.game_object());
    step(); // the answers arrive for wrappers that are gone
    step();
    EXPECT_EQ(ads::AdsManager::Instance.get(), nullptr);
    EXPECT_TRUE(primary().on_screen().empty());
}
