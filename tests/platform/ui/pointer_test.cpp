// Pointer input: presses, clicks, held controls, scrolling, and the driver's acts on elements.

#include "platform/ui/joystick.h"
#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Plays out pointer gestures on buttons, sliders, joysticks and scroll views, then checks control
// state and the journal of recorded calls. `down`, `move` and `up` take canvas points and a
// pointer id, and convert the point to window pixels before passing it on. They act on the shared
// pointer input, which the base fixture clears around each test. The last tests use its `click`,
// `press` and `release`, which choose the point themselves from an element and return an error
// when it cannot be reached.
class PointerTest : public UiFixture {
protected:
    ui::PointerInput& input = ui::PointerInput::current();
    void down(Vec2 p, int id = 0) { input.down(id, px(p)); }
    void move(Vec2 p, int id = 0) { input.move(id, px(p)); }
    void up(Vec2 p, int id = 0) { input.up(id, px(p)); }
};

// The argument is left empty: a test fills in `arg` itself, or leaves it so that the slider's
// value is passed.
Binding ping(Recorder& r, const char* op = "Ping") {
    return Binding{&r.game_object(), &type_of<Recorder>(), op, {}};
}

} // namespace

TEST_F(PointerTest, AClickIsADownAndAnUpOnTheSameButton) {
    GameObject& c = canvas();
    Button& play = button("Play", c, {640, 360});
    Button& quit = button("Quit", c, {640, 200});

    down({640, 360});
    EXPECT_TRUE(play.pressed);
    EXPECT_TRUE(play.selected) << "pressing a button selects it";
    up({640, 360});
    EXPECT_FALSE(play.pressed);
    EXPECT_EQ(count("Play.Ping"), 1u);

    down({640, 360});
    up({640, 200}); // slid off onto another button
    EXPECT_FALSE(play.pressed);
    EXPECT_EQ(count("Play.Ping"), 1u) << "lifted elsewhere: no click";
    EXPECT_EQ(count("Quit.Ping"), 0u) << "nor on what it was lifted over";

    // A button that is not interactable neither clicks nor shows as pressed.
    quit.interactable = false;
    tap({640, 200});
    EXPECT_EQ(count("Quit.Ping"), 0u);
    EXPECT_FALSE(quit.pressed);
    // Made interactable again, so only the group on the canvas can stop the next tap.
    quit.interactable = true;
    c.add_component<UiGroup>().interactable = false;
    tap({640, 200});
    EXPECT_EQ(count("Quit.Ping"), 0u) << "a locked group locks the buttons in it";
}

TEST_F(PointerTest, HeldButtonsCallPressAndReleaseAndLetGoWhenHidden) {
    GameObject& c = canvas();
    Button& gas = button("Gas", c, {1100, 100});
    auto& rec = *gas.game_object().get_component<Recorder>();
    gas.onPress.push_back(ping(rec, "PingInt"));
    // 1 for press and 0 for release let the journal show which of the two lists ran, and in what
    // order.
    gas.onPress.back().arg = 1;
    gas.onRelease.push_back(ping(rec, "PingInt"));
    gas.onRelease.back().arg = 0;

    // The press belongs to pointer 3, so pointer 4 going down and up elsewhere must not release
    // it.
    down({1100, 100}, 3);
    EXPECT_THAT(entries("Gas.PingInt"), ::testing::ElementsAre("Gas.PingInt 1"));
    down({640, 360}, 4); // a second finger elsewhere changes nothing
    up({640, 360}, 4);
    EXPECT_TRUE(gas.pressed);
    // Hiding the button releases it at once, without a step or an up event, and runs its release
    // bindings.
    gas.game_object().set_active(false);
    EXPECT_FALSE(gas.pressed);
    EXPECT_THAT(entries("Gas.PingInt"), ::testing::ElementsAre("Gas.PingInt 1", "Gas.PingInt 0"));
    // The finger lifts after the button has already let go, so no second release may be recorded.
    up({1100, 100}, 3);
    EXPECT_EQ(entries("Gas.PingInt").size(), 2u) << "released once only";
}

TEST_F(PointerTest, ASliderFollowsThePointerAndReportsEachChange) {
    GameObject& c = canvas();
    GameObject& track = panel("Volume", c, {640, 360}, {200, 20}); // x 540..740
    auto& rec = track.add_component<Recorder>();
    auto& s = track.add_component<Slider>();
    s.minValue = 0;
    s.maxValue = 10;
    s.wholeNumbers = true;
    s.onValueChanged.push_back(ping(rec, "PingInt"));

    // (590 - 540) / 200 = 0.25 of the range 0 to 10, which is 2.5, and whole numbers round it to
    // 3.
    down({590, 360}); // a quarter along
    EXPECT_FLOAT_EQ(s.value(), 3) << "2.5 rounded";
    move({740, 360});
    // Clamped to 10, the value the slider already has, so the binding is not called again.
    move({900, 360}); // beyond the end
    up({900, 360});
    EXPECT_FLOAT_EQ(s.value(), 10);
    EXPECT_THAT(entries("Volume.PingInt"),
                ::testing::ElementsAre("Volume.PingInt 3", "Volume.PingInt 10"))
        << "the value goes to the binding; no call when it did not change";

    s.interactable = false;
    // The left end would set 0 if the slider still took input.
    tap({540, 360});
    EXPECT_FLOAT_EQ(s.value(), 10);
}

TEST_F(PointerTest, AJoystickGivesTwoAxesByItsName) {
    GameObject& c = canvas();
    GameObject& pad = panel("Pitch", c, {200, 200}, {200, 200});
    auto& stick = pad.add_component<Joystick>();
    // With no `joystickName` set, the stick is found by its object's name.
    EXPECT_EQ(Joystick::find("Pitch"), &stick);
    EXPECT_EQ(Joystick::axes("Yaw"), Vec2(0, 0)) << "an unknown name reads as centred";

    // The pad's centre is (200, 200) and its radius 100, so the offset (-50, 50) reads as (-0.5,
    // 0.5).
    down({150, 250}, 7); // left and up, half way
    EXPECT_FLOAT_EQ(Joystick::axes("Pitch").x, -0.5f);
    EXPECT_FLOAT_EQ(stick.axis("Vertical"), 0.5f);
    move({500, 200}, 7); // far right: held to the edge of the circle
    EXPECT_FLOAT_EQ(stick.axis("Horizontal"), 1);
    stick.deadZone = 0.2f;
    // 10 of 100 units is 0.1, less than the dead zone of 0.2.
    move({210, 200}, 7);
    EXPECT_EQ(stick.direction(), Vec2(0, 0)) << "inside the dead zone";
    // The corner gives (-1, -1), about 1.41 long, which is cut back to length 1.
    move({100, 100}, 7);
    EXPECT_NEAR(glm::length(stick.direction()), 1, 1e-5f);
    up({100, 100}, 7);
    EXPECT_EQ(Joystick::axes("Pitch"), Vec2(0, 0));

    stick.joystickName = "Steer";
    EXPECT_EQ(Joystick::find("Steer"), &stick);
    // Held from code without a pointer. The vector has length 5 and is scaled to the unit circle,
    // giving (0.6, 0.8).
    stick.hold({3, 4});
    EXPECT_FLOAT_EQ(Joystick::axes("Steer").x, 0.6f);
    pad.set_active(false);
    EXPECT_EQ(Joystick::find("Steer"), nullptr);
    EXPECT_FLOAT_EQ(stick.horizontal, 0) << "a hidden stick lets go";
}

TEST_F(PointerTest, DraggingAcrossAScrollViewScrollsItInsteadOfClicking) {
    GameObject& c = canvas();
    GameObject& view = panel("List", c, {640, 360}, {400, 100}); // x 440..840
    GameObject& content = element("Content", view, {600, 50}, {1200, 100});
    button("Level1", content, {50, 50});
    auto& scroll = view.add_component<ScrollView>();
    scroll.content = &content;

    // The centre of Level1, at 440 + 50, so the gesture begins as a press on that button.
    down({490, 360});
    move({495, 360}); // a small wobble is still a press
    EXPECT_TRUE(content.child(0)->get_component<Button>()->pressed);
    move({290, 360}); // 200 left: a quarter of the 800 it can scroll
    // Once the drag becomes a scroll, the button loses its press, so lifting the pointer cannot
    // click it.
    EXPECT_FALSE(content.child(0)->get_component<Button>()->pressed);
    up({290, 360});
    // Travel counts from where the pointer went down, including the wobble: (490 - 290) / 800 =
    // 0.25.
    EXPECT_NEAR(scroll.horizontal_normalized_position(), 0.25f, 1e-5f);
    EXPECT_EQ(count("Level1.Ping"), 0u) << "a scroll is not a click";
}

TEST_F(PointerTest, TheDriverActsWhereAPointerWouldAndSaysWhyItCannot) {
    GameObject& c = canvas();
    Button& play = button("Play", c, {640, 360}, {200, 80});
    GameObject& caption = panel("Caption", play.game_object(), {100, 40}, {150, 30});
    // The caption catches no pointers itself, so a click aimed at it lands on the button behind,
    // which is accepted because that is its parent.
    caption.get_component<ui::Image>()->raycastTarget = false;

    ASSERT_TRUE(input.click(play.game_object()).ok());
    EXPECT_EQ(count("Play.Ping"), 1u);
    ASSERT_TRUE(input.last_point().has_value());
    EXPECT_EQ(*input.last_point(), Vec2(640, 360)) << "at the element's centre";
    ASSERT_TRUE(input.click(caption).ok()) << "a part of a button clicks the button";
    EXPECT_EQ(count("Play.Ping"), 2u);

    // Half covered: the pointer goes to an uncovered part.
    GameObject& sheet = panel("Sheet", c, {590, 360}, {100, 80});
    ASSERT_TRUE(input.click(play.game_object()).ok());
    EXPECT_EQ(count("Play.Ping"), 3u);
    EXPECT_GT(input.last_point()->x, 640);
    // Now x 440 to 740 and y 310 to 410, which covers all of Play.
    sheet.get_component<UiRect>()->size = {300, 100};
    Status s = input.click(play.game_object());
    ASSERT_FALSE(s.ok());
    EXPECT_THAT(s.error().message, ::testing::HasSubstr("covered by 'Canvas/Sheet'"));
    EXPECT_EQ(count("Play.Ping"), 3u);
    sheet.set_active(false);

    // Press and release: held, then lifted over it, which is a click.
    ASSERT_TRUE(input.press(play.game_object()).ok());
    EXPECT_TRUE(play.pressed);
    // Pressed through the button and released through its caption: both resolve to the same
    // handler, so it counts as a click.
    ASSERT_TRUE(input.release(caption).ok());
    EXPECT_FALSE(play.pressed);
    EXPECT_EQ(count("Play.Ping"), 4u);

    // Play now spans x 1400 to 1600, past the window's right edge at 1280.
    play.game_object().transform().local_position = {1500, 360, 0};
    EXPECT_THAT(input.click(play.game_object()).error().message,
                ::testing::HasSubstr("outside the window"));
    // The button is still outside the window, yet the error names the inactive state, so that
    // reason takes precedence.
    play.game_object().set_active(false);
    EXPECT_THAT(input.click(play.game_object()).error().message,
                ::testing::HasSubstr("not active"));
    // A bare canvas has neither an image nor a handler to receive a press.
    EXPECT_THAT(input.press(c).error().message, ::testing::HasSubstr("takes no pointer input"));
}

TEST_F(PointerTest, TheDriverCannotClickWhatIsScrolledOutOfView) {
    GameObject& c = canvas();
    GameObject& view = panel("List", c, {640, 360}, {400, 100});
    GameObject& content = element("Content", view, {600, 50}, {1200, 100});
    Button& far = button("Level9", content, {1150, 50});
    auto& scroll = view.add_component<ScrollView>();
    scroll.content = &content;
    // The button's centre is at 440 + 1150 = 1590, which is outside the window too, but the
    // message must name the clipping because scrolling can cure it.
    EXPECT_THAT(input.click(far.game_object()).error().message,
                ::testing::HasSubstr("scrolled or clipped out of view"));
    scroll.set_horizontal_normalized_position(1);
    EXPECT_TRUE(input.click(far.game_object()).ok());
    EXPECT_EQ(count("Level9.Ping"), 1u);
}
