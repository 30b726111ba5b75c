// Images, sliders, buttons and scroll views as the game and scene files set them.

#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

#include <cmath>

using namespace sky;
using namespace sky::test;

namespace {

// Sets widget values from code and from scene JSON and checks that both routes keep the same
// limits. Values out of range are clamped or ignored, while malformed fields make the whole scene
// fail to parse with a message that names the field or the missing target. `refused` wraps a set
// of fields in a one-object scene and returns that message. Calls made through bindings are
// counted in the recorder's journal, which shows when a change or click was reported and when it
// was not.
class WidgetTest : public UiFixture {
protected:
    // Returns an empty string if the scene is accepted, so the caller's text match fails as well
    // as the check in here.
    std::string refused(const std::string& fields, const std::string& type) {
        auto r = parse_scene(R"({"objects": [{"name": "Hud", "components": [{"type": ")" + type +
                                 R"(", "fields": )" + fields + "}]}]}",
                             "hud.json");
        EXPECT_FALSE(r.ok()) << fields;
        return r.ok() ? "" : r.error().message;
    }
};

} // namespace

TEST_F(WidgetTest, FillAmountsStayWithinZeroAndOne) {
    auto& img = add<ui::Image>("Boost");
    // NaN needs its own case: it compares false with both limits, so an ordinary clamp would let
    // it through.
    const std::pair<float, float> cases[] = {{0.4f, 0.4f}, {-0.3f, 0}, {1.7f, 1},    {0, 0},
                                             {1, 1},       {NAN, 0},   {INFINITY, 1}};
    for (auto [set, read] : cases) {
        img.set_fill_amount(set);
        EXPECT_FLOAT_EQ(img.fill_amount(), read) << set;
    }
    // Draining below empty and refilling starts from 0, as the boost bar does.
    img.set_fill_amount(0.01f);
    // 0.01 - 0.5 has to be stored as 0. Kept as -0.49, it would leave the refill below at -0.39
    // instead of 0.1.
    img.set_fill_amount(img.fill_amount() - 0.5f);
    img.set_fill_amount(img.fill_amount() + 0.1f);
    EXPECT_FLOAT_EQ(img.fill_amount(), 0.1f);

    load_json(
        R"({"objects": [{"name": "Bar", "components": [{"type": "Image", "fields": {"fillAmount": 3}}]}]})");
    const auto& bar = *engine.find_path("Bar")->get_component<ui::Image>();
    EXPECT_FLOAT_EQ(bar.fill_amount(), 1) << "a scene value beyond the range is clamped";
    // The field read by name gives the clamped 1, not the 3 written in the scene.
    EXPECT_EQ(bar.type().find_field("fillAmount")->dump(bar), 1) << "as the driver reads it";
}

TEST_F(WidgetTest, SlidersKeepTheirValueInRangeAndReportChanges) {
    struct Case {
        float min, max;
        bool whole;
        float set, read;
    };
    const Case cases[] = {
        {0, 1, false, 0.25f, 0.25f}, {0, 1, false, -2, 0},
        {0, 1, false, 5, 1},         {0, 300, true, 123.6f, 124},
        {0, 300, true, 301, 300},    {10, 0, false, 12, 10}, // a range written backwards
        {0, 1, false, NAN, 0.5f},                            // ignored
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.min << ".." << k.max << " set " << k.set);
        auto& s = add<Slider>("S");
        s.minValue = k.min;
        s.maxValue = k.max;
        s.wholeNumbers = k.whole;
        // Gives the NaN case a known value to keep; that case expects 0.5 to survive.
        s.set_value(0.5f);
        s.set_value(k.set);
        EXPECT_FLOAT_EQ(s.value(), k.read);
        engine.destroy(s.game_object());
        step();
    }

    auto& rec = add<Recorder>("Sound");
    auto& s = add<Slider>("Volume");
    s.onValueChanged.push_back(Binding{&rec.game_object(), &type_of<Recorder>(), "Ping", {}});
    s.set_value(1);
    s.set_value(3); // clamps to 1: no change
    s.SetValue(0);
    s.set_value_without_notify(0.5f);
    // Only the changes to 1 and to 0 count. The clamped repeat and the silent set add nothing.
    EXPECT_EQ(count("Sound.Ping"), 2u);
    EXPECT_FLOAT_EQ(s.normalized_value(), 0.5f);

    load_json(R"({"objects": [{"name": "Bar", "components": [{"type": "Slider",
                 "fields": {"minValue": 0, "maxValue": 40, "value": 55}}]}]})");
    auto* bar = engine.find_path("Bar")->get_component<Slider>();
    // 55 is limited by the `maxValue` from the same scene object, and 40 of 40 then normalizes to
    // 1.
    EXPECT_FLOAT_EQ(bar->value(), 40);
    EXPECT_FLOAT_EQ(bar->normalized_value(), 1);
}

TEST_F(WidgetTest, ButtonsAreSelectedOneAtATimeAndTheirClickEventRunsFromCode) {
    GameObject& c = canvas();
    Button& a = button("A", c, {100, 100});
    Button& b = button("B", c, {300, 100});
    a.Select();
    // Selection is shared between buttons, so selecting B has to clear A.
    b.Select();
    EXPECT_FALSE(a.selected);
    EXPECT_TRUE(b.selected);
    EXPECT_EQ(ui::selected_button(), &b);
    EXPECT_EQ(b.tint(), b.selectedColor);

    b.interactable = false;
    b.Click();
    EXPECT_EQ(count("B.Ping"), 0u) << "a click needs an interactable button";
    b.InvokeClick();
    EXPECT_EQ(count("B.Ping"), 1u) << "the click event invoked from code runs regardless";
    // `InvokeClick` checks neither `interactable` nor whether the object is active.
    b.game_object().set_active(false);
    b.InvokeClick();
    EXPECT_EQ(count("B.Ping"), 2u);
}

TEST_F(WidgetTest, ButtonsThatClickEachOtherInARingRunEachClickOnce) {
    GameObject& c = canvas();
    Button& a = button("A", c, {100, 100});
    Button& b = button("B", c, {300, 100});
    // Added after the Ping that `button` already bound, so each click is recorded before it passes
    // to the other button.
    a.onClick.push_back(Binding{&b.game_object(), &type_of<Button>(), "InvokeClick", {}});
    b.onClick.push_back(Binding{&a.game_object(), &type_of<Button>(), "InvokeClick", {}});
    LogCapture log;
    a.Click(); // without a guard this recurses until the stack overflows
    EXPECT_EQ(count("A.Ping"), 1u);
    // A pings and invokes B, B pings and invokes A, and that second call on A is refused with a
    // log message.
    EXPECT_EQ(count("B.Ping"), 1u);
    EXPECT_TRUE(log.contains("clicked this button again"));
}

TEST_F(WidgetTest, BadUiValuesInASceneFileAreRefusedWithTheirPlace) {
    EXPECT_THAT(
        refused(R"({"fillMethod": "diagonal"})", "Image"),
        ::testing::HasSubstr(
            R"(field 'fillMethod': expected "none", "horizontal", "vertical" or "radial", got "diagonal")"));
    EXPECT_THAT(refused(R"({"alignment": 3})", "Text"),
                ::testing::HasSubstr("field 'alignment': expected \"topLeft\""));
    EXPECT_THAT(refused(R"({"color": [1, 2, 0]})", "Text"),
                ::testing::HasSubstr("field 'color': colour channels"));
    // Binding targets are looked up while the scene is parsed, and the only object in it is Hud.
    EXPECT_THAT(
        refused(
            R"({"onValueChanged": [{"target": "Nope", "component": "Slider", "op": "SetValue"}]})",
            "Slider"),
        ::testing::HasSubstr("no object at path 'Nope'"));
    EXPECT_THAT(refused(R"({"content": "Missing"})", "ScrollView"),
                ::testing::HasSubstr("field 'content'"));
    // One number where a point needs two: a short list is refused instead of being filled up.
    EXPECT_THAT(refused(R"({"anchorMin": [0]})", "UiRect"),
                ::testing::HasSubstr("field 'anchorMin': expected a list of 2 numbers"));
}
