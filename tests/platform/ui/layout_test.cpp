// Canvas layout, hit testing and the list of what the renderer draws.

#include "platform/ui/scroll_view.h"
#include "platform/ui/slider.h"
#include "ui_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

// Builds small canvases and compares three views of them: where elements land in the window, which
// element a pointer hits, and what the draw list holds. Canvas points have y going up from the
// bottom left, while window pixels have y going down, so tests convert points with `px` before hit
// testing. Rectangles are worked out by hand from centres and sizes. Most checks follow a change
// directly with no `step`, so layout must reflect the current state whenever it is asked for.
class LayoutTest : public UiFixture {};

::testing::AssertionResult Near(const ScreenRect& a, const ScreenRect& b, float eps = 0.01f) {
    // Position and size must each agree within `eps`, an absolute tolerance in pixels.
    if (std::abs(a.x - b.x) <= eps && std::abs(a.y - b.y) <= eps && std::abs(a.w - b.w) <= eps &&
        std::abs(a.h - b.h) <= eps)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "{" << a.x << ", " << a.y << ", " << a.w << ", " << a.h << "} vs {" << b.x << ", "
           << b.y << ", " << b.w << ", " << b.h << "}";
}

// An object that cannot be placed fails the test and yields an empty rectangle, so the optional is
// not read while empty.
ScreenRect screen_rect(const GameObject& o, Vec2 window) {
    auto p = ui::place(o, window);
    EXPECT_TRUE(p.has_value());
    return p ? p->space.to_screen(p->layout.rect) : ScreenRect{};
}

} // namespace

TEST_F(LayoutTest, TheReferenceSizeFitsTheWindowAndAnchorsFollowItsEdges) {
    GameObject& c = canvas();
    // A 100x50 badge 10 units in from the top right corner.
    GameObject& badge = object("Badge", &c);
    auto& r = badge.add_component<UiRect>();
    // With the pivot in the same corner as the anchors, the position below is the offset between
    // the two top right corners; y goes up, so -10 moves the badge down.
    r.anchorMin = r.anchorMax = r.pivot = {1, 1};
    r.size = {100, 50};
    badge.transform().local_position = {-10, -10, 0};

    struct Case {
        Vec2 window;
        float scale;
        ScreenRect badge;
    };
    // The scale is the smaller of width / 1280 and height / 720. For 2400x1080 that is min(1.875,
    // 1.5) = 1.5, so the badge is 150 wide with a margin of 15 and starts at 2400 - 15 - 150 =
    // 2235.
    const Case cases[] = {
        {{1280, 720}, 1, {1170, 10, 100, 50}},
        {{1920, 1080}, 1.5f, {1755, 15, 150, 75}},
        {{2400, 1080}, 1.5f, {2235, 15, 150, 75}}, // wider: the canvas grows sideways
        {{640, 720}, 0.5f, {585, 5, 50, 25}},      // narrower: scaled to the width
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << k.window.x << "x" << k.window.y);
        const ui::CanvasSpace s = c.get_component<Canvas>()->space(k.window);
        EXPECT_FLOAT_EQ(s.scale, k.scale);
        EXPECT_TRUE(Near(screen_rect(badge, k.window), k.badge));
    }
}

TEST_F(LayoutTest, StretchedChildrenFillTheirParentAndScaleWithIt) {
    GameObject& c = canvas();
    GameObject& bar = element("Bar", c, {640, 100}, {400, 40});
    bar.transform().local_scale = {0.5f, 2, 1}; // about its centre
    GameObject& fill = object("Fill", &bar);
    auto& r = fill.add_component<UiRect>();
    r.stretch();
    // On a stretched element the size is added to the parent's: 400 - 20 = 380 by 40 - 10 = 30,
    // which the bar's scale turns into 190 by 60.
    r.size = {-20, -10}; // 10 and 5 units of margin on each side, before the bar's scale
    GameObject& bare = object("Bare", &bar); // no UiRect: fills its parent
    const Vec2 w{1280, 720};
    // The bar scales to 200 by 80 around (640, 100), so its left edge is at 640 - 100 = 540 and
    // its top at 720 - 140 = 580.
    EXPECT_TRUE(Near(screen_rect(bar, w), {540, 580, 200, 80}));
    EXPECT_TRUE(Near(screen_rect(fill, w), {545, 590, 190, 60}));
    EXPECT_TRUE(Near(screen_rect(bare, w), screen_rect(bar, w)));
}

TEST_F(LayoutTest, PointersHitTheTopmostActiveElementThatCatchesThem) {
    GameObject& c = canvas();
    // Under spans 100 to 300 on both axes and Over 150 to 350. Child is placed from Under's bottom
    // left corner, so it spans 100 to 140.
    Button& under = button("Under", c, {200, 200}, {200, 200});
    Button& over = button("Over", c, {250, 250}, {200, 200}); // later sibling: on top
    Button& child = button("Child", under.game_object(), {20, 20}, {40, 40});
    const Engine& e = engine;
    auto hit = [&](Vec2 p) { return ui::hit_test(e, px(p), {1280, 720}).element; };

    EXPECT_EQ(hit({300, 300}), &over.game_object()) << "where both are, the later one";
    EXPECT_EQ(hit({120, 120}), &child.game_object()) << "a child is on top of its parent";
    EXPECT_EQ(hit({120, 280}), &under.game_object());
    EXPECT_EQ(hit({600, 600}), nullptr);

    over.game_object().set_active(false);
    // x 300 is exactly Under's right edge, so this also requires the edge to count as inside.
    EXPECT_EQ(hit({300, 230}), &under.game_object()) << "inactive elements take nothing";
    over.game_object().set_active(true);
    over.game_object().get_component<ui::Image>()->raycastTarget = false;
    EXPECT_EQ(hit({300, 230}), &over.game_object()) << "its button still takes pointers";
    // The image stopped catching pointers above, so disabling the button removes the last thing on
    // Over that does.
    over.set_enabled(false);
    EXPECT_EQ(hit({300, 230}), &under.game_object()) << "with neither, pointers pass through";
    over.set_enabled(true);
    // The button is enabled again, so only the group's setting can let the pointer through here.
    over.game_object().add_component<UiGroup>().blocksRaycasts = false;
    EXPECT_EQ(hit({300, 230}), &under.game_object());
}

TEST_F(LayoutTest, AHitFindsTheHandlerAboveWhatWasHitAndPanelsWithoutOneBlock) {
    GameObject& c = canvas();
    Button& b = button("Play", c, {640, 360}, {200, 80});
    // (100, 40) is the middle of the 200 by 80 button, so the label is centred on the canvas point
    // tested below.
    GameObject& label =
        panel("Label", b.game_object(), {100, 40}, {100, 30}); // an image, no handler
    const Engine& e = engine;
    ui::Hit h = ui::hit_test(e, px({640, 360}), {1280, 720});
    EXPECT_EQ(h.element, &label);
    EXPECT_EQ(h.handler, &b.game_object()) << "the label's press goes to its button";

    GameObject& cover = panel("Cover", c, {640, 360}, {1280, 720}); // a modal backdrop
    h = ui::hit_test(e, px({640, 360}), {1280, 720});
    EXPECT_EQ(h.element, &cover);
    // The search for a handler goes up through parents and not to siblings, so the button beneath
    // is not found.
    EXPECT_EQ(h.handler, nullptr);
    tap({640, 360});
    EXPECT_EQ(count("Play.Ping"), 0u) << "the backdrop keeps the press from the button under it";
}

TEST_F(LayoutTest, CanvasesStackBySortOrderThenSceneOrder) {
    GameObject& top = canvas("Overlay");
    // This canvas is created first, so scene order alone would put it at the bottom.
    top.get_component<Canvas>()->sortOrder = 5;
    GameObject& hud = canvas("Hud");
    Button& on_top = button("A", top, {640, 360});
    Button& below = button("B", hud, {640, 360});
    const Engine& e = engine;
    EXPECT_EQ(ui::hit_test(e, px({640, 360}), {1280, 720}).element, &on_top.game_object());
    std::vector<const GameObject*> order;
    for (const CanvasItem& i : ui::visible_items(engine, {1280, 720}))
        order.push_back(i.object);
    // The list runs from back to front, the reverse of the order in which a pointer finds
    // elements.
    EXPECT_THAT(order, ::testing::ElementsAre(&below.game_object(), &on_top.game_object()));
    // Now below the other canvas, whose sort order was left at its default.
    top.get_component<Canvas>()->sortOrder = -1;
    EXPECT_EQ(ui::hit_test(e, px({640, 360}), {1280, 720}).element, &below.game_object());
}

TEST_F(LayoutTest, TheDrawListHasWhatIsShownInOrderWithItsState) {
    GameObject& c = canvas();
    GameObject& backdrop = panel("Backdrop", c, {640, 360}, {1280, 720});
    GameObject& hidden = panel("Hidden", c, {100, 100}, {10, 10});
    hidden.set_active(false);
    GameObject& faded = panel("Faded", c, {640, 600}, {100, 100});
    faded.add_component<UiGroup>().alpha = 0.5f;
    GameObject& bar = panel("Bar", faded, {50, 50}, {100, 20});
    auto* img = bar.get_component<ui::Image>();
    img->fillMethod = FillMethod::horizontal;
    img->set_fill_amount(0.25f);
    bar.add_component<UiGroup>().alpha = 0.5f;
    auto& label = object("Caption", &c).add_component<Text>();
    label.text = "Speed";
    object("Off", &c).add_component<Text>().set_enabled(false);
    Button& b = button("Pause", c, {1200, 680});
    b.interactable = false;

    const std::vector<CanvasItem> items = ui::visible_items(engine, {1280, 720});
    std::vector<const GameObject*> order;
    for (const CanvasItem& i : items)
        order.push_back(i.object);
    // Parents come before their children and siblings keep scene order. The inactive panel and the
    // disabled text are left out.
    EXPECT_THAT(order, ::testing::ElementsAre(&backdrop, &faded, &bar, &label.game_object(),
                                              &b.game_object()));
    EXPECT_FLOAT_EQ(items[1].alpha, 0.5f);
    // Bar's own 0.5 times the 0.5 of Faded above it.
    EXPECT_FLOAT_EQ(items[2].alpha, 0.25f) << "group alphas multiply down the tree";
    // Bar is centred at (640, 600) and 100 wide, so it starts at x 590 with its top at 720 - 610 =
    // 110; the fill keeps 25 of the 100.
    EXPECT_TRUE(Near(items[2].fill, {590, 110, 25, 20})) << "a quarter of the bar from its left";
    EXPECT_EQ(items[3].kind, CanvasItem::Kind::text);
    EXPECT_EQ(items[3].text->text, "Speed");
    EXPECT_EQ(items[4].tint, b.disabledColor)
        << "a button that is not interactable is drawn dimmed";
}

TEST_F(LayoutTest, AScrollViewSlidesItsContentAndClipsIt) {
    GameObject& c = canvas();
    // Spans x 440 to 840, and the content starts at the same left edge. First is therefore centred
    // at 440 + 50 = 490.
    GameObject& view = panel("List", c, {640, 360}, {400, 100});
    GameObject& content =
        element("Content", view, {600, 50}, {1200, 100}); // 800 wider than the view
    Button& first = button("First", content, {50, 50});
    Button& last = button("Last", content, {1150, 50});
    auto& scroll = view.add_component<ScrollView>();
    scroll.content = &content;
    const Vec2 w{1280, 720};
    const Engine& e = engine;

    EXPECT_FLOAT_EQ(screen_rect(content, w).x, 440) << "position 0: left edges together";
    EXPECT_EQ(ui::hit_test(e, px({490, 360}), w).handler, &first.game_object());
    EXPECT_EQ(ui::hit_test(e, px({1000, 360}), w).element, nullptr)
        << "the part outside the view is clipped";
    size_t drawn = 0;
    for (const CanvasItem& i : ui::visible_items(engine, w))
        drawn += i.object == &last.game_object();
    EXPECT_EQ(drawn, 0u) << "what is scrolled out of view is not drawn";

    scroll.set_horizontal_normalized_position(1);
    EXPECT_FLOAT_EQ(screen_rect(content, w).x, 440 - 800) << "position 1: right edges together";
    // The content now starts at 440 - 800 = -360, which brings Last's centre to -360 + 1150 = 790.
    EXPECT_EQ(ui::hit_test(e, px({790, 360}), w).handler, &last.game_object());
    // Positions beyond either end are clamped, to 1 here and to 0 below.
    scroll.set_horizontal_normalized_position(2);
    EXPECT_FLOAT_EQ(scroll.horizontal_normalized_position(), 1);
    scroll.set_horizontal_normalized_position(-1);
    EXPECT_FLOAT_EQ(scroll.horizontal_normalized_position(), 0);
}
