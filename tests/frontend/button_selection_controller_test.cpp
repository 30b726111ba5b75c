// The saved-level highlight on a level list: which button it selects and scrolls to, its presses
// in every frame of its 1.5 s, and a saved level that has no button in the list.

#include "frontend/button_selection_controller.h"
#include "frontend/frontend_fixture.h"
#include "platform/ui/scroll_view.h"
#include "progress/keys.h"

namespace sky::test {
namespace {

using frontend::ButtonSelectionController;

class Highlight : public FrontendFixture {
protected:
    /// A list of `count` buttons in a scroll view; button i calls Presses.PingInt(i). Locked
    /// entries (`locked` of them from the end) take no input. In a closed panel, the list waits
    /// for the panel to open.
    void list(int count, int locked = 0, float scrolled = 0, bool in_closed_panel = false) {
        root = in_closed_panel ? "Panel/List" : "List";
        ObjectBuilder content("Content");
        std::vector<content::Path> buttons;
        for (int i = 0; i < count; ++i) {
            const std::string name = "Level" + std::to_string(i);
            content.child(ObjectBuilder(name).component(
                "Button", {{"interactable", i < count - locked},
                           {"onClick", {content::binding("Presses", "Recorder", "PingInt", i)}}}));
            buttons.push_back(content::Path(root) / "Content" / name);
        }
        ObjectBuilder list("List");
        list.component("ScrollView", {{"content", content::ref(content::Path(root) / "Content")},
                                      {"horizontalNormalizedPosition", scrolled}})
            .component("ButtonSelectionController", {{"m_buttons", content::refs(buttons)}})
            .child(content);
        SceneBuilder scene("MainMenu");
        scene.object(ObjectBuilder("Presses").component("Recorder"));
        if (in_closed_panel)
            scene.object(ObjectBuilder("Panel").inactive().child(list));
        else
            scene.object(list);
        load(scene);
    }
    ButtonSelectionController& highlight() {
        return *engine.find_path(root)->get_component<ButtonSelectionController>();
    }
    ScrollView& view() { return *engine.find_path(root)->get_component<ScrollView>(); }
    Button* button(int i) {
        return engine.find_path(root + "/Content/Level" + std::to_string(i))
            ->get_component<Button>();
    }
    static std::vector<std::string> presses() { return entries("Presses.PingInt"); }

    std::string root = "List";
};

struct Saved {
    int level; ///< saved under "LevelToLoad"; -1: nothing saved
    int count;
    float target;
    friend void PrintTo(const Saved& s, std::ostream* os) {
        *os << "level " << s.level << " of " << s.count;
    }
};

class HighlightTarget : public Highlight, public ::testing::WithParamInterface<Saved> {};

TEST_P(HighlightTarget, SelectsTheSavedLevelAndScrollsItIntoViewAtOnce) {
    const Saved s = GetParam();
    if (s.level >= 0) store().set_int(progress::keys::level_to_load, s.level);
    list(s.count, 0, 0.5f);
    const int index = std::max(s.level, 0);
    EXPECT_EQ(ui::selected_button(), button(index));
    EXPECT_TRUE(button(index)->selected);
    EXPECT_EQ(highlight().m_index, index);
    EXPECT_FLOAT_EQ(highlight().m_verticalPosition, s.target);
    EXPECT_FLOAT_EQ(highlight().m_horizontalPosition, s.target);
    EXPECT_FLOAT_EQ(view().horizontal_normalized_position(), s.target)
        << "reached before the first frame";
}

// The target is index / count: the last of fifteen stops short of the right end.
INSTANTIATE_TEST_SUITE_P(Lists, HighlightTarget,
                         ::testing::Values(Saved{-1, 15, 0.0f}, Saved{0, 15, 0.0f},
                                           Saved{7, 15, 7.0f / 15}, Saved{14, 15, 14.0f / 15},
                                           Saved{29, 30, 29.0f / 30}));

TEST_F(Highlight, PressesTheSavedButtonEveryFrameForOneAndAHalfSecondsThenSwitchesOff) {
    store().set_int(progress::keys::level_to_load, 14);
    list(15, /*locked=*/1); // the saved level is still locked: it is pressed all the same
    run_for(1.0);
    EXPECT_EQ(presses().size(), 60u);
    run_for(1.0);
    // One press in each of the 90 frames of the first 1.5 s, the last in the frame the switch-off
    // falls in; none after.
    const auto all = presses();
    EXPECT_EQ(all.size(), 90u);
    EXPECT_EQ(std::count(all.begin(), all.end(), "Presses.PingInt 14"), 90);
    EXPECT_FALSE(highlight().enabled());
    EXPECT_EQ(ui::selected_button(), button(14)) << "the selection stays";
}

TEST_F(Highlight, StartsWhenItsListFirstOpens) {
    store().set_int(progress::keys::level_to_load, 4);
    list(15, 0, 0, /*in_closed_panel=*/true);
    run_for(3);
    EXPECT_TRUE(presses().empty());
    EXPECT_EQ(ui::selected_button(), nullptr);
    engine.find_path("Panel")->set_active(true);
    run_for(1.0);
    EXPECT_EQ(ui::selected_button(), button(4));
    EXPECT_FLOAT_EQ(view().horizontal_normalized_position(), 4.0f / 15);
    EXPECT_TRUE(highlight().enabled()) << "its 1.5 s count from the opening";
    run_for(1.0);
    EXPECT_FALSE(highlight().enabled());
    // One in the frame it opens in (its start and first update share that frame), then one in
    // each of the 90 frames of its 1.5 s.
    EXPECT_EQ(presses().size(), 91u);
}

TEST_F(Highlight, HoldsTheListOnTheTargetUntilItSwitchesOff) {
    store().set_int(progress::keys::level_to_load, 9);
    list(15);
    step(10);
    view().set_horizontal_normalized_position(0.1f); // the player drags the list
    step();
    EXPECT_FLOAT_EQ(view().horizontal_normalized_position(), 9.0f / 15) << "pulled back";
    button(2)->Select();
    step();
    EXPECT_EQ(ui::selected_button(), button(9)) << "and the saved level selected again";
    run_for(1.5);
    view().set_horizontal_normalized_position(0.1f);
    button(2)->Select();
    run_for(1);
    EXPECT_FLOAT_EQ(view().horizontal_normalized_position(), 0.1f) << "free after 1.5 s";
    EXPECT_EQ(ui::selected_button(), button(2));
}

TEST_F(Highlight, TheSwitchOffRunsOnGameTime) {
    store().set_int(progress::keys::level_to_load, 3);
    list(15);
    engine.clock().set_time_scale(0.5f);
    run_for(2.9);
    EXPECT_TRUE(highlight().enabled());
    run_for(0.2);
    EXPECT_FALSE(highlight().enabled());
}

struct Outside {
    int level;
    int count;
    friend void PrintTo(const Outside& o, std::ostream* os) {
        *os << "level " << o.level << " of " << o.count;
    }
};

class HighlightOutside : public Highlight, public ::testing::WithParamInterface<Outside> {};

TEST_P(HighlightOutside, ASavedLevelWithoutAButtonSelectsScrollsAndPressesNothing) {
    const Outside o = GetParam();
    store().set_int(progress::keys::level_to_load, o.level);
    list(o.count, 0, 0.3f);
    run_for(2);
    EXPECT_EQ(ui::selected_button(), nullptr);
    EXPECT_FLOAT_EQ(view().horizontal_normalized_position(), 0.3f);
    EXPECT_TRUE(presses().empty());
    EXPECT_FALSE(highlight().enabled()) << "it switches itself off as usual";
}

// A Sci-Fi level saved while the Classic list is shown, one past the end, a damaged negative
// value, and a list with no buttons.
INSTANTIATE_TEST_SUITE_P(Lists, HighlightOutside,
                         ::testing::Values(Outside{30, 15}, Outside{15, 15}, Outside{-3, 15},
                                           Outside{0, 0}));

} // namespace
} // namespace sky::test
