// The simulated primary network: when answers arrive and on which thread, what a profile
// decides, ad objects' lifetimes, and what is on screen.

#include "platform/adnet/codes.h"
#include "platform/adnet/primary.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

using namespace sky::adnet;
using namespace sky::adnet::primary;

namespace {

// Drives the simulated network through its public calls: a test builds a Network from a profile
// and a seed, creates ads, attaches handlers, moves simulated time on with advance() and checks
// what the handlers saw. On the manual profile a request waits in pending() until the test passes
// its id to answer(); the other profiles used here answer by themselves as time moves on. Handlers
// write to locals they capture by reference, and the checks read these right after advance(), so
// they rely on the events having been delivered by then.
Network::Config config(const char* profile, uint64_t seed = 1) {
    Network::Config c;
    // The result is dereferenced unchecked, so the name has to be one that profile_named() knows.
    c.profile = *profile_named(profile);
    c.seed = seed;
    return c;
}

// Returns the id of the first request of this kind that still waits for its answer, or 0 if there
// is none. Entries carry an answered flag, so one that already has its answer is passed over.
uint64_t first_waiting(const Network& n, Op op) {
    for (auto& r : n.pending())
        if (!r.answered && r.op == op) return r.id;
    return 0;
}

} // namespace

TEST(PrimaryNetwork, EventsAreRaisedOnAWorkerAndTheExecutorRunsActionsOnTheCaller) {
    Network net(config("manual"));
    auto ad = net.create_interstitial("unit");
    // Starts as true, so the EXPECT_FALSE below holds only if the handler really ran, and ran on
    // another thread. It is atomic because one thread writes it and another reads it.
    std::atomic<bool> raised_on_main{true};
    std::thread::id action_thread;
    const auto main_id = std::this_thread::get_id();
    ad->loaded += [&] {
        raised_on_main = std::this_thread::get_id() == main_id;
        // This only queues the action. It runs inside run_pending() below, on the thread that
        // makes that call.
        net.executor()->post([&] { action_thread = std::this_thread::get_id(); });
    };
    ad->load();
    net.advance(1.0);
    EXPECT_EQ(net.executor()->pending(), 0u) << "nothing is answered on the manual profile";
    ASSERT_TRUE(net.answer(first_waiting(net, Op::load_interstitial), Answer::filled()));
    net.advance(1.0);
    EXPECT_FALSE(raised_on_main.load());
    EXPECT_TRUE(ad->is_loaded());
    EXPECT_EQ(net.executor()->run_pending(), 1u);
    // Until the action runs, action_thread is a default id, which matches no running thread, so
    // this cannot pass by accident.
    EXPECT_EQ(action_thread, main_id);
}

// Each log line holds the ad's number, its outcome and the time, so comparing whole logs checks
// outcomes, order and timing together.
TEST(PrimaryNetwork, TheSameSeedGivesTheSameAnswersAtTheSameTimes) {
    auto run = [](uint64_t seed) {
        Network net(config("flaky", seed));
        std::vector<std::string> log;
        // Holds all 40 ads until the run ends, so the log does not depend on what happens to an ad
        // that nobody holds.
        std::vector<std::shared_ptr<Interstitial>> ads;
        double t = 0;
        for (int i = 0; i < 40; ++i) {
            auto ad = net.create_interstitial("u" + std::to_string(i));
            // t is captured by reference and raised before advance() runs, so a line carries the
            // time of the step that delivered the answer. i is copied because the loop moves on.
            ad->loaded += [&log, i, &t] {
                log.push_back(std::to_string(i) + " filled " + std::to_string(t));
            };
            ad->failed_to_load += [&log, i, &t](const LoadError& e) {
                log.push_back(std::to_string(i) + " failed " + std::to_string(e.code) + " " +
                              std::to_string(t));
            };
            ad->load();
            ads.push_back(ad);
        }
        // 400 steps of 1/60 s are about 6.7 s, enough for all the answers, as the count at the end
        // confirms.
        for (int f = 0; f < 400; ++f)
            net.advance(t += 1.0 / 60);
        return log;
    };
    EXPECT_EQ(run(7), run(7));
    EXPECT_NE(run(7), run(8));
    // Without this, two empty logs would also count as equal.
    EXPECT_EQ(run(7).size(), 40u);
}

TEST(PrimaryNetwork, ProfilesDecideFillAndTheWatchersChoice) {
    struct Row {
        const char* profile;
        bool fills;
        bool rewarded;
    };
    for (Row r : {Row{"always", true, true}, Row{"never", false, false}, Row{"slow", true, true}}) {
        SCOPED_TRACE(r.profile);
        Network net(config(r.profile));
        auto ad = net.create_rewarded("unit");
        int rewards = 0, closes = 0, failures = 0;
        ad->earned_reward += [&](const Reward&) { ++rewards; };
        ad->closed += [&] { ++closes; };
        ad->failed_to_load += [&](const LoadError& e) {
            ++failures;
            EXPECT_EQ(e.code, codes::no_fill);
        };
        ad->load();
        double t = 0;
        // Stops at the first outcome, or after 3600 steps (60 s), so the slow profile gets its
        // time and a load without an answer cannot hang the test.
        for (int f = 0; f < 60 * 60 && !ad->is_loaded() && failures == 0; ++f)
            net.advance(t += 1.0 / 60);
        EXPECT_EQ(ad->is_loaded(), r.fills);
        if (ad->is_loaded()) ad->show();
        // Another 20 s let the show run to its end. The counts are compared exactly, so a second
        // reward or close would fail too.
        for (int f = 0; f < 60 * 20; ++f)
            net.advance(t += 1.0 / 60);
        EXPECT_EQ(rewards, r.rewarded ? 1 : 0);
        EXPECT_EQ(closes, r.fills ? 1 : 0);
    }
}

TEST(PrimaryNetwork, AFullScreenAdIsShownOnceAndOneAtATime) {
    Network net(config("always"));
    auto a = net.create_interstitial("a");
    auto b = net.create_interstitial("b");
    // Both ads report into one list, so the comparison below also checks the order: first b's
    // refusal while a is up, then a's second show.
    std::vector<int> shows_failed;
    for (auto* ad : {a.get(), b.get()})
        ad->failed_to_show += [&](const LoadError& e) { shows_failed.push_back(e.code); };
    a->load();
    b->load();
    double t = 0;
    for (int f = 0; f < 120; ++f)
        net.advance(t += 1.0 / 60);
    a->show();
    b->show(); // a is up
    for (int f = 0; f < 60 * 5; ++f)
        net.advance(t += 1.0 / 60);
    a->show(); // used up
    net.advance(t += 1.0 / 60);
    EXPECT_EQ(shows_failed, (std::vector<int>{codes::already_showing, codes::ad_reused}));
    EXPECT_TRUE(b->is_loaded()) << "a refused show leaves the ad loaded";
}

TEST(PrimaryNetwork, DestroyCancelsAnAnswerButADroppedAdStillGetsIts) {
    Network net(config("manual"));
    int destroyed_events = 0, dropped_events = 0;
    auto kept = net.create_banner("kept", AdSize::medium_rectangle(), Position::top_right);
    kept->loaded += [&] { ++destroyed_events; };
    kept->load();
    // The load is still unanswered here, so this tests destroy() against an answer that is yet to
    // come.
    kept->destroy();
    {
        // The test's only reference goes at the end of this block, before the answer. The handler
        // may still run later, so its counter lives outside the block.
        auto dropped = net.create_rewarded("dropped");
        dropped->loaded += [&] { ++dropped_events; };
        dropped->load();
    }
    // The result of answer() is ignored on purpose: it does not matter here whether the destroyed
    // banner's request is still listed.
    for (auto& r : net.pending())
        net.answer(r.id, Answer::filled());
    net.advance(1);
    EXPECT_EQ(destroyed_events, 0);
    EXPECT_EQ(dropped_events, 1);
    EXPECT_TRUE(net.idle());
}

TEST(PrimaryNetwork, TheTestCreativesAreWhereTheGameAnchoredThem) {
    Network net(config("manual"));
    // Set before adaptive_full_width() is asked for, since the banner is expected to be 1280 wide.
    net.set_screen({1280, 720});
    auto banner = net.create_banner("b", net.adaptive_full_width(), Position::bottom);
    auto rect = net.create_banner("r", AdSize::medium_rectangle(), Position::top_right);
    banner->load();
    rect->load();
    // Hidden before the answer arrives, so the hidden state has to last through the load.
    rect->hide();
    for (auto& r : net.pending())
        net.answer(r.id, Answer::filled());
    net.advance(1);
    auto up = net.on_screen();
    ASSERT_EQ(up.size(), 1u) << "a hidden view is not drawn";
    EXPECT_EQ(up[0].kind, "banner");
    EXPECT_EQ(up[0].rect.w, 1280);
    // y grows downwards: the banner's lower edge is at 720, while the rectangle at the top starts
    // at 0.
    EXPECT_EQ(up[0].rect.y + up[0].rect.h, 720);
    rect->show();
    // No advance() comes between show() and this call, so a loaded view has to appear at once.
    up = net.on_screen();
    ASSERT_EQ(up.size(), 2u);
    EXPECT_EQ(up[1].kind, "rectangle");
    EXPECT_EQ(up[1].rect.x + up[1].rect.w, 1280);
    EXPECT_EQ(up[1].rect.y, 0);
}

TEST(PrimaryNetwork, ThePlayerClosesTheAdWithItsCloseButton) {
    Network net(config("always"));
    net.set_player_closes(true);
    auto ad = net.create_rewarded("r");
    int rewards = 0, closes = 0;
    ad->earned_reward += [&](const Reward&) { ++rewards; };
    ad->closed += [&] { ++closes; };
    ad->load();
    double t = 0;
    for (int f = 0; f < 120; ++f)
        net.advance(t += 1.0 / 60);
    ad->show();
    EXPECT_FALSE(net.close_fullscreen()) << "no close button yet";
    // 30 s are more than the ad needs; it stays up because the player has to close it.
    for (int f = 0; f < 60 * 30; ++f)
        net.advance(t += 1.0 / 60);
    auto up = net.on_screen();
    ASSERT_EQ(up.size(), 1u) << "it waits for the player";
    EXPECT_EQ(up[0].seconds_left, 0);
    ASSERT_TRUE(up[0].close.has_value());
    EXPECT_TRUE(net.close_fullscreen());
    net.advance(t += 1.0 / 60);
    EXPECT_EQ(rewards, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(net.on_screen().empty());
}

TEST(PrimaryNetwork, OfflineEveryLoadFailsWithANetworkError) {
    Network net(config("always"));
    // Being offline overrides the profile, which would otherwise fill the load.
    net.set_online([] { return false; });
    auto ad = net.create_interstitial("unit");
    int code = -1;
    ad->failed_to_load += [&](const LoadError& e) { code = e.code; };
    ad->load();
    double t = 0;
    for (int f = 0; f < 60; ++f)
        net.advance(t += 1.0 / 60);
    EXPECT_EQ(code, codes::network_error);
}
