// Interstitials and the rectangle banner as callers use them: the walk through the interstitial
// units, the rectangle rotation, and the memory gates of both.

#include "ads_fixture.h"

using namespace sky;
using namespace sky::test;
using adnet::Answer;
using adnet::Op;

namespace {

const Answer rect_fill = Answer::filled();

class ShowAndHide : public AdsFixture {
protected:
    // Gives one entry per unit in list order. A unit whose view was never created counts as
    // hidden, so the null check comes before visible().
    static std::vector<bool> rects_visible(const ads::AdsManager& m) {
        std::vector<bool> v;
        for (auto& u : m.rectBannerReference)
            v.push_back(u->RectBanner && u->RectBanner->visible());
        return v;
    }
};

} // namespace

// A show leaves the index on the unit it shows; the hide moves it on, wrapping after the last.
// With two units the index goes 0, 1, 0, 1 over the three hides, so the final show lands on unit 1
// again.
TEST_F(ShowAndHide, TheRectangleRotatesOneUnitForEachHideThatFindsAView) {
    ads::AdsManager& m = ready();
    m.ShowRectBannerAd();
    m.ShowRectBannerAd(); // ignored until a hide
    EXPECT_EQ(rects_visible(m), (std::vector<bool>{true, false}));
    m.HideRectBannerAd();
    EXPECT_EQ(rects_visible(m), (std::vector<bool>{false, false}));
    m.ShowRectBannerAd();
    EXPECT_EQ(rects_visible(m), (std::vector<bool>{false, true}))
        << "the next show uses the next unit";
    m.HideRectBannerAd();
    // The index is back at 0 here and unit 0 is already hidden, yet its view exists, and that is
    // enough for the hide to advance to 1.
    m.HideRectBannerAd(); // a hide without a show still moves on
    m.ShowRectBannerAd();
    EXPECT_EQ(rects_visible(m), (std::vector<bool>{false, true}));
    EXPECT_EQ(m._rectBannerLoadedIndex, 1);
}

// The step after a hide wraps from 0 back to 0, so the rotation must not run past the end of a
// one-unit list.
TEST_F(ShowAndHide, WithOneRectangleUnitEveryShowUsesIt) {
    ads::AdsManager& m = ready(Units{.rects = 1});
    for (int i = 0; i < 3; ++i) {
        m.ShowRectBannerAd();
        EXPECT_EQ(rects_visible(m), std::vector<bool>{true});
        m.HideRectBannerAd();
    }
}

// No initialisation is answered here, so no unit has a view. The hide finds nothing and must leave
// the index at 0, or the first real show would skip a unit.
TEST_F(ShowAndHide, ARectangleUnitNeverRequestedCanNeitherShowNorHideAndTheRotationStays) {
    ads::AdsManager& m = service();
    m.ShowRectBannerAd();
    m.HideRectBannerAd();
    EXPECT_FALSE(m._isBannerShowing);
    EXPECT_EQ(m._rectBannerLoadedIndex, 0);
}

// Rectangles need at least 1000 MB and interstitials at least 1024 MB. At 1023 only the rectangle
// shows; at 1024 both do.
TEST_F(ShowAndHide, TheOperationsGateOnTheMemorySizeReadAtCreation) {
    struct Row {
        float mb;
        bool interstitial, rectangle;
    };
    for (const Row r : {Row{999, false, false}, Row{1000, false, true}, Row{1023, false, true},
                        Row{1024, true, true}}) {
        SCOPED_TRACE(r.mb);
        ads::AdsManager& m = ready();
        // Set only after ready() has loaded the units, so a refused show can come only from the
        // gate of the operation itself.
        m._memorySize = r.mb;
        m.ShowInterstitialAd();
        m.ShowRectBannerAd();
        EXPECT_EQ(waiting(Op::show_interstitial), r.interstitial);
        EXPECT_EQ(m._isBannerShowing, r.rectangle);
        EXPECT_EQ(rects_visible(m)[0], r.rectangle);
        // The next row needs a service of its own, and a new one gives way to one that is still
        // alive. The old one is therefore destroyed, with a frame run, before ready() is called
        // again.
        engine.destroy(m.game_object());
        step();
    }
}

TEST_F(ShowAndHide, ShowInterstitialShowsTheFirstLoadedUnitAndACloseReloadsItsOwnUnit) {
    ads::AdsManager& m = ready();
    m.ShowInterstitialAd();
    ASSERT_TRUE(waiting(Op::show_interstitial, "interstitial-0"));
    EXPECT_FALSE(cover_on()) << "interstitials put up no cover";
    // Raised by hand because interstitials raise no cover; otherwise the check after the close
    // would pass without the close doing anything.
    engine.find_path("Persistent/AdsManager/Cover")->set_active(true);
    deliver(Op::show_interstitial, "interstitial-0", Answer::finished(adnet::Choice::watch));
    EXPECT_FALSE(cover_on());
    EXPECT_FALSE(m.interstitialReferences[0]->isInterstitialLoaded);
    EXPECT_TRUE(waiting(Op::load_interstitial, "interstitial-0"))
        << "a closed unit is requested again";
    // The cursor reached 3 when the chain passed its three units. The reload requests its unit
    // directly, so the chain does not run again.
    EXPECT_EQ(m._loadIndex, 3) << "and the chain's cursor stays";

    m.ShowInterstitialAd(); // before the reload answers: the next loaded unit
    EXPECT_TRUE(waiting(Op::show_interstitial, "interstitial-1"));
}

// Unlike a close, a failed show keeps the loaded flag, so the next walk stops at unit 0 again and
// no reload is needed first.
TEST_F(ShowAndHide, AFailedShowRemovesTheCoverAndTheUnitIsTriedAgain) {
    ads::AdsManager& m = ready();
    m.ShowInterstitialAd();
    engine.find_path("Persistent/AdsManager/Cover")->set_active(true);
    deliver(Op::show_interstitial, "interstitial-0", Answer::show_failed(0));
    EXPECT_FALSE(cover_on());
    EXPECT_TRUE(m.interstitialReferences[0]->isInterstitialLoaded);
    m.ShowInterstitialAd();
    EXPECT_TRUE(waiting(Op::show_interstitial, "interstitial-0"));
}

TEST_F(ShowAndHide, WithNothingLoadedEveryUnitIsRequestedAgainAndNothingShows) {
    ads::AdsManager& m = ready({}, {.interstitials = false});
    // A copy, so it keeps the counts from before the show. The at() calls below also require that
    // the chain had already requested each unit once.
    const auto before = primary().stats().interstitials_created;
    m.ShowInterstitialAd();
    EXPECT_FALSE(waiting(Op::show_interstitial));
    for (int i = 0; i < 3; ++i) {
        const std::string unit = "interstitial-" + std::to_string(i);
        EXPECT_TRUE(waiting(Op::load_interstitial, unit));
        EXPECT_EQ(primary().stats().interstitials_created.at(unit), before.at(unit) + 1);
    }
}

TEST_F(ShowAndHide, BeforeThePrimaryNetworkIsReadyShowInterstitialAsksItToInitialiseAgain) {
    ads::AdsManager& m = service();
    // Only the secondary network gets its answer. The primary's first request stays open, so the
    // one ShowInterstitialAd adds makes two.
    deliver(Op::initialize, "game-1", rect_fill);
    m.ShowInterstitialAd();
    EXPECT_EQ(count_waiting(Op::initialize, adnet::primary::test_app_id), 2);
    EXPECT_FALSE(waiting(Op::load_interstitial));
    EXPECT_FALSE(m._primaryInitialized);
}
