// The rewarded flow over both networks: the request's states and every way out of them, the
// 20-second time-out, the cover, and the dispatch of a watched ad by its reward id.

#include "ads_fixture.h"
#include "platform/adnet/codes.h"

using namespace sky;
using namespace sky::test;
using adnet::Answer;
using adnet::Op;

namespace {

constexpr const char* placement = "Android_Rewarded";

class Rewarded : public AdsFixture {
protected:
    void SetUp() override {
        m = &service();
        deliver(Op::initialize, "game-1", Answer::filled()); // the secondary network is ready
    }
    bool timeout_armed() const { return m->is_invoking("CheckIfCanShowVideo"); }
    void request(int reward) {
        m->rewardId = reward;
        m->ShowRewardedVideoAd();
    }
    /// Leaves a loaded secondary ad behind while no request is pending.
    void preload_secondary() {
        secondary().load(placement, nullptr);
        deliver(Op::load_placement, placement, Answer::filled());
        m->_secondaryRewardedLoaded = true;
    }
    /// Leaves a loaded primary ad behind while no request is pending.
    void preload_primary() {
        m->RequestRewardedVideoAd();
        deliver(Op::load_rewarded, "rewarded-1", Answer::filled());
        ASSERT_TRUE(m->_primaryRewardedLoaded);
        ASSERT_FALSE(m->_canShowRewarded);
    }
    ads::AdsManager* m = nullptr;
};

struct Step {
    Op op;
    Answer answer;
    const char* unit = "";
};

struct Flow {
    const char* name;
    std::vector<Step> steps;
    std::vector<std::string> granted;
    bool can_show_after; ///< only CheckIfCanShowVideo clears it
    ads::RewardedOutcome ended;
};

void PrintTo(const Flow& f, std::ostream* os) {
    *os << f.name;
}

const Answer watch = Answer::finished(adnet::Choice::watch);
const Answer skip = Answer::finished(adnet::Choice::skip);
const Answer close_early = Answer::finished(adnet::Choice::close_early);
const Answer fill = Answer::filled();
const Answer no_fill = Answer::failed(3);
const Answer show_error = Answer::show_failed(0);

} // namespace

using Outcome = ads::RewardedOutcome;

const Flow flows[] = {
    {"SecondaryLoadsWatched",
     {{Op::load_placement, fill}, {Op::show_placement, watch}},
     {"level.EarnedReward"},
     true,
     Outcome::paid},
    {"SecondaryLoadsSkipped",
     {{Op::load_placement, fill}, {Op::show_placement, skip}},
     {},
     true,
     Outcome::not_watched},
    {"SecondaryLoadsClosedEarly",
     {{Op::load_placement, fill}, {Op::show_placement, close_early}},
     {},
     true,
     Outcome::not_watched},
    {"SecondaryFailsPrimaryLoadsWatched",
     {{Op::load_placement, no_fill}, {Op::load_rewarded, fill}, {Op::show_rewarded, watch}},
     {"level.EarnedReward"},
     true,
     Outcome::paid},
    {"SecondaryFailsPrimaryLoadsClosedEarly",
     {{Op::load_placement, no_fill}, {Op::load_rewarded, fill}, {Op::show_rewarded, close_early}},
     {},
     true,
     Outcome::not_watched},
    {"SecondaryFailsPrimaryLoadFails",
     {{Op::load_placement, no_fill}, {Op::load_rewarded, no_fill}},
     {},
     false,
     Outcome::load_failed},
    {"SecondaryFailsPrimaryOffline",
     {{Op::load_placement, no_fill},
      {Op::load_rewarded, Answer::failed(adnet::codes::network_error)}},
     {},
     false,
     Outcome::no_network},
    {"SecondaryFailsPrimaryShowFails",
     {{Op::load_placement, no_fill}, {Op::load_rewarded, fill}, {Op::show_rewarded, show_error}},
     {},
     false,
     Outcome::show_failed},
    {"SecondaryShowFailsPrimaryTakesOver",
     {{Op::load_placement, fill},
      {Op::show_placement, show_error},
      {Op::load_rewarded, fill},
      {Op::show_rewarded, watch}},
     {"level.EarnedReward"},
     true,
     Outcome::paid},
};

class Cover : public AdsFixture {};

class RewardedFlow : public Rewarded, public ::testing::WithParamInterface<Flow> {};

// From Waiting, each sequence of answers ends with the cover off and no time-out pending; only a
// watched ad grants the reward. The cover is up until the last answer, which ends the request:
// its requester hears that once, and how.
TEST_P(RewardedFlow, EndsWithTheCoverOff) {
    const Flow& f = GetParam();
    request(4);
    EXPECT_TRUE(cover_on());
    EXPECT_TRUE(m->_canShowRewarded);
    EXPECT_TRUE(timeout_armed());
    for (size_t i = 0; i < f.steps.size(); ++i) {
        EXPECT_TRUE(cover_on()) << "before answer " << i;
        EXPECT_TRUE(entries("end ").empty()) << "before answer " << i;
        deliver(f.steps[i].op, f.steps[i].unit, f.steps[i].answer);
        if (HasFatalFailure()) return;
    }
    step(2);
    EXPECT_FALSE(cover_on());
    EXPECT_FALSE(timeout_armed());
    EXPECT_EQ(m->_canShowRewarded, f.can_show_after) << "only CheckIfCanShowVideo clears it";
    EXPECT_EQ(rewards(), f.granted);
    EXPECT_EQ(m->rewardId, 4) << "the reward id is kept after the dispatch";
    EXPECT_EQ(entries("end "), std::vector<std::string>{"end Controllers/level 1 " +
                                                        std::string(ads::outcome_name(f.ended))});
    EXPECT_FALSE(m->rewarded_request());
}

INSTANTIATE_TEST_SUITE_P(States, RewardedFlow, ::testing::ValuesIn(flows),
                         [](const ::testing::TestParamInfo<Flow>& i) {
                             return std::string(i.param.name);
                         });

TEST_F(Rewarded, ALoadedSecondaryAdIsShownAtOnceWithNoTimeOut) {
    preload_secondary();
    request(1);
    EXPECT_TRUE(cover_on());
    EXPECT_FALSE(timeout_armed());
    EXPECT_EQ(count_waiting(Op::load_placement), 0);
    deliver(Op::show_placement, "", watch);
    EXPECT_FALSE(cover_on());
    EXPECT_EQ(rewards(), std::vector<std::string>{"menu.UnlockCarOneTime"});

    // The completed show leaves the loaded flag set: the next request shows again at once, the
    // network has nothing left and the primary network takes over.
    EXPECT_TRUE(m->_secondaryRewardedLoaded);
    request(2);
    step();
    EXPECT_FALSE(m->_secondaryRewardedLoaded);
    deliver(Op::load_rewarded, "rewarded-1", fill);
    deliver(Op::show_rewarded, "", watch);
    EXPECT_EQ(rewards(), (std::vector<std::string>{"menu.UnlockCarOneTime",
                                                   "menu.UnlockLevelAfterWatchingAd"}));
    EXPECT_FALSE(cover_on());
}

TEST_F(Rewarded, NoAnswerWithinTwentySecondsRemovesTheCoverAndALateAdWaitsForTheNextRequest) {
    request(3);
    run_for(19.9);
    EXPECT_TRUE(cover_on());
    run_for(0.2);
    EXPECT_FALSE(cover_on());
    EXPECT_FALSE(m->_canShowRewarded);

    deliver(Op::load_placement, placement, fill); // arrives after the time-out
    step(2);
    EXPECT_TRUE(m->_secondaryRewardedLoaded);
    EXPECT_FALSE(waiting(Op::show_placement)) << "a late ad is not shown";
    EXPECT_FALSE(cover_on());

    request(3);
    EXPECT_FALSE(timeout_armed());
    deliver(Op::show_placement, "", watch);
    EXPECT_EQ(rewards(), std::vector<std::string>{"level.LevelFailRevive"});
}

TEST_F(Rewarded, TheTimeOutRunsInGameTimeAndStandsStillWhilePaused) {
    request(3);
    engine.clock().time_scale = 0;
    run_for(30);
    EXPECT_TRUE(cover_on());
    engine.clock().time_scale = 1;
    run_for(20.1);
    EXPECT_FALSE(cover_on());
}

TEST_F(Rewarded, APrimaryAdShownOnSecondaryFailureKeepsTheTimeOutArmed) {
    preload_primary();
    request(4);
    deliver(Op::load_placement, placement, no_fill);
    EXPECT_TRUE(waiting(Op::show_rewarded)) << "the loaded primary ad is shown at once";
    EXPECT_TRUE(timeout_armed());
    run_for(20.1); // fires during the show
    EXPECT_FALSE(cover_on());
    EXPECT_FALSE(m->_canShowRewarded);
    EXPECT_TRUE(entries("end ").empty()) << "the ad on screen ends the request";
    deliver(Op::show_rewarded, "", watch);
    EXPECT_EQ(rewards(), std::vector<std::string>{"level.EarnedReward"});
    EXPECT_EQ(entries("end "), std::vector<std::string>{"end Controllers/level 1 paid"});
}

TEST_F(Rewarded, ALatePrimaryAdIsUsedWhenTheSecondaryNetworkFailsAgain) {
    request(4);
    deliver(Op::load_placement, placement, no_fill);
    run_for(20.1);
    EXPECT_FALSE(cover_on());
    deliver(Op::load_rewarded, "rewarded-1", fill); // after the time-out: kept, not shown
    EXPECT_TRUE(m->_primaryRewardedLoaded);
    EXPECT_FALSE(waiting(Op::show_rewarded));

    request(4);
    deliver(Op::load_placement, placement, no_fill);
    EXPECT_EQ(primary().stats().rewarded_created.at("rewarded-1"), 1)
        << "no new primary ad is requested";
    deliver(Op::show_rewarded, "", watch);
    EXPECT_EQ(rewards(), std::vector<std::string>{"level.EarnedReward"});
}

TEST_F(Rewarded, PrimaryEventsAreHandledOnTheMainThreadAfterArrivingOnTheWorker) {
    request(4);
    deliver(Op::load_placement, placement, no_fill);
    // The service's own subscription hands over; a second one here sees the network's thread.
    std::atomic<bool> on_main{true};
    const auto main_id = std::this_thread::get_id();
    m->_rewardBasedVideo->loaded += [&] { on_main = std::this_thread::get_id() == main_id; };
    answer(Op::load_rewarded, "rewarded-1", fill);
    // The frame that receives the answer raises it on the worker and handles it in its update.
    step();
    EXPECT_FALSE(on_main.load());
    EXPECT_TRUE(m->_primaryRewardedLoaded);
    EXPECT_TRUE(waiting(Op::show_rewarded));
}

TEST_F(Rewarded, TheDispatchTableCallsTheControllerOfTheRewardId) {
    const std::vector<std::pair<int, std::vector<std::string>>> table = {
        {0, {}},
        {1, {"menu.UnlockCarOneTime"}},
        {2, {"menu.UnlockLevelAfterWatchingAd"}},
        {3, {"level.LevelFailRevive"}},
        {4, {"level.EarnedReward"}},
        {5, {}},
        {-1, {}},
    };
    for (auto& [id, expected] : table) {
        SCOPED_TRACE(id);
        journal().clear();
        m->rewardId = id;
        m->OnRewardedVideoComplete();
        EXPECT_EQ(rewards(), expected);
        EXPECT_EQ(m->rewardId, id);
    }
}

TEST_F(Rewarded, ARewardWhoseControllerIsGoneGrantsNothingAndTheCoverStillGoes) {
    LogCapture log;
    engine.destroy(*engine.find_path("Controllers")); // the menu scene has no level controller, say
    step();
    request(3);
    deliver(Op::load_placement, placement, fill);
    deliver(Op::show_placement, "", watch);
    EXPECT_FALSE(cover_on());
    EXPECT_TRUE(rewards().empty());
    EXPECT_TRUE(log.contains("no level controller"));
}

TEST_F(Rewarded, WithRewardIdZeroAWatchedAdGrantsNothing) {
    request(0);
    deliver(Op::load_placement, placement, fill);
    deliver(Op::show_placement, "", watch);
    EXPECT_FALSE(cover_on());
    EXPECT_TRUE(rewards().empty());
}

// Interstitial units take the cover down when one of theirs ends or fails, but not while a
// rewarded request is on: the cover holds to the request's end, and comes down with it.
TEST_F(Cover, InterstitialEventsDuringARewardedRequestLeaveItUp) {
    enum class Event { load_fails, closed, show_fails };
    for (Event e : {Event::load_fails, Event::closed, Event::show_fails}) {
        SCOPED_TRACE(static_cast<int>(e));
        ads::AdsManager* m = &ready();
        journal().clear();
        m->ShowInterstitialAd();
        if (e == Event::load_fails) // closed before the ask: its unit reloads
            deliver(Op::show_interstitial, "interstitial-0", watch);
        m->rewardId = 3;
        m->ShowRewardedVideoAd();
        switch (e) {
        case Event::load_fails:
            deliver(Op::load_interstitial, "interstitial-0", no_fill);
            break;
        case Event::closed:
            deliver(Op::show_interstitial, "interstitial-0", watch);
            break;
        case Event::show_fails:
            deliver(Op::show_interstitial, "interstitial-0", show_error);
            break;
        }
        EXPECT_TRUE(cover_on());
        EXPECT_TRUE(entries("end ").empty());
        deliver(Op::load_placement, placement, fill);
        deliver(Op::show_placement, "", skip);
        EXPECT_FALSE(cover_on());
        EXPECT_EQ(entries("end "),
                  std::vector<std::string>{"end Controllers/level " +
                                           std::to_string(m->last_rewarded_end()->request) +
                                           " not watched to the end"});
        m->RemoveCover(); // with no request on, it takes the cover down as before
        EXPECT_FALSE(cover_on());
        engine.destroy(m->game_object());
        step();
    }
}

// The reward and the end go to the component that asked, never to whichever controller is
// registered when the ad pays out; one that is gone by then gets nothing, in one log line.
TEST_F(Rewarded, ARewardReachesOnlyItsRequesterWhileItExists) {
    auto& first = *engine.find_path("Controllers")->get_component<RecordingLevel>();
    m->rewardId = 4;
    const uint64_t id = m->request_rewarded(first);
    add<RecordingLevel>("NextScene"); // another level's controller registers itself
    deliver(Op::load_placement, placement, fill);
    deliver(Op::show_placement, "", watch);
    EXPECT_EQ(entries("grant "), std::vector<std::string>{"grant Controllers/level 4"});
    EXPECT_EQ(entries("end "),
              std::vector<std::string>{"end Controllers/level " + std::to_string(id) + " paid"});

    journal().clear();
    m->rewardId = 3;
    m->ShowRewardedVideoAd(); // the registered controller asks: NextScene
    EXPECT_EQ(m->rewarded_request()->requester.get(),
              engine.find_path("NextScene")->get_component<RecordingLevel>());
    engine.destroy(*engine.find_path("NextScene"));
    step(); // the placement has nothing left: its refusal hands over to the primary network
    LogCapture log;
    deliver(Op::load_rewarded, "rewarded-1", fill);
    deliver(Op::show_rewarded, "", watch);
    EXPECT_TRUE(journal().empty()) << "nothing reaches the first controller";
    EXPECT_EQ(log.lines.size(), 1u);
    EXPECT_TRUE(log.contains("no level controller that asked for it"));
    EXPECT_FALSE(m->rewarded_request());
    EXPECT_FALSE(cover_on());
}

// Asking again while a request is on: the same requester and reward join it (one end, one
// reward); anything else ends it as replaced, and the ad then pays the new request.
TEST_F(Rewarded, ASecondAskJoinsTheRequestOrReplacesIt) {
    request(4);
    request(4);
    EXPECT_TRUE(entries("end ").empty());
    request(1); // the menu asks
    EXPECT_EQ(entries("end "), std::vector<std::string>{"end Controllers/level 1 replaced by "
                                                        "another request"});
    EXPECT_TRUE(cover_on());
    deliver(Op::load_placement, placement, fill);
    step(2);
    deliver(Op::show_placement, "", watch);
    EXPECT_EQ(rewards(), std::vector<std::string>{"menu.UnlockCarOneTime"});
    EXPECT_EQ(entries("end "),
              (std::vector<std::string>{"end Controllers/level 1 replaced by another request",
                                        "end Controllers/menu 2 paid"}));
    run_for(21); // the other loads answer late or not at all: nothing more is granted or ended
    for (int i = 0; i < 4 && waiting(Op::load_placement); ++i)
        deliver(Op::load_placement, placement, fill);
    step(2);
    EXPECT_FALSE(waiting(Op::show_placement)) << "an ad nobody wants is not shown";
    EXPECT_EQ(rewards().size(), 1u);
    EXPECT_EQ(entries("end ").size(), 2u);
}

TEST_F(Rewarded, ARequestStillOnWhenTheServiceGoesEndsForItsRequester) {
    request(3);
    engine.destroy(m->game_object());
    step();
    EXPECT_EQ(entries("end "), std::vector<std::string>{"end Controllers/level 1 the ad service "
                                                        "went away"});
}
