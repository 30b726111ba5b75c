// The keyboard and gamepad on an on-screen stick, and an aircraft's engine sound by its speed.

#include "platform/input/input.h"
#include "platform/physics/physics_fixture.h"
#include "platform/sound/audio.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/clip.h"
#include "platform/sound/sound_types.h"
#include "platform/ui/joystick.h"
#include "platform/ui/ui_types.h"
#include "spaceship/flight_engine_sound.h"
#include "spaceship/joystick_keys.h"
#include "spaceship/spaceship_types.h"

using namespace sky;
using namespace sky::test;

namespace {

// Steps a small engine with input and audio systems and one on-screen stick that has JoystickKeys
// on the same object.
class FlightAids : public PhysicsFixture {
protected:
    FlightAids() {
        register_ui_types();
        register_sound_types();
        spaceship::register_spaceship_types();
        // Key state is global, so it is cleared both before and after each test.
        input().reset();
        engine.add_system(&input_system);
        // A silent backend lets sources play without a sound device.
        auto null = std::make_unique<NullAudio>();
        sound::install(std::move(null));
        engine.add_system(&audio_system);
        stick = &add<Joystick>("Stick");
        keys = &stick->game_object().add_component<spaceship::JoystickKeys>();
    }
    // The systems are members here and die before the engine in the base class, so they must be
    // taken out of it first. The audio system goes before the backend it was added after.
    ~FlightAids() override {
        engine.remove_system(&audio_system);
        sound::install(nullptr);
        engine.remove_system(&input_system);
        input().reset();
    }

    InputSystem input_system{engine};
    AudioSystem audio_system{engine};
    Joystick* stick = nullptr;
    spaceship::JoystickKeys* keys = nullptr;
};

} // namespace

TEST_F(FlightAids, TheKeysDeflectAFreeStickAndLetItGoWhenTheyAreReleased) {
    struct Case {
        Key key;
        bool invert;
        Vec2 full; // where the stick ends up with the key held
    };
    // Inverting turns only the sideways axis round: D gives 1 normally and -1 inverted.
    for (const Case k :
         {Case{Key::D, false, {1, 0}}, Case{Key::LeftArrow, false, {-1, 0}},
          Case{Key::W, false, {0, 1}}, Case{Key::D, true, {-1, 0}}, Case{Key::S, false, {0, -1}}}) {
        SCOPED_TRACE(testing::Message() << "key " << int(k.key) << " inverted " << k.invert);
        keys->invertX = k.invert;
        input().set_key(k.key, true);
        steps(40); // the engine axes ease in over a third of a second
        EXPECT_NEAR(stick->horizontal, k.full.x, 1e-4f);
        EXPECT_NEAR(stick->vertical, k.full.y, 1e-4f);
        EXPECT_TRUE(stick->held) << "the craft reads a held stick";
        input().set_key(k.key, false);
        // The stick is shared by all the cases, so it has to be back at rest before the next key.
        steps(40);
        EXPECT_EQ(stick->direction(), Vec2(0, 0));
        EXPECT_FALSE(stick->held) << "let go once the axes are back at rest";
    }
}

TEST_F(FlightAids, APointerOnTheStickWinsOverTheKeys) {
    stick->on_pointer_down();
    stick->hold({0.5f, 0.25f});
    // Alone, A would pull the stick to -1 sideways; the pointer's position must stay as it was.
    input().set_key(Key::A, true);
    steps(40);
    EXPECT_EQ(stick->direction(), Vec2(0.5f, 0.25f));
    input().set_key(Key::A, false);
    steps(40);
    EXPECT_TRUE(stick->held) << "the keys coming back to rest do not let go of a finger's stick";
    EXPECT_EQ(stick->direction(), Vec2(0.5f, 0.25f));
}

TEST_F(FlightAids, TheEngineIsHeardFromTheStartAndLouderTheFasterTheBodyFlies) {
    GameObject& craft = object("Craft");
    Rigidbody& body = craft.add_component<Rigidbody>();
    // With neither gravity nor drag, the body keeps the speed the test sets.
    body.set_use_gravity(false);
    body.set_drag(0);
    AudioSource& engine_loop = craft.add_component<AudioSource>();
    engine_loop.clip = ClipLibrary::global().find("PlaneEngine");
    engine_loop.loop = true;
    // Starts silent, so the idle volume can only come from the component.
    engine_loop.volume = 0;
    auto& sound = craft.add_component<spaceship::FlightEngineSound>();
    sound.source = &engine_loop;
    sound.body = &body;
    // Volume rises evenly with speed from idle to full: at 20 of 40 it is 0.2 + 0.6 * 0.5 = 0.5.
    // At 90 the share is held at 1, which gives 0.8.
    sound.idleVolume = 0.2f;
    sound.fullVolume = 0.8f;
    sound.fullSpeed = 40;
    steps(1);
    EXPECT_TRUE(engine_loop.isPlaying());
    steps(150);
    EXPECT_NEAR(engine_loop.volume, 0.2f, 0.01f) << "idle at rest";
    body.set_velocity({0, 0, 20});
    steps(150);
    EXPECT_NEAR(engine_loop.volume, 0.5f, 0.01f) << "half way at half the full speed";
    body.set_velocity({0, 0, 90});
    // Three steps are too few to cover the way from 0.5 to 0.8, so the volume must still be below
    // 0.7.
    steps(3);
    EXPECT_LT(engine_loop.volume, 0.7f) << "a boost swells the sound rather than jumping it";
    steps(150);
    EXPECT_NEAR(engine_loop.volume, 0.8f, 0.01f) << "no louder beyond the full speed";
    // Switching the craft off and on stands in for a respawn; the loop has to start again by
    // itself.
    craft.set_active(false);
    craft.set_active(true);
    steps(1);
    EXPECT_TRUE(engine_loop.isPlaying()) << "back after a respawn";
}
