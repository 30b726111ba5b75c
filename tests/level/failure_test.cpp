// Failing a level and reviving it by a rewarded ad, and the on-screen respawn button.

#include "level/level_fixture.h"
#include "level/respawn.h"

using namespace sky;
using namespace sky::test;

namespace {

// Cases in a loop share one engine and, as a rule, one ad service, while the level is loaded anew
// for each. An ad request or banner left over from one case can reach the next, so two of the
// loops end by clearing what they left.
class Failure : public LevelFixture {
protected:
    // Returns with the car just handed over for a level with a four-second intro, such as level 5:
    // 4 s is 240 frames and control comes on the 240th. A level with a longer intro would still be
    // in it.
    GameManager& driving(int level) {
        GameManager& g = play(level);
        press_play();
        seconds(4);
        return g;
    }
    /// The car fell off somewhere far from any checkpoint.
    void fall() { car().transform().set_position(Vec3(500, -40, 500)); }
    // Sets the dispatcher's fields directly, with no drive through a volume. track() is looked up
    // on each call, so this has to come after driving() has loaded the level whose checkpoint it
    // is meant to be.
    void set_checkpoint(const Vec3& p, const Quat& q) {
        track().checkPoint = p;
        track().vehicleRotation = q;
    }
};

} // namespace

TEST_F(Failure, AFailureIsLoggedAndItsPanelComesASecondLater) {
    ads::AdsManager& ads = ads_ready();
    // The number at the end of the event restarts with each mode: level 16 logs 1, an offset of
    // 15, while levels 30 and 44 log 5 and 19, an offset of 25. Level 45 logs nothing.
    const std::pair<int, const char*> cases[] = {{3, "ClassicmodeLevel_Failed3"},
                                                 {16, "ChallengmodeLevel_Failed1"},
                                                 {30, "SiFiLevel_Failed5"},
                                                 {44, "SiFiLevel_Failed19"},
                                                 {45, nullptr}};
    for (auto [level, event] : cases) {
        SCOPED_TRACE(level);
        GameManager& g = play(level);
        press_play();
        seconds(1);
        // The log keeps growing over the cases, so only the entries added after this point are
        // compared. Comparing the whole tail also catches an extra event, not just a wrong one.
        const size_t logged = events().size();
        g.Failed();
        EXPECT_EQ(std::vector<std::string>(events().begin() + logged, events().end()),
                  event ? std::vector<std::string>{event} : std::vector<std::string>{});
        // One second is 60 frames; looking after 59 and again after 60 pins the delay from both
        // sides.
        step(59);
        EXPECT_FALSE(active("UI/LevelFailedPanel"));
        step(1);
        EXPECT_TRUE(active("UI/LevelFailedPanel"));
        EXPECT_TRUE(ads._isBannerShowing);
        EXPECT_EQ(engine.clock().time_scale, 1) << "a failure leaves the time scale alone";
        // Otherwise the next case would start with the banner flag still set, and its check could
        // pass without that failure showing a banner.
        ads.HideRectBannerAd();
    }
}

TEST_F(Failure, ARevivalPutsTheCarBackFrozenForThreeTenthsAtTheCheckpointOrElseAtTheStart) {
    ads::AdsManager& ads = ads_ready();
    struct Case {
        const char* name;
        bool checkpoint;
        Vec3 position;
        Quat rotation;
    };
    // Without a checkpoint the expected pose is that of Spawn5 in the scene: x = 20 * 5 = 100,
    // heading 5 degrees.
    const Case cases[] = {
        {"after a checkpoint", true, Vec3(7, 3, 9), math::euler(0, 30, 0)},
        {"before the first checkpoint", false, Vec3(100, 1, 0), math::euler(0, 5, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameManager& g = driving(5);
        if (c.checkpoint) set_checkpoint(c.position, c.rotation);
        fall();
        // A value other than 3 is needed here, or the refill checked after the press could not be
        // seen.
        track().lives = -1;
        g.Failed();
        seconds(1);
        ASSERT_TRUE(active("UI/LevelFailedPanel"));
        close_interstitial();

        press("UI/LevelFailedPanel/ReviveBtn");
        // These checks run before any ad is answered: the press itself hides the panel and the car
        // and refills the lives, and the payout then only brings the car back.
        EXPECT_FALSE(active("UI/LevelFailedPanel"));
        EXPECT_FALSE(car().active_self());
        EXPECT_EQ(track().lives, 3);
        EXPECT_EQ(ads.rewardId, 3);
        EXPECT_FALSE(ads._isBannerShowing);
        answer_rewarded(Answer::finished(adnet::Choice::watch));
        until([&] { return car().active_self(); });
        EXPECT_TRUE(body().is_kinematic());
        expect_pose(car().transform(), c.position, c.rotation);
        step(17); // 0.3 s of game time after the revival
        // A body under gravity would have dropped about 0.39 m in these 17 frames (half of 9.81
        // times 0.283 squared), far beyond the pose tolerance, so the pose shows the freeze as
        // well as the flag does. The 18th frame completes 0.3 s.
        expect_pose(car().transform(), c.position, c.rotation);
        EXPECT_TRUE(body().is_kinematic());
        step(1);
        EXPECT_FALSE(body().is_kinematic());
        seconds(2);
        EXPECT_FALSE(active("UI/LevelFailedPanel"));
    }
}

TEST_F(Failure, ARevivalWhoseAdNeverPaysOutBringsTheFailurePanelBack) {
    enum class Way { nothing_fills, nothing_answers, not_watched, no_service };
    struct Case {
        const char* name;
        Way way;
        // Read only for Way::not_watched; the other ways never get as far as an ad with an ending.
        adnet::Choice choice = adnet::Choice::skip;
    };
    const Case cases[] = {
        {"no network fills", Way::nothing_fills},
        {"no network answers", Way::nothing_answers},
        {"skipped", Way::not_watched, adnet::Choice::skip},
        {"closed early", Way::not_watched, adnet::Choice::close_early},
        {"no ad service", Way::no_service},
    };
    ads_ready();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // This case has to stay last: it removes the service that the cases before it share. The
        // ads_ready() call after the loop is what makes ads available again.
        if (c.way == Way::no_service) {
            engine.destroy(ads::AdsManager::Instance->game_object());
            step(1);
        }
        GameManager& g = driving(5);
        g.Failed();
        seconds(1);
        close_interstitial();
        press("UI/LevelFailedPanel/ReviveBtn");
        switch (c.way) {
        case Way::nothing_fills:
            // Both rewarded loads are refused in turn. deliver_newest fails the test when nothing
            // waits for the operation, so these two lines also prove that both loads were
            // requested.
            deliver_newest(Op::load_placement, Answer::failed(3));
            deliver_newest(Op::load_rewarded, Answer::failed(3));
            break;
        case Way::nothing_answers:
            seconds(20);
            break; // the service gives up
        case Way::not_watched:
            answer_rewarded(Answer::finished(c.choice));
            break;
        case Way::no_service:
            break;
        }
        step(1);
        EXPECT_TRUE(active("UI/LevelFailedPanel"));
        EXPECT_FALSE(car().active_self());
    }
    // From the panel that came back, the next revival works as the first.
    ads_ready();
    // Skips the first ad and watches the second within one loaded level, so the second press acts
    // on the panel that the failed revival restored.
    GameManager& g = driving(5);
    g.Failed();
    seconds(1);
    close_interstitial();
    press("UI/LevelFailedPanel/ReviveBtn");
    answer_rewarded(Answer::finished(adnet::Choice::skip));
    until([&] { return active("UI/LevelFailedPanel"); });
    press("UI/LevelFailedPanel/ReviveBtn");
    answer_rewarded(Answer::finished(adnet::Choice::watch));
    seconds(1);
    EXPECT_TRUE(car().active_self());
    EXPECT_FALSE(active("UI/LevelFailedPanel"));
}

TEST_F(Failure, TheRespawnButtonPutsTheCarBackThreeTimesThenShowsAnAdAndRefills) {
    ads_ready();
    driving(5);
    EXPECT_EQ(text("UI/HUD/RespawnBtn/Caption"), "3");
    const int lives = track().lives;
    const Vec3 at(7, 3, 9);
    const Quat turned = math::euler(0, 30, 0);
    // The caption after each press, counting down from 3; the step to zero shows AD in place of a
    // number.
    const char* captions[] = {"2", "1", "AD"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        // Set before the second press only, so the first press has no checkpoint and goes to
        // Spawn5, and the third press reuses the one set here.
        if (i == 1) set_checkpoint(at, turned);
        fall();
        press("UI/HUD/RespawnBtn");
        EXPECT_EQ(text("UI/HUD/RespawnBtn/Caption"), captions[i]);
        // Before the first checkpoint the car goes back to the level's start.
        if (i == 0)
            expect_pose(car().transform(), Vec3(100, 1, 0), math::euler(0, 5, 0));
        else
            expect_pose(car().transform(), at, turned);
        EXPECT_TRUE(body().is_kinematic());
        step(17);
        EXPECT_TRUE(body().is_kinematic());
        step(1);
        EXPECT_FALSE(body().is_kinematic());
    }
    const int asked = interstitials_requested();
    fall();
    // No frame runs between here and the position check, so the two positions can be compared
    // exactly.
    const Vec3 fallen = car().transform().position();
    press("UI/HUD/RespawnBtn");
    EXPECT_EQ(text("UI/HUD/RespawnBtn/Caption"), "3");
    // The refill comes with the press: no answer has been delivered to the ad request, and the
    // next press already spends one of the new three.
    EXPECT_EQ(level::Respawn::instance->spawnLives, 3);
    EXPECT_EQ(interstitials_requested(), asked + 1);
    EXPECT_EQ(car().transform().position(), fallen) << "this press moves nothing";
    EXPECT_FALSE(body().is_kinematic());
    EXPECT_EQ(track().lives, lives) << "the button is not a fall";
    press("UI/HUD/RespawnBtn");
    EXPECT_EQ(text("UI/HUD/RespawnBtn/Caption"), "2");
}

// The player closes the failure interstitial (or it is still up, or it fails to show) and presses
// revive: whatever the interstitial unit does next, the revival request keeps the cover up and
// the failure panel away, and the paid-out revival drives on with no panel over it.
TEST_F(Failure, InterstitialEventsDuringARevivalRequestLeaveTheCoverAndThePanelAlone) {
    // The first event needs the interstitial closed before the press, so that its reload is what
    // waits during the revival. The other two need it still on screen when revive is pressed.
    enum class Event { reload_no_fill, closed, show_failed };
    const std::pair<const char*, Event> cases[] = {
        {"the closed interstitial's reload gets no fill", Event::reload_no_fill},
        {"the interstitial is closed after the press", Event::closed},
        {"the interstitial fails to show after the press", Event::show_failed},
    };
    ads::AdsManager& ads = ads_ready();
    for (auto [name, event] : cases) {
        SCOPED_TRACE(name);
        GameManager& g = driving(5);
        g.Failed();
        seconds(1);
        ASSERT_TRUE(active("UI/LevelFailedPanel"));
        ASSERT_TRUE(waiting(Op::show_interstitial));
        if (event == Event::reload_no_fill) close_interstitial();

        press("UI/LevelFailedPanel/ReviveBtn");
        ASSERT_TRUE(cover_on());
        switch (event) {
        case Event::reload_no_fill:
            deliver_newest(Op::load_interstitial, Answer::failed(3));
            break;
        case Event::closed:
            close_interstitial();
            break;
        case Event::show_failed:
            deliver_newest(Op::show_interstitial, Answer::show_failed(0));
            break;
        }
        // The event's answer arrived in the frame run by deliver_newest; two more frames give any
        // reaction to it time to show.
        step(2);
        EXPECT_TRUE(cover_on()) << "the rewarded request is still on";
        EXPECT_FALSE(active("UI/LevelFailedPanel"));
        EXPECT_FALSE(ads._isBannerShowing);

        answer_rewarded(Answer::finished(adnet::Choice::watch));
        until([&] { return car().active_self(); });
        seconds(1);
        EXPECT_FALSE(active("UI/LevelFailedPanel")) << "the revived car drives on without it";
        EXPECT_FALSE(ads._isBannerShowing);
        EXPECT_FALSE(body().is_kinematic());
        // Leave no interstitial reload behind for the next case.
        while (waiting(Op::load_interstitial))
            deliver_newest(Op::load_interstitial, Answer::filled());
    }
}
