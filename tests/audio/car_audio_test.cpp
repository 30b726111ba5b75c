// A car's own sound on a flat ground: the engine's pitch and volume follow its revs and throttle,
// the tyres squeal only while it slides, a hard landing thumps once, and a paused game is silent.

#include "audio/car_audio.h"
#include "audio/sound_manager.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/sound_types.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_types.h"
#include "platform/vehicle/vehicle_fixture.h"

using namespace sky;
using namespace sky::test;
using sky::audio::CarAudio;

namespace {

// Puts a car with four sound sources into the vehicle fixture's engine, with NullAudio as the
// backend. The tests mostly judge volume and pitch by the state of the backend's voices, so a
// value has to get from CarAudio through the AudioSystem before it counts.
class CarAudioTest : public VehicleFixture {
protected:
    CarAudioTest() {
        register_sound_types();
        register_ui_types();
        audio::register_audio_types();
        auto null = std::make_unique<NullAudio>();
        // The raw pointer is taken before ownership moves to sound::install. It may be used until
        // the destructor installs nullptr.
        backend = null.get();
        sound::install(std::move(null));
        engine.add_system(&system);
    }
    ~CarAudioTest() override {
        // The static pointer would otherwise outlive this test's scene and dangle in the next one.
        audio::SoundManager::instance = nullptr;
        // `system` is a member here and is destroyed before the base fixture, so the engine has to
        // let go of it first.
        engine.remove_system(&system);
        sound::install(nullptr);
    }

    // A car 150 km/h fast at most, with its sounds on a "Sounds" child, standing at `at`.
    CarAudio& sounding_car(const Vec3& at = Vec3(0, 0.6f, -900)) {
        CarController& c = car("Car", at, 0, 150);
        GameObject& s = object("Sounds", &c.game_object());
        auto source = [&](const char* name, const char* clip, bool loop) {
            auto& a = object(name, &s).add_component<AudioSource>();
            a.clip = ClipLibrary::global().find(clip);
            a.loop = loop;
            // Starting at zero means that a volume heard later was set by the code under test.
            a.volume = 0;
            return &a;
        };
        engineSound = source("Engine", "CarEngine", true);
        squealSound = source("Squeal", "TyreSqueal", true);
        windSound = source("Wind", "WindRush", true);
        landingSound = source("Landing", "LandingThump", false);
        CarAudio& a = s.add_component<CarAudio>();
        a.car = &c;
        a.engineSound = engineSound;
        a.squealSound = squealSound;
        a.windSound = windSound;
        a.landingSound = landingSound;
        return a;
    }
    CarController& car_of(CarAudio& a) { return *a.car; }
    const NullAudio::State& heard(AudioSource* s) {
        // EXPECT rather than ASSERT, because ASSERT returns void and cannot be used in a function
        // that returns a value. A source without a voice fails the test, then reads as a default
        // state instead of a null dereference.
        const NullAudio::State* st = backend->state(s->voice());
        EXPECT_TRUE(st) << s->game_object().name() << " is not playing";
        static const NullAudio::State none{};
        return st ? *st : none;
    }
    // The level's sound slider at `v`, through the scene's sound manager.
    void sound_slider(float v) {
        GameObject& o = object("SoundManager");
        o.set_active(false); // its start would want every one of its sources
        auto& sm = o.add_component<audio::SoundManager>();
        auto& slider = add<Slider>("SoundSlider");
        slider.set_value(v);
        sm.sound_slider = &slider;
        // Set by hand to a component of this scene, so a test that destroys the "SoundManager"
        // object must clear it as well.
        audio::SoundManager::instance = &sm;
    }

    NullAudio* backend = nullptr;
    AudioSystem system{engine};
    AudioSource *engineSound = nullptr, *squealSound = nullptr, *windSound = nullptr,
                *landingSound = nullptr;
};

TEST_F(CarAudioTest, EnginePitchClimbsThroughTheGearsAndVolumeFollowsTheThrottle) {
    ground(1000);
    CarAudio& a = sounding_car();
    settle();
    // At rest: idle pitch, the coasting volume, no squeal, no wind.
    EXPECT_NEAR(heard(engineSound).pitch, a.idlePitch, 0.02f);
    // Off the throttle the engine keeps 55% of its full volume: with engineVolume at 0.8, for
    // instance, 0.44.
    EXPECT_NEAR(heard(engineSound).volume, a.engineVolume * 0.55f, 0.01f);
    EXPECT_EQ(heard(squealSound).volume, 0);
    EXPECT_EQ(heard(windSound).volume, 0);

    CarController& c = car_of(a);
    c.throttleInput = 1;
    int shifts = 0, last_gear = 0;
    float last_pitch = heard(engineSound).pitch, top_pitch = 0;
    for (int i = 0; i < 40 * 50; ++i) {
        // One step at a time, so that each gear change is seen by itself.
        steps(1);
        const float p = heard(engineSound).pitch;
        ASSERT_GE(p, a.idlePitch - 0.01f);
        ASSERT_LE(p, a.maxPitch + 0.01f);
        ASSERT_NEAR(heard(engineSound).volume, a.engineVolume, 1e-4f) << "full throttle";
        if (a.gear != last_gear) {
            // Gears count from 0. The pitch may drop on the step of a shift, so it is not compared
            // there, but last_pitch is still updated and the next step compares within the new
            // gear.
            ASSERT_EQ(a.gear, last_gear + 1) << "one gear at a time, upwards";
            ++shifts;
            last_gear = a.gear;
        } else if (i > 10) {
            // The first eleven steps (i from 0 to 10) are left out, and 0.02 of slack allows for
            // small dips.
            ASSERT_GE(p, last_pitch - 0.02f) << "within a gear the pitch only rises, at step " << i;
        }
        top_pitch = std::max(top_pitch, p);
        last_pitch = p;
    }
    // With five gears, for example, the index goes from 0 to 4, which makes four shifts.
    EXPECT_EQ(shifts, a.gears - 1) << "every gear on the way to top speed";
    EXPECT_GT(top_pitch, a.maxPitch - 0.2f);
    EXPECT_GT(heard(windSound).volume, 0.2f) << "wind at " << c.speed << " km/h";

    c.throttleInput = 0;
    steps(5);
    EXPECT_NEAR(heard(engineSound).volume, a.engineVolume * 0.55f, 1e-3f) << "off the throttle";
}

TEST_F(CarAudioTest, TheLevelsSoundSliderScalesEverySoundAndAPauseSilencesThem) {
    struct Case {
        float slider;
        float time_scale;
        float share; ///< of the engine's coasting volume
    };
    // A slider at 0.5 gives 0.55 * 0.5 = 0.275 of engineVolume. Time scale 0 silences the engine,
    // while 0.5 leaves it at full share: slow motion does not turn the sound down.
    for (const Case k :
         {Case{1, 1, 1}, Case{0.5f, 1, 0.5f}, Case{0, 1, 0}, Case{1, 0, 0}, Case{1, 0.5f, 1}}) {
        SCOPED_TRACE(testing::Message()
                     << "slider " << k.slider << ", time scale " << k.time_scale);
        ground(1000);
        CarAudio& a = sounding_car();
        sound_slider(k.slider);
        settle();
        engine.clock().set_time_scale(k.time_scale);
        step(2);
        EXPECT_NEAR(heard(engineSound).volume, a.engineVolume * 0.55f * k.share, 1e-3f);
        EXPECT_TRUE(engineSound->isPlaying()) << "the loop waits, silent, for the game to go on";
        engine.clock().set_time_scale(1);
        step(2);
        // Compared with the slider, not the share: in the paused case the volume has to come back
        // from 0 to 0.55 of engineVolume.
        EXPECT_NEAR(heard(engineSound).volume, a.engineVolume * 0.55f * k.slider, 1e-3f);
        // Each round builds its own scene in the same engine, so the objects of this one must go
        // before the next.
        for (const char* n : {"Car", "Ground", "SoundManager", "SoundSlider"})
            for (auto* o : engine.find_all_named(n))
                engine.destroy(*o);
        audio::SoundManager::instance = nullptr;
        step(1);
    }
}

TEST_F(CarAudioTest, TyresSquealOnlyWhileTheCarSlidesOnItsWheels) {
    ground(1000);
    CarAudio& a = sounding_car();
    CarController& c = car_of(a);
    settle();
    c.throttleInput = 1;
    steps(5 * 50);
    ASSERT_GT(c.speed, 60);
    EXPECT_EQ(heard(squealSound).volume, 0) << "driving straight";

    // Knocked sideways: the tyres squeal until the grip has caught the slide.
    Rigidbody& rb = body(c);
    // Added to the current velocity, so the car keeps its forward speed while it slides.
    rb.set_velocity(rb.velocity() + c.transform().right() * 12.0f);
    steps(1);
    EXPECT_GT(a.slip, a.slipStart);
    EXPECT_GT(heard(squealSound).volume, 0.3f);
    int frames = 0;
    // The cap of 250 steps keeps an endless squeal from hanging the test; reaching it fails the
    // check below.
    while (heard(squealSound).volume > 0 && frames < 5 * 50) {
        steps(1);
        ++frames;
    }
    EXPECT_LT(frames, 5 * 50) << "the squeal ends with the slide";
    EXPECT_LT(a.slip, a.slipStart);

    // Sliding through the air is not heard: no wheel is on the ground.
    rb.set_velocity(Vec3(12, 8, 0));
    // The upward 8 lifts the wheels off the ground while the 12 along x would count as a slide on
    // it.
    steps(3);
    ASSERT_TRUE(c.airborne());
    EXPECT_EQ(heard(squealSound).volume, 0);
}

TEST_F(CarAudioTest, AHardLandingThumpsOnceAndAHopOrASoftLandingDoesNot) {
    struct Case {
        const char* name;
        float drop; ///< metres above the resting height
        int thumps;
    };
    for (const Case k : {Case{"a fall from 6 m", 6, 1}, Case{"a hop of 10 cm", 0.1f, 0},
                         Case{"a fall from 0.8 m: too slow to be heard", 0.8f, 0}}) {
        SCOPED_TRACE(k.name);
        ground(100);
        // Let go above its resting height (0.57 m above the ground).
        CarAudio& a = sounding_car(Vec3(0, 0.57f + k.drop, 0));
        // A thump is counted when the source holds a voice other than the last one seen; 0 means
        // no voice. `seen` is not reset when a voice ends, so one thump lasting many steps counts
        // once.
        int plays = 0;
        AudioBackend::Voice seen = 0;
        for (int i = 0; i < 4 * 50; ++i) {
            steps(1);
            if (landingSound->voice() && landingSound->voice() != seen) {
                seen = landingSound->voice();
                ++plays;
            }
        }
        EXPECT_EQ(plays, k.thumps) << "a bouncing car settles without more thumps";
        // The component's own count must agree with the voices observed from outside.
        EXPECT_EQ(a.landings, k.thumps);
        if (k.thumps) {
            // Read from the source, not through heard(), since the thump's voice may have ended by
            // now.
            EXPECT_GT(landingSound->volume, 0.4f * a.landingVolume) << "a hard landing is loud";
        }
        for (const char* n : {"Car", "Ground"})
            for (auto* o : engine.find_all_named(n))
                engine.destroy(*o);
        step(1);
    }
}

TEST_F(CarAudioTest, PuttingTheCarAwayStopsItsSounds) {
    ground(100);
    CarAudio& a = sounding_car(Vec3(0, 0.6f, 0));
    settle();
    ASSERT_TRUE(engineSound->isPlaying());
    // The parent is the car itself, so this checks that the sounds stop when an object above them
    // is switched off. They must stop at once, with no step in between.
    a.game_object().parent()->set_active(false);
    EXPECT_FALSE(engineSound->isPlaying());
    // The loops must give up their voices in the backend, not just fall silent.
    EXPECT_EQ(backend->voice_count(), 0u);
    a.game_object().parent()->set_active(true);
    step(1);
    EXPECT_TRUE(engineSound->isPlaying()) << "and bringing it back starts them again";
}

} // namespace
