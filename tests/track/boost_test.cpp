// Boost on a car being driven: the "NoS" button and the X key, the bar's drain and refill, the
// push and its cap, the sounds and their fading tail, and the flag that set pieces write.

#include "track/driving_fixture.h"
#include "track/trigger_detector.h"

using namespace sky;
using namespace sky::test;

namespace {

class Boost : public DrivingFixture {
protected:
    void SetUp() override { drive(); }

    /// The car's speed along the ground, m/s.
    float ground_speed() {
        const Vec3 v = body().velocity();
        return glm::length(Vec3(v.x, 0, v.z));
    }
};

} // namespace

TEST_F(Boost, AFullBarLastsAbout4Point9SecondsThenBoostEndsItselfAndTheTailFades) {
    body().set_drag(0.5f);
    button("NoS").Press();
    EXPECT_TRUE(boost->boostEffectOnOff);
    EXPECT_TRUE(start_sound->isPlaying());
    EXPECT_TRUE(sustain->isPlaying());
    EXPECT_FLOAT_EQ(sustain->volume, 0.2f);
    EXPECT_TRUE(button("Gas").pressed) << "the gas is held for the player";
    EXPECT_EQ(controller().throttleInput, 1);
    EXPECT_TRUE(fire->active_self()) << "the car's flames";
    EXPECT_TRUE(trails_shown());
    EXPECT_FLOAT_EQ(body().drag, 0.01f);

    const float before = ground_speed();
    step(1);
    EXPECT_TRUE(warp->active_self());
    const int frames = frames_until([&] { return !boost->boostEffectOnOff; }, 600);
    const double held = (frames + 1) / 60.0;
    EXPECT_NEAR(held, 4.9, 2.0 / 60);
    EXPECT_LE(bar(0), 0.02f);
    EXPECT_EQ(bar(0), bar(1));
    EXPECT_GT(ground_speed(), before + 20) << "pushed and driven for five seconds";

    // Ended by the bar: the button is still held, its trails and gas too.
    EXPECT_FALSE(warp->active_self());
    EXPECT_FALSE(fire->active_self());
    EXPECT_FALSE(start_sound->isPlaying());
    EXPECT_TRUE(trails_shown());
    EXPECT_TRUE(button("Gas").pressed);
    EXPECT_TRUE(sustain->isPlaying()) << "the tail is fading";
    step(10); // the tail is four steps of 0.02 s of real time
    EXPECT_FALSE(sustain->isPlaying());
    EXPECT_LE(sustain->volume, 0.05f);
}

TEST_F(Boost, TheBarDrainsInGameTimeAndTheTailFadesInRealTime) {
    // In slow motion the bar lasts 4.9 s of game time, twice as long in frames. The dispatcher's
    // slow motion holds the half speed (left alone, it brings the time scale back up).
    track::TriggerDetector& detector = *track::TriggerDetector::instance;
    detector.isReduceTimeScale = true;
    engine.clock().time_scale = 0.5;
    button("NoS").Press();
    const int frames = frames_until([&] { return !boost->boostEffectOnOff; }, 1200);
    EXPECT_NEAR(frames / 60.0 * 0.5, 4.9, 2.0 / 60);

    // Paused, the tail still ends.
    detector.isReduceTimeScale = false;
    button("NoS").Release();
    set_bar(1);
    button("NoS").Press();
    step(5);
    engine.clock().time_scale = 0;
    button("NoS").Release();
    step(10);
    EXPECT_FALSE(sustain->isPlaying());
    EXPECT_LE(sustain->volume, 0.05f);
}

TEST_F(Boost, AnExactlyEmptyBarKeepsTheLookAndSoundsWithoutPushOrRefill) {
    struct Case {
        float bar;
        bool pushes;
    };
    for (const Case c : {Case{0, false}, Case{1, true}}) {
        SCOPED_TRACE(c.bar);
        controller().canControl = false; // only the boost moves the car
        lift(50);
        step(1);
        set_bar(c.bar);
        button("NoS").Press();
        seconds(1);
        EXPECT_TRUE(boost->boostEffectOnOff);
        EXPECT_TRUE(start_sound->isPlaying());
        EXPECT_TRUE(sustain->isPlaying());
        EXPECT_FLOAT_EQ(sustain->volume, 0.2f);
        EXPECT_TRUE(button("Gas").pressed);
        EXPECT_EQ(warp->active_self(), c.pushes);
        if (c.pushes) {
            EXPECT_NEAR(ground_speed(), 10, 0.5f) << "10 m/s² for a second";
            EXPECT_NEAR(bar(0), 0.8f, 0.01f);
        } else {
            EXPECT_LT(ground_speed(), 0.01f);
            EXPECT_EQ(bar(0), 0);
            EXPECT_EQ(bar(1), 0);
        }
        button("NoS").Release();
        step(1);
    }
}

TEST_F(Boost, ThePushStopsAt50ButTheBarStillDrainsAndTheWarpStaysShown) {
    controller().canControl = false;
    for (const float speed : {45.0f, 49.0f, 51.0f, 60.0f}) {
        SCOPED_TRACE(speed);
        lift(50);
        set_bar(1);
        button("NoS").Press();
        body().set_drag(0); // nothing but the push changes the speed
        step(1);
        body().set_velocity(car().transform().forward() * speed);
        step(1);
        const float gained = ground_speed() - speed;
        if (speed < 50)
            EXPECT_NEAR(gained, 10.0f / 60, 0.002f);
        else
            EXPECT_NEAR(gained, 0, 0.002f);
        EXPECT_TRUE(warp->active_self());
        EXPECT_NEAR(bar(0), 1 - 2 / 300.0f, 1e-4f);
        button("NoS").Release();
    }
}

TEST_F(Boost, ReleasingRefillsTheBarAtAThirtiethASecondUntilFull) {
    button("NoS").Press();
    seconds(1);
    button("NoS").Release();
    EXPECT_FALSE(boost->boostEffectOnOff);
    EXPECT_FALSE(button("Gas").pressed);
    EXPECT_FALSE(trails_shown());
    EXPECT_FALSE(warp->active_self());
    EXPECT_FALSE(fire->active_self());
    const float released = bar(0);
    seconds(3);
    EXPECT_NEAR(bar(0), released + 0.1f, 0.002f);
    EXPECT_EQ(bar(0), bar(1));

    set_bar(0.99f);
    seconds(1);
    EXPECT_EQ(bar(0), 1);
    EXPECT_EQ(bar(1), 1);
    // One image full is enough to stop the refill of both.
    boost->boostFillImage[1]->set_fill_amount(0.5f);
    seconds(1);
    EXPECT_EQ(bar(1), 0.5f);
}

TEST_F(Boost, WhileOffTheOffActionsRepeatEveryFrame) {
    // Whatever else shows the warp or plays the start sound, the next frame takes it back.
    for (int frame = 0; frame < 3; ++frame) {
        warp->set_active(true);
        start_sound->Play();
        step(1);
        EXPECT_FALSE(warp->active_self());
        EXPECT_FALSE(start_sound->isPlaying());
    }
    // And a sound on the sustained source is faded out.
    sustain->volume = 1;
    sustain->Play();
    seconds(1);
    EXPECT_FALSE(sustain->isPlaying());
}

TEST_F(Boost, ASecondPressSoonAfterTheFirstKeepsItsSoundAndTheBarWhereItWas) {
    seconds(2); // whatever faded at the scene's start is over
    button("NoS").Press();
    seconds(1);
    ASSERT_FLOAT_EQ(sustain->volume, 0.2f);
    button("NoS").Release();
    step(2); // the first boost's tail has begun
    const float left = bar(0);
    button("NoS").Press();
    EXPECT_TRUE(boost->boostEffectOnOff);
    EXPECT_NEAR(bar(0), left, 1e-6f) << "the bar is not refilled by a press";
    step(20);
    EXPECT_TRUE(sustain->isPlaying()) << "the first tail did not fade the second boost";
    EXPECT_FLOAT_EQ(sustain->volume, 0.2f);
    EXPECT_TRUE(trails_shown());
}

TEST_F(Boost, SetPieceFlagPushesAndDrainsWithoutSoundsGasOrFlames) {
    controller().canControl = false;
    lift(50);
    step(1);
    boost->boostEffectOnOff = true; // a set-piece volume's entry
    seconds(1);
    EXPECT_TRUE(warp->active_self());
    EXPECT_NEAR(ground_speed(), 10, 0.5f);
    EXPECT_NEAR(bar(0), 0.8f, 0.01f);
    EXPECT_FALSE(start_sound->isPlaying());
    EXPECT_FALSE(sustain->isPlaying());
    EXPECT_FALSE(button("Gas").pressed);
    EXPECT_FALSE(fire->active_self());
    EXPECT_FALSE(trails_shown());

    boost->boostEffectOnOff = false; // its exit
    step(1);
    EXPECT_FALSE(warp->active_self());
}

TEST_F(Boost, TheXKeyBoostsLikeTheButtonWithoutTrailsOrDrag) {
    body().set_drag(0.5f);
    input().set_key(Key::X, true);
    step(2);
    EXPECT_TRUE(boost->boostEffectOnOff);
    EXPECT_TRUE(start_sound->isPlaying());
    EXPECT_TRUE(button("Gas").pressed);
    EXPECT_TRUE(fire->active_self());
    EXPECT_FALSE(trails_shown());
    EXPECT_FLOAT_EQ(body().drag, 0.5f);
    seconds(1);
    EXPECT_TRUE(boost->boostEffectOnOff) << "held, it stays on";
    EXPECT_NEAR(bar(0), 0.8f, 0.02f);

    input().set_key(Key::X, false);
    step(2);
    EXPECT_FALSE(boost->boostEffectOnOff);
    EXPECT_FALSE(button("Gas").pressed) << "letting go lets go of the gas, as the button does";
    EXPECT_FALSE(fire->active_self());

    // Paused, no physics step reads the key; the first step after the pause does.
    engine.clock().time_scale = 0;
    input().set_key(Key::X, true);
    step(3);
    EXPECT_FALSE(boost->boostEffectOnOff);
    engine.clock().time_scale = 1;
    step(2);
    EXPECT_TRUE(boost->boostEffectOnOff);
}

TEST_F(Boost, WithoutACarTheBoostOnlyDrainsAndAMissingTrailStopsOnlyTheButton) {
    boost->currentCar = nullptr;
    button("NoS").Press();
    seconds(1);
    EXPECT_TRUE(boost->boostEffectOnOff);
    EXPECT_NEAR(bar(0), 0.8f, 0.01f);
    EXPECT_TRUE(warp->active_self());
    EXPECT_FALSE(fire->active_self());
    button("NoS").Release();

    track().trailRenderer.clear(); // scene data without trails
    button("NoS").Press();
    EXPECT_TRUE(boost->boostEffectOnOff) << "the boost itself came before the trails";
    step(1);
    button("NoS").Release();
    EXPECT_FALSE(boost->boostEffectOnOff);
}

TEST_F(Boost, FlamesGivenToTheCarLaterBurnWithTheOthersAndOnesTakenOffItNoLonger) {
    auto flame = [&](const std::string& name, GameObject* parent) {
        GameObject& f = engine.create_object(name, parent);
        GameObject& particles = engine.create_object(name + "Particles", &f);
        particles.set_active(false);
        f.add_component<track::BoostParticleEffect>().particles = &particles;
        return &particles;
    };
    GameObject* spare = flame("Spare", nullptr); // not the car's yet
    auto boost_once = [&] {
        button("NoS").Press();
        step(1);
        button("NoS").Release();
        step(1); // boost off, as every frame after it
    };
    boost_once(); // the car's flames as they were are known

    GameObject* added = flame("Added", &car());
    button("NoS").Press();
    EXPECT_TRUE(fire->active_self());
    EXPECT_TRUE(added->active_self()) << "a flame added to the car";
    EXPECT_FALSE(spare->active_self());
    button("NoS").Release();
    EXPECT_FALSE(added->active_self());
    step(1);

    spare->parent()->set_parent(&car());
    fire->parent()->set_parent(nullptr);
    button("NoS").Press();
    EXPECT_TRUE(spare->active_self()) << "a flame moved onto the car";
    EXPECT_FALSE(fire->active_self()) << "a flame moved off it";
    button("NoS").Release();
    EXPECT_FALSE(spare->active_self());
    step(1);

    engine.destroy(*added->parent());
    step(1);
    button("NoS").Press();
    EXPECT_TRUE(spare->active_self()) << "a destroyed flame leaves the others burning";
}
