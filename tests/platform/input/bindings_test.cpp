// The binding table: the game's own keys by default, a rebinding that swaps a key another slot
// holds, the slots' kinds, reset, and the engine axes following a rebound key.

#include "platform/input/bindings.h"
#include "platform/input/input.h"

#include <gtest/gtest.h>
#include <set>

using namespace sky;

namespace {

constexpr double step_seconds = 1.0 / 60;

TEST(BindingsTest, DefaultsAreTheGamesOwnKeysAndNoKeyDoesTwoThings) {
    const Bindings b;
    struct Want {
        Action a;
        Key k0, k1, pad;
    };
    const Want want[] = {
        {Action::Gas, Key::W, Key::UpArrow, Key::None},
        {Action::Brake, Key::S, Key::DownArrow, Key::None},
        {Action::SteerLeft, Key::A, Key::LeftArrow, Key::None},
        {Action::SteerRight, Key::D, Key::RightArrow, Key::None},
        {Action::Handbrake, Key::Space, Key::None, Key::None},
        {Action::Boost, Key::X, Key::None, Key::None},
        {Action::Pause, Key::P, Key::None, Key::None},
        {Action::ResetCar, Key::R, Key::None, Key::None},
        {Action::ShipBrake, Key::CapsLock, Key::None, joystick_button(1)},
        {Action::PointerLock, Key::Escape, Key::None, joystick_button(7)},
    };
    ASSERT_EQ(std::size(want), static_cast<size_t>(action_count));
    std::set<Key> seen;
    for (const Want& w : want) {
        SCOPED_TRACE(std::string(action_info(w.a).name));
        EXPECT_EQ(b.key(w.a, 0), w.k0);
        EXPECT_EQ(b.key(w.a, 1), w.k1);
        EXPECT_EQ(b.key(w.a, pad_slot), w.pad);
        EXPECT_EQ(action_from_name(action_info(w.a).name), w.a);
        for (int s = 0; s < binding_slots; ++s)
            if (Key k = b.key(w.a, s); k != Key::None) {
                EXPECT_TRUE(seen.insert(k).second);
            }
    }
    EXPECT_TRUE(b.is_default());
}

TEST(BindingsTest, ATakenKeySwapsPlacesAndResetBringsTheDefaultsBack) {
    Bindings b;
    // S belongs to Brake: Gas takes it, and Brake gets the W that Gas gave up.
    ASSERT_TRUE(b.bind(Action::Gas, 0, Key::S));
    EXPECT_EQ(b.key(Action::Gas, 0), Key::S);
    EXPECT_EQ(b.key(Action::Brake, 0), Key::W);
    // Within one action the two key slots trade.
    ASSERT_TRUE(b.bind(Action::Gas, 1, Key::S));
    EXPECT_EQ(b.key(Action::Gas, 1), Key::S);
    EXPECT_EQ(b.key(Action::Gas, 0), Key::UpArrow);
    // A free key takes the slot; the key it held is then free.
    ASSERT_TRUE(b.bind(Action::Boost, 0, Key::LeftShift));
    EXPECT_FALSE(b.holder(Key::X));
    // Gamepad buttons swap among pad slots.
    ASSERT_TRUE(b.bind(Action::Gas, pad_slot, joystick_button(1)));
    EXPECT_EQ(b.key(Action::ShipBrake, pad_slot), Key::None);
    EXPECT_FALSE(b.is_default());

    b.reset();
    EXPECT_TRUE(b.is_default());
}

TEST(BindingsTest, ASlotRefusesWhatDoesNotFitIt) {
    Bindings b;
    struct Case {
        int slot;
        Key k;
    };
    const Case refused[] = {
        {0, joystick_button(0)}, // a gamepad button in a key slot
        {1, joystick_button(3)},
        {pad_slot, Key::Q},  // a key in the pad slot
        {0, fullscreen_key}, // F11 stays the fullscreen key
        {3, Key::Q},         // no such slot
        {-1, Key::Q},
        {0, static_cast<Key>(key_count)},
    };
    for (const Case& c : refused) {
        EXPECT_FALSE(b.bind(Action::Gas, c.slot, c.k)) << c.slot << " " << int(c.k);
        EXPECT_TRUE(b.is_default());
    }
}

TEST(BindingsTest, TheAxesAndTheActionsFollowARebinding) {
    Bindings& b = bindings();
    b.reset();
    ASSERT_TRUE(b.bind(Action::Gas, 0, Key::I));
    Input in;
    in.set_key(Key::I, true);
    in.begin_frame(step_seconds);
    EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), 1);
    EXPECT_TRUE(b.held(in, Action::Gas));
    EXPECT_TRUE(b.pressed(in, Action::Gas));
    in.set_key(Key::I, false);
    in.set_key(Key::W, true); // W is free now
    in.begin_frame(step_seconds);
    EXPECT_FLOAT_EQ(in.axis_raw("Vertical"), 0);
    EXPECT_FALSE(b.held(in, Action::Gas));

    // The ship's pointer lock: keyboard presses and a held gamepad button are read apart.
    in.set_key(joystick_button(7), true);
    in.begin_frame(step_seconds);
    EXPECT_TRUE(b.pad_held(in, Action::PointerLock));
    EXPECT_FALSE(b.key_pressed(in, Action::PointerLock));
    b.reset();
}

} // namespace
