// The input state: keys held and pressed per frame, the engine axes, the pointer, and what SDL's
// keyboard, gamepad, mouse and touch events turn into.

#include "platform/input/input.h"
#include "platform/input/sdl_input.h"

#include <SDL.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace sky;

namespace {

// Feeds key, stick and pointer changes to an Input, directly or as SDL events through SdlInput,
// then checks what a game would read. Most changes wait in the Input until begin_frame takes them,
// so the tests run in rounds: feed, begin_frame, read. Pointer lock and the quit request are read
// back with no frame in between. The frame length matters for the eased axes, which move by rate
// times time: 3 a second is 0.05 in one frame of 1/60 s.
constexpr double frame = 1.0 / 60;

TEST(InputTest, KeyNamesRoundTripAndUnknownNamesAreNone) {
    // Starts at 1, so the key with value 0 is left out of the round trip.
    for (int i = 1; i < key_count; ++i) {
        const Key k = static_cast<Key>(i);
        ASSERT_EQ(key_from_name(key_name(k)), k) << key_name(k);
    }
    for (const char* n :
         {"Escape", "CapsLock", "X", "JoystickButton1", "JoystickButton7", "LeftArrow"})
        EXPECT_TRUE(key_from_name(n)) << n;
    EXPECT_FALSE(key_from_name("escape")) << "names are exact";
    EXPECT_FALSE(key_from_name("JoystickButton20"));
    EXPECT_FALSE(key_from_name(""));
}

TEST(InputTest, APressShowsForOneFrameAndAHoldUntilReleaseEvenForATapBetweenFrames) {
    Input in;
    in.set_key(Key::Escape, true);
    EXPECT_FALSE(in.key(Key::Escape)) << "nothing changes until the frame takes the state";
    in.begin_frame(frame);
    EXPECT_TRUE(in.key(Key::Escape));
    EXPECT_TRUE(in.key_down(Key::Escape));
    in.begin_frame(frame);
    EXPECT_TRUE(in.key(Key::Escape));
    EXPECT_FALSE(in.key_down(Key::Escape)) << "pressed in one frame only";
    in.set_key(Key::Escape, false);
    in.begin_frame(frame);
    EXPECT_FALSE(in.key(Key::Escape));
    EXPECT_TRUE(in.key_up(Key::Escape));

    // Press and release both arrive before the frame, so the last state alone would read as "up".
    // The press has to be remembered apart from the held state: key_down is true while key is
    // already false.
    in.set_key(Key::CapsLock, true);
    in.set_key(Key::CapsLock, false);
    in.begin_frame(frame);
    EXPECT_TRUE(in.key_down(Key::CapsLock)) << "a tap shorter than a frame is still a press";
    EXPECT_FALSE(in.key(Key::CapsLock));
}

TEST(InputTest, EngineAxesFollowKeysAndTheStickEasingInAndSnappingThroughZero) {
    Input in;
    in.set_key(Key::D, true);
    in.begin_frame(frame);
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 1);
    EXPECT_NEAR(in.axis("Horizontal"), 3 * frame, 1e-6) << "eases in at 3 a second";
    // One frame has already given 0.05. Twenty more would make 1.05, so reading exactly 1 also
    // shows that the axis is capped.
    for (int i = 0; i < 20; ++i)
        in.begin_frame(frame);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 1) << "full after a third of a second";
    in.set_key(Key::D, false);
    // The axis stands at +1 here. Easing back from there would give 0.95 after one frame, but a
    // direction against the current value drops it to 0 first, hence -0.05.
    in.set_key(Key::LeftArrow, true);
    in.begin_frame(frame);
    EXPECT_NEAR(in.axis("Horizontal"), -3 * frame, 1e-6) << "reversing starts again from zero";
    in.set_key(Key::LeftArrow, false);
    // With no key held the axis returns to 0 and stays there; an overshoot would show as a value
    // of the other sign.
    for (int i = 0; i < 20; ++i)
        in.begin_frame(frame);
    EXPECT_FLOAT_EQ(in.axis("Horizontal"), 0);

    in.set_key(Key::W, true);
    in.set_key(Key::UpArrow, true);
    in.begin_frame(frame);
    EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), 1) << "two keys for one direction do not add up";
    // Both keys are let go first, so that the stick alone decides the raw values below.
    in.set_key(Key::W, false);
    in.set_key(Key::UpArrow, false);
    in.set_stick({0.5f, -0.25f});
    in.begin_frame(frame);
    EXPECT_FLOAT_EQ(in.axis_raw("Horizontal"), 0.5f);
    EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), -0.25f);
    EXPECT_EQ(in.axis("Mouse X"), 0) << "an axis the game does not have reads 0";
}

TEST(InputTest, PointerEventsReachTheSinkInOrderAtTheStartOfTheFrame) {
    Input in;
    std::vector<std::string> got;
    // Each event is noted as its kind's number and its whole x, so "0@10" is a down at x = 10 and
    // "2@30" a move to x = 30.
    in.set_pointer_sink([&](const DevicePointerEvent& e) {
        got.push_back(std::to_string(static_cast<int>(e.kind)) + "@" +
                      std::to_string(static_cast<int>(e.position.x)));
    });
    in.pointer({DevicePointerEvent::Kind::down, {10, 20}, 0});
    in.pointer({DevicePointerEvent::Kind::move, {30, 20}, 0});
    EXPECT_TRUE(got.empty());
    in.begin_frame(frame);
    EXPECT_THAT(got, ::testing::ElementsAre("0@10", "2@30"));
    EXPECT_TRUE(in.pointer_held());
    EXPECT_EQ(in.pointer_position(), Vec2(30, 20));
    // Replaces the recording sink. The frame must survive the exception and still take the
    // release, which pointer_held shows afterwards.
    in.set_pointer_sink(
        [](const DevicePointerEvent&) { throw std::runtime_error("a broken handler"); });
    in.pointer({DevicePointerEvent::Kind::up, {30, 20}, 0});
    in.begin_frame(frame); // logged, not thrown
    EXPECT_FALSE(in.pointer_held());
    in.set_pointer_lock(true);
    EXPECT_TRUE(in.pointer_locked());
}

// Builds SDL events by hand and passes them to an SdlInput that writes into `in`. Events start
// zeroed, so a field a test leaves unset reads 0.
class SdlInputTest : public ::testing::Test {
protected:
    SDL_Event key(SDL_Keycode k, bool down, bool repeat = false) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        // Only the keycode is filled in, not the scancode, so the mapping under test has to work
        // from the keycode.
        e.key.keysym.sym = k;
        e.key.repeat = repeat;
        return e;
    }
    SDL_Event pad(SDL_GameControllerButton b, bool down) {
        SDL_Event e{};
        e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
        e.cbutton.button = static_cast<Uint8>(b);
        return e;
    }
    // Declared before `sdl`, because members are built in this order and `sdl` is given a
    // reference to it.
    Input in;
    SdlInput sdl{in, nullptr};
};

TEST_F(SdlInputTest, KeyboardAndGamepadEventsBecomeTheGamesKeys) {
    struct Case {
        SDL_Event e;
        Key k;
    } cases[] = {
        {key(SDLK_ESCAPE, true), Key::Escape},
        {key(SDLK_CAPSLOCK, true), Key::CapsLock},
        {key(SDLK_x, true), Key::X},
        {key(SDLK_LEFT, true), Key::LeftArrow},
        {pad(SDL_CONTROLLER_BUTTON_B, true), Key::JoystickButton1},
        {pad(SDL_CONTROLLER_BUTTON_START, true), Key::JoystickButton7},
        {pad(SDL_CONTROLLER_BUTTON_A, true), Key::JoystickButton0},
    };
    // All the presses go in before one begin_frame, so each must show as pressed in that same
    // frame.
    for (const Case& c : cases)
        sdl.handle(c.e);
    in.begin_frame(frame);
    for (const Case& c : cases)
        EXPECT_TRUE(in.key_down(c.k)) << key_name(c.k);

    sdl.handle(key(SDLK_x, true, /*repeat*/ true));
    sdl.handle(pad(SDL_CONTROLLER_BUTTON_START, false));
    in.begin_frame(frame);
    EXPECT_FALSE(in.key_down(Key::X)) << "key repeat is not a new press";
    EXPECT_TRUE(in.key(Key::X));
    EXPECT_TRUE(in.key_up(Key::JoystickButton7));

    // X is still down and gets no key-up event. Without the release on lost focus it would stay
    // held, as its key-up may go to another window.
    SDL_Event lost{};
    lost.type = SDL_WINDOWEVENT;
    lost.window.event = SDL_WINDOWEVENT_FOCUS_LOST;
    sdl.handle(lost);
    in.begin_frame(frame);
    EXPECT_FALSE(in.key(Key::X)) << "losing the window lets go of everything";
}

TEST_F(SdlInputTest, MouseAndTouchArePointersAndTouchIsNotTakenTwice) {
    std::vector<DevicePointerEvent> got;
    in.set_pointer_sink([&](const DevicePointerEvent& e) { got.push_back(e); });
    SDL_Event down{};
    down.type = SDL_MOUSEBUTTONDOWN;
    down.button.button = SDL_BUTTON_LEFT;
    down.button.x = 100;
    down.button.y = 50;
    sdl.handle(down);
    // SDL can send a mouse event of its own for a touch, marked with SDL_TOUCH_MOUSEID. The copy
    // differs from the real click in that mark alone and must be dropped, or one touch would count
    // as two pointers.
    SDL_Event emulated = down;
    emulated.button.which = SDL_TOUCH_MOUSEID;
    sdl.handle(emulated);
    SDL_Event finger{};
    finger.type = SDL_FINGERDOWN;
    // SDL gives touch positions as fractions of the window. There is no window here (nullptr), and
    // the expected (640, 180) means a size of 1280 by 720 is used: 0.5 * 1280 and 0.25 * 720.
    finger.tfinger.x = 0.5f;
    finger.tfinger.y = 0.25f;
    // The mouse is pointer 0, so finger ids are shifted by one: finger 3 becomes pointer 4, and
    // finger 0 cannot clash with the mouse.
    finger.tfinger.fingerId = 3;
    sdl.handle(finger);
    in.begin_frame(frame);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].id, 0);
    EXPECT_EQ(got[0].position, Vec2(100, 50));
    EXPECT_EQ(got[1].id, 4) << "fingers are pointers 1 and up";
    EXPECT_EQ(got[1].position, Vec2(640, 180)) << "touch positions scale to the window";
    EXPECT_EQ(got[1].kind, DevicePointerEvent::Kind::down);

    SDL_Event quit{};
    quit.type = SDL_QUIT;
    EXPECT_FALSE(sdl.quit_requested());
    sdl.handle(quit);
    EXPECT_TRUE(sdl.quit_requested());
}

} // namespace
