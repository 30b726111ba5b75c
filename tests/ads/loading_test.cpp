// Start-up and the loading chains: the memory gates, the order and once-only continuation of
// each chain, the hand-off to the splash, the bottom-banner loop, and test ids.

#include "ads_fixture.h"
#include "platform/telemetry/client.h"

using namespace sky;
using namespace sky::test;
using adnet::Answer;
using adnet::Op;

namespace {

const Answer loading_fill = Answer::filled();
const Answer loading_no_fill = Answer::failed(3);
const char* app = adnet::primary::test_app_id;

// One device size and what start-up must do on it. The limits are exclusive: a device of exactly
// 1024 MB still preloads nothing.
struct Gate {
    int mb;
    size_t interstitials; ///< units left after the trim
    bool preloads;        ///< networks, units and analytics start up
};

// GoogleTest finds this by argument-dependent lookup and uses it to print the parameter in failure
// messages.
void PrintTo(const Gate& g, std::ostream* os) {
    *os << g.mb << " MB";
}

class MemoryGate : public AdsFixture, public ::testing::WithParamInterface<Gate> {};

class Loading : public AdsFixture {};

} // namespace

TEST_P(MemoryGate, DecidesWhatStartsAndTheChainsRunInOrderToTheSplash) {
    const Gate g = GetParam();
    // Must come before service(), which reads the memory size when it is created.
    set_memory(g.mb);
    ads::AdsManager& m = service();
    EXPECT_EQ(m.interstitialReferences.size(), g.interstitials);
    EXPECT_EQ(waiting(Op::initialize, app), g.preloads);
    EXPECT_EQ(waiting(Op::initialize, "game-1"), g.preloads);
    EXPECT_EQ(telemetry::current().pending_checks(), g.preloads ? 1u : 0u);
    if (!g.preloads) {
        // A second of frames gives a delayed request the chance to appear, so the empty list means
        // none was made.
        run_for(1);
        EXPECT_TRUE(primary().pending().empty());
        EXPECT_TRUE(entries("splash.").empty()) << "the splash waits for its own time-out";
        return;
    }
    start_networks();
    // Each chain has exactly one unit in flight, in list order, until that unit answers.
    for (int i = 0; i < 3; ++i) {
        // The rectangles get no answer inside this loop, so rect-0 stays in flight next to
        // banner-0, banner-1 and banner-2 in turn.
        EXPECT_EQ(count_waiting(Op::load_banner), 2) << "one banner and one rectangle";
        // The middle banner fails to show that a failed load moves the chain on just as a filled
        // one does.
        deliver(Op::load_banner, "banner-" + std::to_string(i),
                i == 1 ? loading_no_fill : loading_fill);
    }
    for (int i = 0; i < 2; ++i)
        deliver(Op::load_banner, "rect-" + std::to_string(i), loading_fill);
    // Both chains stop after their last unit instead of wrapping round to the first.
    EXPECT_EQ(count_waiting(Op::load_banner), 0);
    // The first unit fails. On a device that keeps one unit, the whole chain therefore ends in a
    // failure, and the splash must still be told.
    for (size_t i = 0; i < g.interstitials; ++i) {
        EXPECT_EQ(count_waiting(Op::load_interstitial), 1);
        EXPECT_TRUE(entries("splash.").empty());
        deliver(Op::load_interstitial, "interstitial-" + std::to_string(i),
                i == 0 ? loading_no_fill : loading_fill);
    }
    EXPECT_EQ(count_waiting(Op::load_interstitial), 0);
    EXPECT_EQ(entries("splash."), std::vector<std::string>{"splash.LoadScene"});
    // Holds for failed units too: a chain passes over a failure and does not retry it.
    for (auto chain : {ads::AdsManager::Chain::banner, ads::AdsManager::Chain::rectangle,
                       ads::AdsManager::Chain::interstitial})
        for (int n : m.chain_requests(chain))
            EXPECT_EQ(n, 1);
}

// The values sit in pairs on either side of each limit: 1024 and 1025 for preloading, 2048 and
// 2049 for a second interstitial unit, 3072 and 3073 for a third. The last argument names the
// cases, such as "1025MB".
INSTANTIATE_TEST_SUITE_P(
    Devices, MemoryGate,
    ::testing::Values(Gate{999, 0, false}, Gate{1000, 0, false}, Gate{1023, 0, false},
                      Gate{1024, 0, false}, Gate{1025, 1, true}, Gate{2048, 1, true},
                      Gate{2049, 2, true}, Gate{3072, 2, true}, Gate{3073, 3, true}),
    [](const ::testing::TestParamInfo<Gate>& i) { return std::to_string(i.param.mb) + "MB"; });

// The service must move to the persistent scene without cutting short the waking of the other
// roots, and its cover must move with it, since later requests look for it there.
TEST_F(Loading, TheServiceSurvivesSceneLoadsAndTheRootsAfterItWake) {
    ads::AdsManager& m = service();
    EXPECT_EQ(m.game_object().scene(), &engine.persistent_scene());
    EXPECT_NE(ads::menu_rewards().get(), nullptr) << "the next root was woken";
    load_json(R"({"scene": "MainMenu", "objects": [{"name": "Menu"}]})");
    EXPECT_EQ(ads::AdsManager::Instance.get(), &m);
    EXPECT_NE(engine.find_path("Persistent/AdsManager/Cover"), nullptr);
}

// Two answered initialisations start the loading sequence twice over the same cursors. The runs
// then share out the units instead of repeating them: the first takes banner-0, the second
// banner-1.
TEST_F(Loading, ASecondInitialisationRequestsNoUnitTwice) {
    ads::AdsManager& m = service();
    m.ShowInterstitialAd(); // before the first initialisation completes: a second one
    deliver(Op::initialize, "game-1", loading_fill);
    answer(Op::initialize, app, loading_fill);
    answer(Op::initialize, app, loading_fill);
    step();
    run_for(0.5);
    // Both runs of the loading sequence took the next unit from each cursor.
    EXPECT_TRUE(waiting(Op::load_banner, "banner-0"));
    EXPECT_TRUE(waiting(Op::load_banner, "banner-1"));
    // Each round answers whatever is in flight and runs a frame so the chains can go on. Six
    // rounds are more than the longest chain, three units, needs.
    for (int round = 0; round < 6; ++round) {
        for (auto& r : primary().pending())
            if (!r.answered && r.op != Op::initialize) primary().answer(r.id, loading_fill);
        step();
    }
    const auto stats = primary().stats();
    for (auto& [unit, n] : stats.banners_created)
        EXPECT_EQ(n, 1) << unit;
    for (auto& [unit, n] : stats.interstitials_created)
        EXPECT_EQ(n, 1) << unit;
    // Rectangles are created as banners, so three banners and two rectangles make five.
    EXPECT_EQ(stats.banners_created.size(), 5u);
    EXPECT_EQ(stats.interstitials_created.size(), 3u);
    // Two runs share the interstitial chain, but its end may reach the splash only once.
    EXPECT_EQ(entries("splash."), std::vector<std::string>{"splash.LoadScene"});
}

// The game clock stands still before the primary network answers, so the waits between the chains
// must count real time. Banners start at once, rectangles within 0.05 seconds and interstitials
// within another 0.1.
TEST_F(Loading, TheLoadingSequenceRunsInRealTimeThroughAPause) {
    service();
    deliver(Op::initialize, "game-1", loading_fill);
    engine.clock().time_scale = 0;
    deliver(Op::initialize, app, loading_fill);
    EXPECT_TRUE(waiting(Op::load_banner, "banner-0"));
    EXPECT_FALSE(waiting(Op::load_banner, "rect-0"));
    run_for(0.05);
    EXPECT_TRUE(waiting(Op::load_banner, "rect-0"));
    EXPECT_FALSE(waiting(Op::load_interstitial));
    run_for(0.1);
    EXPECT_TRUE(waiting(Op::load_interstitial, "interstitial-0"));
}

TEST_F(Loading, TheSplashIsCalledOnlyWhileItsLoadIsNotStarted) {
    set_memory(1025);
    service();
    auto* splash = engine.find_path("Controllers")->get_component<RecordingSplash>();
    // Stands for a splash that has already begun loading. The end of the chain must check this
    // flag, or the scene would be loaded a second time.
    splash->load_called = true; // its own 25-second timer came first
    start_networks();
    deliver(Op::load_interstitial, "interstitial-0", loading_fill);
    EXPECT_TRUE(entries("splash.").empty());
}

TEST_F(Loading, WithoutASplashTheEndOfTheChainDoesNothing) {
    set_memory(1025); // one interstitial unit: its answer ends the chain
    service();
    engine.destroy(*engine.find_path("Controllers"));
    // The frame lets the destruction take effect before the splash is looked up.
    step();
    ASSERT_EQ(ads::splash().get(), nullptr) << "the destroyed splash reads as absent";
    start_networks();
    // Starts only now, so that it holds nothing but the lines logged from the end of the chain on.
    LogCapture log;
    deliver(Op::load_interstitial, "interstitial-0", loading_fill);
    run_for(1);
    EXPECT_EQ(ads::AdsManager::Instance->_loadIndex, 1) << "the chain is through";
    EXPECT_FALSE(waiting(Op::load_interstitial)) << "and starts over nowhere";
    EXPECT_TRUE(entries("splash.").empty());
    EXPECT_FALSE(engine.scene_change_pending());
    EXPECT_EQ(engine.active_scene().name(), "Splash") << "no scene is loaded in its place";
    EXPECT_TRUE(log.lines.empty()) << ::testing::PrintToString(log.lines);
}

namespace {
// One turn of a banner, in game time. The field to stays 0 until the banner goes down, so the last
// entry can still be open.
struct Shown {
    int unit;
    double from, to;
};
} // namespace

TEST_F(Loading, TheBannerLoopShowsEachLoadedBannerForThirtySecondsWithShortGaps) {
    ads::AdsManager& m = running();
    deliver(Op::load_banner, "banner-0", loading_fill);
    deliver(Op::load_banner, "banner-1", loading_fill);
    deliver(Op::load_banner, "banner-2", loading_no_fill); // C: passed over
    // Watch which view is up, frame by frame, for long enough to see A, B and A again.
    std::vector<Shown> shown;
    int up = -1;
    // At 60 frames a second this is 100 seconds. One full cycle takes 30 + 0.3 + 30 + 0.6 = 60.9
    // seconds, which leaves time for A to come up again.
    for (int f = 0; f < 60 * 100; ++f) {
        step();
        int now = -1;
        for (int i = 0; i < 3; ++i)
            if (m.bannerReferences[i]->Banner->visible()) now = i;
        const double t = engine.clock().game_time;
        // A change of view closes the turn that was open and opens one for the new banner. In a
        // gap now is -1, so a turn is closed and none is opened.
        if (now != up) {
            if (up >= 0) shown.back().to = t;
            if (now >= 0) shown.push_back({now, t, 0});
            up = now;
        }
    }
    ASSERT_GE(shown.size(), 3u);
    // Visibility is sampled once a frame, so a measured time can be off by one frame; the small
    // extra absorbs rounding.
    const double frame = 1.0 / 60 + 1e-6;
    // The first turn may have started before banner-0 loaded: look from the first whole one.
    size_t a = shown[0].unit == 0 ? 0 : 1;
    ASSERT_EQ(shown[a].unit, 0);
    ASSERT_EQ(shown[a + 1].unit, 1);
    ASSERT_EQ(shown[a + 2].unit, 0);
    EXPECT_NEAR(shown[a].to - shown[a].from, 30.0, frame);
    EXPECT_NEAR(shown[a + 1].from - shown[a].to, 0.3, frame);
    EXPECT_NEAR(shown[a + 1].to - shown[a + 1].from, 30.0, frame);
    EXPECT_NEAR(shown[a + 2].from - shown[a + 1].to, 0.6, frame) << "C costs one 0.3-second step";
}

// A failed banner costs one 0.3-second step and no 30-second turn, so 3 seconds hold ten steps of
// 18 frames each.
TEST_F(Loading, WithEveryBannerFailingTheLoopStepsEveryThreeTenthsAndShowsNothing) {
    ads::AdsManager& m = running();
    for (int i = 0; i < 3; ++i)
        deliver(Op::load_banner, "banner-" + std::to_string(i), loading_no_fill);
    int steps = 0, last = m._bannerLoadedIndex;
    for (int f = 0; f < 180; ++f) { // 3 seconds
        step();
        // Adds 1 on each frame where the index differs from the frame before. With three units a
        // step always changes the index, even when it wraps.
        steps += m._bannerLoadedIndex != last;
        last = m._bannerLoadedIndex;
    }
    EXPECT_EQ(steps, 10);
    for (auto& u : m.bannerReferences)
        EXPECT_FALSE(u->Banner->visible());
}

TEST_F(Loading, APauseFreezesTheBannerLoopWithTheBannerUp) {
    ads::AdsManager& m = running();
    for (int i = 0; i < 3; ++i)
        deliver(Op::load_banner, "banner-" + std::to_string(i), loading_fill);
    auto up = [&] {
        for (size_t i = 0; i < m.bannerReferences.size(); ++i)
            if (m.bannerReferences[i]->Banner->visible()) return static_cast<int>(i);
        return -1;
    };
    // The loop may not have reached a loaded banner yet, so frames run until one is up and its
    // turn is timed from there.
    while (up() < 0)
        step();
    const int unit = up();
    run_for(10);
    engine.clock().time_scale = 0;
    run_for(120);
    EXPECT_EQ(up(), unit) << "the banner that is up stays up";
    engine.clock().time_scale = 1;
    run_for(19.9);
    EXPECT_EQ(up(), unit);
    run_for(0.2);
    EXPECT_FALSE(m.bannerReferences[static_cast<size_t>(unit)]->Banner->visible())
        << "after its 30 seconds of game time";
}

TEST_F(Loading, TestModeGivesEveryUnitThePublishedTestIds) {
    // Outside test mode this id would replace that of the first unit, so the checks below show
    // that test mode wins over the settings.
    ads::settings().banner_units = {"from-settings"};
    ads::AdsManager& m = service(Units{.test_mode = true});
    for (auto& u : m.bannerReferences)
        EXPECT_EQ(u->bannerID, adnet::primary::test_banner_id);
    for (auto& u : m.rectBannerReference)
        EXPECT_EQ(u->rectBannerID, adnet::primary::test_banner_id);
    for (auto& u : m.interstitialReferences)
        EXPECT_EQ(u->interstitialId, adnet::primary::test_interstitial_id);
    EXPECT_EQ(m.rewardedVideoAdID, adnet::primary::test_rewarded_id);
    deliver(Op::initialize, "game-1", loading_fill);
    // Read only after the secondary network's initialisation is answered.
    EXPECT_TRUE(secondary().test_mode());
}

// Settings override ids by index and may be shorter than the list: two ids for three banners leave
// the third with its own, banner-2.
TEST_F(Loading, InProductionTheSettingsGiveTheIdsByPosition) {
    ads::settings().banner_units = {"b-a", "b-b"};
    ads::settings().rewarded_unit = "r-a";
    ads::settings().secondary_game_id = "g-a";
    ads::AdsManager& m = service();
    EXPECT_EQ(m.bannerReferences[0]->bannerID, "b-a");
    EXPECT_EQ(m.bannerReferences[1]->bannerID, "b-b");
    EXPECT_EQ(m.bannerReferences[2]->bannerID, "banner-2");
    EXPECT_EQ(m.rewardedVideoAdID, "r-a");
    EXPECT_TRUE(waiting(Op::initialize, "g-a"));
}

// Loading the splash scene again brings a second service object. It has to remove itself before it
// starts anything, so each network still counts one initialisation and Instance still points to
// the first.
TEST_F(Loading, ASecondServiceGoesBeforeItsStartUpAndTheFirstSurvivesSceneLoads) {
    ads::AdsManager& first = service();
    load_json(service_scene().dump()); // the splash scene again
    step();
    EXPECT_EQ(ads::AdsManager::Instance.get(), &first);
    EXPECT_EQ(engine.find_components(type_of<ads::AdsManager>()).size(), 1u);
    EXPECT_EQ(primary().stats().inits, 1);
    EXPECT_EQ(secondary().stats().inits, 1);
}

TEST_F(Loading, AnAnalyticsStartUpThatThrowsIsLoggedAndTheAdsStillLoad) {
    telemetry::Settings s;
    s.check_throws = true;
    // Installed before service(), because the analytics check runs during the start-up of the
    // service.
    telemetry::install(std::make_unique<telemetry::Client>(s));
    LogCapture log;
    service();
    EXPECT_TRUE(log.contains("analytics start-up failed"));
    start_networks();
    EXPECT_TRUE(waiting(Op::load_banner, "banner-0"));
}

// Preloading needs more than 1024 MB, but LogEvent still works at exactly 1024. The first event
// finds analytics not started, starts it and is lost; the next one is recorded.
TEST_F(Loading, OnA1024MegabyteDeviceTheFirstEventStartsAnalyticsAndIsDropped) {
    set_memory(1024);
    ads::AdsManager& m = service();
    EXPECT_EQ(telemetry::current().pending_checks(), 0u) << "the start-up stops before analytics";
    m.LogEvent("Main_Menu");
    // Gives the check begun by the first event a frame to finish; the second event relies on that.
    step();
    m.LogEvent("Garage_Panel");
    EXPECT_EQ(telemetry::current().events(), std::vector<std::string>{"Garage_Panel"});
    EXPECT_EQ(m._dependencyStatus.load(), 0);
    EXPECT_TRUE(m._analyticsInitialized.load());
}
