// The level's effect groups: each is switched one object after another with a pause and a sound
// per object, starts at most once, and a level without the group switches nothing.

#include "level/level_fixture.h"
#include "level/level_manager.h"

using namespace sky;
using namespace sky::test;

namespace {

class Effects : public LevelFixture {
protected:
    /// Level 5 running, with sounds recorded from here on.
    level::LevelManager& running(const LevelSceneOptions& o) {
        play(5, 0, o);
        press_play();
        auto recording = std::make_unique<RecordingAudio>(&engine.clock().game_time);
        audio = recording.get();
        sound::install(std::move(recording));
        return *level::LevelManager::instance;
    }
    RecordingAudio* audio = nullptr;
};

} // namespace

TEST_F(Effects, EachGroupComesOnOneObjectAtATimeWithASoundAfterEachPause) {
    struct Case {
        const char* call;
        const char* group;
        double delay;
        const char* clip;
    };
    const Case cases[] = {{"CallFireParticles", "TrackFire", 0.01, "Fire"},
                          {"CallEndFireParticles", "EndFire", 0.1, "Fire"},
                          {"CallEndFireWorks", "EndFireWorks", 0.1, "Firecracker"},
                          {"CallLevel4StartFireParticles", "IntroFire", 0.5, "Firecracker"}};
    LevelSceneOptions o;
    o.track_fire = o.end_fire = o.end_fireworks = o.intro_fire = 5;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call);
        level::LevelManager& effects = running(o);
        auto object = [&](int k) {
            return "Levels/Level5/" + std::string(c.group) + "/" + c.group + std::to_string(k);
        };
        const double t0 = engine.clock().game_time;
        ASSERT_TRUE(succeeded(call_op(effects, c.call)));
        // A wait lasts at least into the next frame: a pause shorter than a frame takes one.
        const double pause = std::max(c.delay, 1 / 60.0);
        std::vector<double> on(5, -1);
        for (int frame = 0; frame <= 5 * pause * 60 + 2; ++frame) {
            for (int k = 0; k < 5; ++k)
                if (on[k] < 0 && active(object(k))) on[k] = engine.clock().game_time - t0;
            step(1);
        }
        const std::vector<double> played = audio->times(c.clip);
        ASSERT_EQ(played.size(), 5u);
        for (int k = 0; k < 5; ++k) {
            EXPECT_NEAR(on[k], k * pause, 1e-6) << k;
            EXPECT_NEAR(played[k] - t0, (k + 1) * pause, 1e-6) << k;
        }
        EXPECT_FALSE(effects.sequence_running(""));

        // Once per level: a second call neither restarts the group nor plays again.
        for (int k = 0; k < 5; ++k)
            obj(object(k)).set_active(false);
        ASSERT_TRUE(succeeded(call_op(effects, c.call)));
        seconds(3);
        EXPECT_FALSE(active(object(0)));
        EXPECT_EQ(audio->times(c.clip).size(), 5u);
    }
}

TEST_F(Effects, ALevelWithoutAGroupSwitchesNothingAndPlaysNoSound) {
    level::LevelManager& effects = running({});
    effects.CallEndFireWorks();
    EXPECT_TRUE(effects.isCalledEndFireWorks);
    step(1);
    EXPECT_FALSE(effects.sequence_running("OnEndFireWorks"));
    seconds(1);
    EXPECT_TRUE(audio->plays.empty());
}

TEST_F(Effects, EachGroupHoldsItsOwnParentsChildren) {
    LevelSceneOptions o;
    o.track_fire = 3;
    o.end_fire = 5;
    o.end_fireworks = 2;
    o.intro_fire = 9;
    level::LevelManager& effects = running(o);
    auto holds = [&](const std::vector<Ref<GameObject>>& list, const std::string& group, int n) {
        ASSERT_EQ(list.size(), static_cast<size_t>(n)) << group;
        for (int k = 0; k < n; ++k)
            EXPECT_EQ(list[k].get(),
                      &obj("Levels/Level5/" + group + "/" + group + std::to_string(k)));
    };
    holds(effects.fireParticles, "TrackFire", 3);
    holds(effects.endFireParticles, "EndFire", 5);
    holds(effects.endFireWorks, "EndFireWorks", 2);
    holds(effects.level4StartFireParticles, "IntroFire", 9);
}
