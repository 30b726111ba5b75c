// Completing a level: the time bonus, the balance and the unlock, the victory and completion
// panels on their times, the ending of level 25, the Korva level's last panel, the reward, and
// the one interstitial a level asks for.

#include "level/level_fixture.h"
#include "platform/anim/animator.h"
#include "platform/core/log_capture.h"
#include "platform/sound/audio_source.h"
#include "track/rotation_adjuster.h"

using namespace sky;
using namespace sky::test;

namespace {

// Puts a car under the player's control for the tests below and reads the saved balance. The store
// is in memory and belongs to the fixture, so what one test saves does not reach the next.
class Completion : public LevelFixture {
protected:
    // Presses play and runs 240 frames, long enough for the countdown to hand the car over. If it
    // does not, the canControl check reports it here rather than as an odd failure further on.
    GameManager& driving(int level) {
        GameManager& g = play(level);
        press_play();
        seconds(4);
        EXPECT_TRUE(controller().canControl);
        return g;
    }
    // Reads the store on each call, so the tests compare what was saved and not a value held by
    // the manager.
    static float balance() { return store().get_float(progress::keys::level_complete_points); }
};

} // namespace

// The lower edge of a band belongs to it: 19.9 s earns nothing, 20 s earns 500, 40 s drops to 300,
// and from 60 s on it stays at 100, as the 600 s case shows.
TEST_F(Completion, TheTimeBonusGoesByBandsAndTheCoinsAddToIt) {
    struct Case {
        float timer, bonus;
    };
    for (const Case c : {Case{19.9f, 0}, Case{20, 500}, Case{39.9f, 500}, Case{40, 300},
                         Case{59.9f, 300}, Case{60, 100}, Case{600, 100}}) {
        SCOPED_TRACE(c.timer);
        // The store outlives the reload in this loop. Without the reset the first case would leave
        // its 40 points behind and the second would end at 580 instead of 540.
        store().set_float(progress::keys::level_complete_points, 0);
        GameManager& g = play(5);
        // No frame runs between these writes and the completion, so the timer is scored exactly as
        // set. At 20 s with 40 coins the total is 500 + 40 = 540.
        g.timer = c.timer;
        track().coinsCollected = 40;
        g.LevelComplete();
        EXPECT_EQ(g.timeBonusPoints, c.bonus);
        EXPECT_EQ(g.levelCompletionPoints, c.bonus + 40);
        EXPECT_EQ(text("UI/LevelCompletePanel/TimeBonus"), std::to_string(int(c.bonus)));
        EXPECT_EQ(text("UI/LevelCompletePanel/Coins"), "40");
        EXPECT_EQ(text("UI/LevelCompletePanel/LevelCompletion"), std::to_string(int(c.bonus + 40)));
        EXPECT_EQ(balance(), c.bonus + 40);
    }
}

TEST_F(Completion, TheRunIsCreditedAndTheNextLevelUnlockedOnceAndEachWatchedRewardAdds300) {
    ads::AdsManager& ads = ads_ready();
    // A balance that is not zero shows that the run is added to it: 100 + 500 for 25 s + 10 coins
    // = 610.
    store().set_float(progress::keys::level_complete_points, 100);
    GameManager& g = driving(9);
    g.timer = 25;
    track().coinsCollected = 10;
    // The event log keeps what setting up the level recorded, so the comparison starts from this
    // length.
    const size_t logged = events().size();
    g.LevelComplete();
    g.LevelComplete(); // the plane mode and the finish volume may both report the run
    // A second report that got through would credit the 510 points again and leave 1120 here.
    EXPECT_EQ(balance(), 610);
    EXPECT_EQ(g.lvlsIdx, 10);
    EXPECT_EQ(store().get_int("Level10status"), 1);
    EXPECT_FALSE(store().has("Level11status"));
    EXPECT_EQ(std::vector<std::string>(events().begin() + logged, events().end()),
              std::vector<std::string>{"Classicmode_LevelCompleted9"});
    EXPECT_EQ(store().get_int(progress::keys::level_to_load), 9) << "changed by the next button";

    // Four seconds of victory display and two more until the completion panel; the interstitial
    // came up one second before the panel.
    seconds(6);
    ASSERT_TRUE(active("UI/LevelCompletePanel"));
    close_interstitial();
    // Before any reward the label holds the points of this run, 510, and not the balance of 610.
    EXPECT_EQ(text("UI/LevelCompletePanel/LevelCompletion"), "510");
    // Each watched ad adds 300 to the balance: 610 + 300 = 910, then 910 + 300 = 1210. The button
    // can be used again once the panel is back.
    for (float expected : {910.0f, 1210.0f}) {
        press("UI/LevelCompletePanel/RewardBtn");
        EXPECT_EQ(ads.rewardId, 4);
        answer_rewarded(Answer::finished(adnet::Choice::watch));
        // The reward takes effect some frames after the ad's answer. Waiting for the camera fixes
        // the frame from which the 150 frames below are counted.
        until([&] { return active("Cameras/RewardCamera"); });
        EXPECT_FALSE(active("UI/LevelCompletePanel"));
        EXPECT_FALSE(active("Cameras/Follow"));
        EXPECT_TRUE(active("Cameras/RewardCamera"));
        EXPECT_TRUE(active("RewardParticles"));
        step(149);
        EXPECT_FALSE(active("UI/LevelCompletePanel"));
        step(1); // 2.5 s after the reward
        EXPECT_TRUE(active("UI/LevelCompletePanel"));
        EXPECT_EQ(balance(), expected);
        // After a reward the panel shows the whole balance.
        EXPECT_EQ(text("UI/LevelCompletePanel/LevelCompletion"), std::to_string(int(expected)));
    }
    // A reward that is not watched to the end changes nothing.
    press("UI/LevelCompletePanel/RewardBtn");
    // The three seconds that follow are longer than the 2.5 s reward display, so the panel would
    // be back even after a wrong grant; it is the unchanged 1210 that proves there was none.
    answer_rewarded(Answer::finished(adnet::Choice::skip));
    seconds(3);
    EXPECT_TRUE(active("UI/LevelCompletePanel"));
    EXPECT_EQ(balance(), 1210);

    // Only now does the saved level move from 9 to 10; completing the run unlocked level 10 but
    // left the level to load alone.
    press("UI/LevelCompletePanel/NextBtn");
    EXPECT_EQ(store().get_int(progress::keys::level_to_load), 10);
    EXPECT_FALSE(active("UI/LevelCompletePanel"));
    EXPECT_TRUE(active("UI/LoadingPanel"));
    EXPECT_FALSE(ads._isBannerShowing);
}

TEST_F(Completion, TheVictoryInterstitialAndPanelFollowOnTimeAndLevel25HoldsThem32Seconds) {
    ads::AdsManager& ads = ads_ready();
    for (int level : {5, 24}) {
        SCOPED_TRACE(level);
        GameManager& g = driving(level);
        // Saved levels count from zero, so 24 is the level the player knows as 25. Level 5 has no
        // hold, and its victory panel must be up before a single frame has run.
        const double hold = level == 24 ? 32 : 0;
        // The request count carries on from one turn of the loop to the next, so the checks
        // compare with its value at the start of the turn.
        const int asked = interstitials_requested();
        g.LevelComplete();
        if (hold > 0) {
            // Stops one frame short: 32 s is 1920 frames, and this runs 1919 of them. The next
            // step must bring the follow camera and the victory panel together.
            seconds(hold - 1 / 60.0);
            EXPECT_FALSE(active("UI/VictoryPanel"));
            EXPECT_FALSE(active("Cameras/Follow"));
            step(1);
            EXPECT_TRUE(active("Cameras/Follow"));
        }
        EXPECT_TRUE(active("UI/VictoryPanel"));
        EXPECT_TRUE(obj("UI/VictoryPanel").get_component<Animator>()->enabled());
        seconds(4);
        EXPECT_FALSE(active("UI/VictoryPanel"));
        EXPECT_FALSE(obj("UI/VictoryPanel").get_component<Animator>()->enabled());
        // Frame counts pin the delays exactly: 59 frames after the display nothing is asked, the
        // 60th asks for the ad, the 119th still shows the car, and the 120th swaps it for the
        // panel.
        step(59);
        EXPECT_EQ(interstitials_requested(), asked);
        step(1); // 1 s after the victory display
        EXPECT_EQ(interstitials_requested(), asked + 1);
        step(59);
        EXPECT_FALSE(active("UI/LevelCompletePanel"));
        EXPECT_TRUE(car().active_self());
        step(1); // 2 s after it
        EXPECT_TRUE(active("UI/LevelCompletePanel"));
        EXPECT_TRUE(active("UI/LevelCompletePanel/NextBtn"));
        EXPECT_FALSE(car().active_self());
        EXPECT_FALSE(active("SpawnPoints/Spawn" + std::to_string(level)));
        // The spawn index already points at the next level, for instance 6 after level 5, while
        // the finished level's spawn point is switched off.
        EXPECT_EQ(g.spawnIndx, level + 1);
        EXPECT_TRUE(ads._isBannerShowing);
    }
}

TEST_F(Completion, CompletingLevel25PlaysTheEndingWithTheMusicDuckedForAFrame) {
    ads_ready();
    // Saved before the level loads, so that Track2 is the music playing when the ending starts.
    store().set_int(progress::keys::game_play_sound, 2);
    GameManager& g = driving(24);
    AudioSource& music = *obj("Sound/Track2").get_component<AudioSource>();
    const size_t logged = events().size();
    g.LevelComplete();
    // Checked before any frame runs, because the lowered volume lasts only until the next one.
    EXPECT_EQ(music.volume, 0.5f);
    EXPECT_TRUE(obj("Sound/Ending").get_component<AudioSource>()->isPlaying());
    EXPECT_TRUE(active("Cameras/VirtualCamsLevel25"));
    EXPECT_FALSE(active("Cameras/Follow"));
    EXPECT_TRUE(active("Cameras/Start24"));
    EXPECT_FALSE(controller().canControl);
    EXPECT_FALSE(car().get_component<track::RotationAdjuster>()->enabled());
    // Events number a level within its mode, so saved level 24 is logged as 9, the same number
    // that saved level 9 has in the classic mode.
    EXPECT_EQ(std::vector<std::string>(events().begin() + logged, events().end()),
              std::vector<std::string>{"Challengecmode_LevelCompleted9"});
    EXPECT_EQ(store().get_int("Level25status"), 1);
    step(1);
    EXPECT_EQ(music.volume, 1) << "the sound slider takes the music back";
}

// Saved level 45 is the last of the scene's 46. Completing it still saves a status for level 46,
// but the next button is hidden; level 44 shows that the button otherwise stays.
TEST_F(Completion, TheKorvaLevelCountsAsSciFi20AndItsPanelOffersNoNextLevel) {
    ads_ready();
    for (auto [level, event, next] : {std::tuple{45, "SiFiMode_LevelCompeleted20", false},
                                      std::tuple{44, "SiFiMode_LevelCompeleted19", true}}) {
        SCOPED_TRACE(level);
        GameManager& g = driving(level);
        const size_t logged = events().size();
        g.LevelComplete();
        EXPECT_EQ(std::vector<std::string>(events().begin() + logged, events().end()),
                  std::vector<std::string>{event});
        EXPECT_EQ(store().get_int("Level" + std::to_string(level + 1) + "status"), 1);
        seconds(6);
        ASSERT_TRUE(active("UI/LevelCompletePanel"));
        EXPECT_EQ(active("UI/LevelCompletePanel/NextBtn"), next);
    }
}

TEST_F(Completion, ALevelAsksForOneInterstitialAcrossFailureAndCompletionAndNoneOnSmallDevices) {
    ads::AdsManager& ads = ads_ready();
    for (int mb : {4096, 1000}) {
        SCOPED_TRACE(std::to_string(mb) + " MB");
        // The units were filled by ads_ready before this, so the missing interstitial on the
        // second turn comes from the memory size.
        set_memory(mb);
        GameManager& g = driving(5);
        const int asked = interstitials_requested();
        g.Failed();
        step(1); // at the next frame
        EXPECT_EQ(interstitials_requested() - asked, mb > 1000 ? 1 : 0);
        seconds(1);
        ASSERT_TRUE(active("UI/LevelFailedPanel"));
        EXPECT_EQ(ads._isBannerShowing, mb > 1000);
        // On the small device no interstitial is waiting, and the call does nothing.
        close_interstitial();
        press("UI/LevelFailedPanel/ReviveBtn");
        g.LevelFailRevive(); // as the ad service does when the ad has been watched
        g.LevelComplete();
        seconds(6);
        ASSERT_TRUE(active("UI/LevelCompletePanel"));
        // Still the difference from the start of the level: completing after a revive must not add
        // a second request to the one made by the failure.
        EXPECT_EQ(interstitials_requested() - asked, mb > 1000 ? 1 : 0);
        EXPECT_EQ(ads._isBannerShowing, mb > 1000);
        // The ad service outlives the level. A banner left up by the first turn could be taken for
        // one shown at 1000 MB.
        ads.HideRectBannerAd();
    }
}

// The player closes the completion interstitial, presses the reward button, and the closed
// unit's reload gets no fill. The cover stays up until the request ends; and when the level is
// left all the same, the ad that pays out late grants nothing to the next level.
TEST_F(Completion, ACompletionRewardPaidAfterThePlayerMovedOnGrantsNothingToTheNextLevel) {
    ads_ready();
    store().set_float(progress::keys::level_complete_points, 0);
    GameManager& g = driving(9);
    g.LevelComplete();
    seconds(6);
    ASSERT_TRUE(active("UI/LevelCompletePanel"));
    close_interstitial();
    // Taken after the run was credited, so any later change can only come from the reward.
    const float credited = balance();

    press("UI/LevelCompletePanel/RewardBtn");
    // The newest interstitial load is the reload of the unit just closed. It fails while the
    // rewarded request is still open, and that failure must not lift the cover.
    deliver_newest(Op::load_interstitial, Answer::failed(3));
    step(2);
    EXPECT_TRUE(cover_on()) << "the player cannot reach the next button while the ad is awaited";

    // Left anyway (a scripted press, a scene load): the next level starts.
    press("UI/LevelCompletePanel/NextBtn");
    play(10);
    press_play();
    seconds(4);
    ASSERT_TRUE(active("Cameras/Follow"));
    // Capturing starts after the new level is running, so the lines counted below belong to the
    // late answer.
    LogCapture log;
    answer_rewarded(Answer::finished(adnet::Choice::watch));
    // Longer than the 2.5 s after which a granted reward would bring up the completion panel.
    seconds(3);
    EXPECT_FALSE(active("UI/LevelCompletePanel")) << "no completion panel mid-level";
    EXPECT_TRUE(active("Cameras/Follow"));
    EXPECT_FALSE(active("Cameras/RewardCamera"));
    EXPECT_EQ(balance(), credited) << "no coins for a level that did not ask";
    EXPECT_FALSE(cover_on());
    int reward_lines = 0;
    for (const std::string& l : log.lines)
        reward_lines += l.find("reward") != std::string::npos;
    EXPECT_EQ(reward_lines, 1) << "one line says the reward went nowhere";
}

TEST_F(Completion, TheCompletionHookHearsTheScoredRunOnceAndCannotHoldUpThePanels) {
    GameManager& g = driving(9);
    std::vector<level::LevelCompletion> heard;
    HookHandle listen = g.completed.add([&](const level::LevelCompletion& c) {
        heard.push_back(c);
        EXPECT_EQ(store().get_int("Level10status"), 1); // called once the run is saved
    });
    // Added beside the listener that records, so the test shows both that the exception ends up in
    // the log and that the other listener is still called.
    HookHandle broken = g.completed.add(
        [](const level::LevelCompletion&) { throw std::runtime_error("a broken listener"); });
    LogCapture log;
    // 42.5 s falls in the band from 40 to 60 s, so the points are 300 + 17 coins = 317.
    g.timer = 42.5f;
    track().coinsCollected = 17;
    g.LevelComplete();
    g.LevelComplete(); // the second finish report of the same run
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].level, 9);
    EXPECT_EQ(heard[0].time, 42.5f);
    EXPECT_EQ(heard[0].coins, 17);
    EXPECT_EQ(heard[0].points, 317);
    EXPECT_TRUE(log.contains("a broken listener"));
    // The victory display and the completion panel come all the same.
    EXPECT_TRUE(active("UI/VictoryPanel"));
    seconds(6);
    EXPECT_TRUE(active("UI/LevelCompletePanel"));
}
