// The ad networks' test creatives over the game, headless: what is drawn for each kind of
// creative and how it scales to the window, and how the window's pointer reaches the ads before
// the game's UI (window pointer events go in through the input state, as the devices put them).

#include "app/ad_overlay.h"
#include "app/game.h"
#include "platform/adnet/networks.h"
#include "platform/core/fixture.h"
#include "platform/prefs/store.h"
#include "platform/render/renderer.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/pointer_input.h"
#include "platform/ui/rect.h"

#include <cmath>
#include <fstream>

using namespace sky;
using namespace sky::app;
using namespace sky::test;

namespace {

namespace net = adnet::primary;

// Boots a whole headless Game on an empty scene for each test, so the only buttons and ads are
// those the test adds. Time moves only through game->frame(), at 60 frames a second: the networks'
// answers and queued pointer events both need a frame before their effect can be seen.
class AdOverlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        journal().clear();
        // The pointer state is shared by the whole process, so a press left held by an earlier
        // test has to be dropped here.
        ui::PointerInput::current().cancel_all();
        std::filesystem::create_directories(dir);
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before boot() reads it.
        std::ofstream(dir / "scene.json") << R"({"scene":"ads overlay","objects":[]})";
        type_of<Recorder>();
        Options o;
        o.headless = true;
        o.scene = (dir / "scene.json").string();
        o.data_dir = dir / "data";
        o.device_memory_mb = 4096;
        game = std::make_unique<Game>(o);
        Status s = game->boot();
        ASSERT_TRUE(s.ok()) << s.error().message;
    }
    void TearDown() override {
        ui::PointerInput::current().cancel_all();
        // The ads are released while the game still exists. The directory is removed last, once
        // the game and the preferences store that may use it are gone.
        held_ads.clear();
        game.reset();
        prefs::install(nullptr);
        std::filesystem::remove_all(dir);
        journal().clear();
    }

    static net::Network& primary() { return adnet::primary_network(); }
    static adnet::secondary::Network& secondary() { return adnet::secondary_network(); }

    void run(double seconds) {
        // Rounds instead of truncating: (6 - 1.0 / 60) * 60 should be 359 but can come out just
        // below it, and a plain cast would then lose a frame.
        for (int i = 0; i < static_cast<int>(std::lround(seconds * 60)); ++i)
            game->frame();
    }

    // ---- the game's UI beneath the ads ----

    GameObject& canvas() {
        // Made on first use and shared by all buttons of a test. The engine owns the object, so
        // the pointer is good only while the game lives.
        if (!canvas_) {
            canvas_ = &game->engine().create_object("Canvas");
            canvas_->add_component<Canvas>();
        }
        return *canvas_;
    }
    /// A button centred on `window` pixels (the canvas is 1280x720, y up); a click pings
    /// "<name>.Ping".
    Button& button(const std::string& name, Vec2 window, Vec2 size = {160, 60}) {
        GameObject& o = game->engine().create_object(name, &canvas());
        auto& r = o.add_component<UiRect>();
        r.anchorMin = r.anchorMax = {0, 0};
        r.size = size;
        // Window y runs down and canvas y runs up, so {1240, 40} in the window becomes {1240, 680}
        // here. With both anchors at the bottom left corner, the position can be given in canvas
        // pixels.
        o.transform().local_position = {window.x, 720 - window.y, 0};
        o.add_component<ui::Image>();
        auto& rec = o.add_component<Recorder>();
        auto& b = o.add_component<Button>();
        b.onClick.push_back(Binding{&rec.game_object(), &type_of<Recorder>(), "Ping", {}});
        return b;
    }
    // Compares whole entries, so a click on "UnderRect" is not counted for "Under".
    static size_t pings(const std::string& name) {
        size_t n = 0;
        for (auto& e : journal())
            n += e == name + ".Ping";
        return n;
    }
    /// A pointer event as the window's devices queue it; it goes through at the next frame.
    static void pointer(DevicePointerEvent::Kind kind, Vec2 at, int id = 0) {
        input().pointer({kind, at, id});
    }
    // Press and lift are queued together and handled in the same frame, which is enough for a
    // click.
    void tap(Vec2 at, int id = 0) {
        pointer(DevicePointerEvent::Kind::down, at, id);
        pointer(DevicePointerEvent::Kind::up, at, id);
        game->frame();
    }

    // ---- ads, straight from the networks ("always" profile: a load fills within a second) ----

    void banner() {
        auto b = primary().create_banner(net::test_banner_id, primary().adaptive_full_width(),
                                         net::Position::bottom);
        b->load();
        held_ads.push_back(b);
        // The extra 0.2 s leaves room for the load, which fills within a second.
        run(1.2);
    }
    void rectangle() {
        auto b = primary().create_banner(net::test_banner_id, net::AdSize::medium_rectangle(),
                                         net::Position::top_right);
        b->load();
        held_ads.push_back(b);
        run(1.2);
    }
    // Leaves the ad just shown, with no frame run after it. `kind` matters only for the primary
    // network; the secondary one has a single placement here.
    void show(const std::string& network, const std::string& kind) {
        if (network == "secondary") {
            // A test may show several secondary ads with the same network, which is initialized
            // only the first time.
            if (!secondary().initialized()) {
                secondary().initialize("game", true, nullptr);
                run(0.6);
            }
            secondary().load("placement", nullptr);
            run(1.2);
            secondary().show("placement", nullptr);
        } else if (kind == "rewarded") {
            auto ad = primary().create_rewarded(net::test_rewarded_id);
            ad->load();
            held_ads.push_back(ad);
            run(1.2);
            ad->show();
        } else {
            auto ad = primary().create_interstitial(net::test_interstitial_id);
            ad->load();
            held_ads.push_back(ad);
            run(1.2);
            ad->show();
        }
    }
    static bool fullscreen_up() {
        for (auto& ad : ads_in_window({1280, 720}))
            if (ad.fullscreen()) return true;
        return false;
    }

    // The test's name is part of the path, so tests running side by side do not share or delete
    // each other's files.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("skyway_ad_overlay_" +
         std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<Game> game;
    GameObject* canvas_ = nullptr;
    // Keeps the ads alive after the helper that made them returns. A shared_ptr<void> can hold
    // banners and full-screen ads alike and still destroys each as its own type.
    std::vector<std::shared_ptr<void>> held_ads;
};

// ---- what is drawn ----

UiDrawList drawn(Vec2 window) {
    // The list holds the ads alone, without the game's canvases. The window size has to be set
    // before draw(), which scales the ads to it.
    UiDrawList list;
    list.screen = window;
    AdOverlay::current().draw(list);
    return list;
}

// Allows half a pixel on each number, since scaling can put edges between pixels.
bool near(Vec4 a, Vec4 b) {
    return std::abs(a.x - b.x) < 0.5f && std::abs(a.y - b.y) < 0.5f && std::abs(a.z - b.z) < 0.5f &&
           std::abs(a.w - b.w) < 0.5f;
}
// Rectangles are x, y, width, height from the top left corner, with the same half pixel of slack.
bool inside(Vec4 r, Vec4 in) {
    return r.x >= in.x - 0.5f && r.y >= in.y - 0.5f && r.x + r.z <= in.x + in.z + 0.5f &&
           r.y + r.w <= in.y + in.w + 0.5f;
}
/// The index of the first rect item at `r`, or -1.
int rect_at(const UiDrawList& l, Vec4 r) {
    // Items are in drawing order, so a higher index means drawn later and on top. The tests
    // compare these indices to tell what covers what.
    for (size_t i = 0; i < l.items.size(); ++i)
        if (l.items[i].kind == UiDrawItem::Kind::rect && near(l.items[i].rect, r))
            return static_cast<int>(i);
    return -1;
}
/// The text items inside `area` whose text has every one of `parts`.
std::vector<const UiDrawItem*> texts(const UiDrawList& l, Vec4 area,
                                     std::initializer_list<std::string> parts) {
    // The results point into the list that was passed in, so it must outlive them and stay
    // unchanged.
    std::vector<const UiDrawItem*> out;
    for (const UiDrawItem& i : l.items) {
        if (i.kind != UiDrawItem::Kind::text || !inside(i.rect, area)) continue;
        bool all = true;
        for (const std::string& p : parts)
            all = all && i.text.find(p) != std::string::npos;
        if (all) out.push_back(&i);
    }
    return out;
}

// Each row: the window, and how many of its pixels one pixel of the networks' 1280x720 screen is.
struct Window {
    Vec2 size;
    float sx, sy;
};
// The last window has another shape than the networks' screen: x stays at 1 while y grows by
// 1024/720, so the two axes have to be scaled separately.
const Window windows[] = {{{1280, 720}, 1, 1},
                          {{1920, 1080}, 1.5f, 1.5f},
                          {{640, 360}, 0.5f, 0.5f},
                          {{1280, 1024}, 1, 1024.0f / 720}};

// For example, the bottom banner's y of 630 and height of 90 become 945 and 135 in a window 1080
// high.
Vec4 on(const Window& w, Vec4 r) {
    return {r.x * w.sx, r.y * w.sy, r.z * w.sx, r.w * w.sy};
}

TEST_F(AdOverlayTest, EachKindOfCreativeIsDrawnWhereItsNetworkPutsItScaledToTheWindow) {
    // The banners go up first, so that the full-screen ad has something to be drawn over.
    banner();
    rectangle();
    show("primary", "interstitial");
    run(1.1); // its close button shows after a second
    for (const Window& w : windows) {
        SCOPED_TRACE(testing::Message() << w.size.x << "x" << w.size.y);
        const UiDrawList l = drawn(w.size);
        // The banner is 90 high, so it starts at 720 - 90 = 630. The rectangle is 300 wide, so it
        // starts at 1280 - 300 = 980.
        const Vec4 bottom = on(w, {0, 630, 1280, 90}), corner = on(w, {980, 0, 300, 250}),
                   screen{0, 0, w.size.x, w.size.y};
        const int banner_at = rect_at(l, bottom), rect_at_ = rect_at(l, corner),
                  full_at = rect_at(l, screen);
        ASSERT_GE(banner_at, 0) << "the banner along the bottom, full width";
        ASSERT_GE(rect_at_, 0) << "the medium rectangle at the top right";
        ASSERT_GE(full_at, 0) << "the interstitial over the whole window";
        EXPECT_GT(full_at, banner_at) << "the full-screen ad is drawn over the banners";
        EXPECT_GT(full_at, rect_at_);
        // Each says whose test ad it is: the window holds all three such texts.
        struct Shown {
            Vec4 area;
            const char* label;
            size_t headers;
        };
        for (const Shown& a :
             {Shown{bottom, "Test ad: banner", 1}, Shown{corner, "Test ad: medium rectangle", 1},
              Shown{screen, "Test ad: interstitial", 3}}) {
            auto centred = texts(l, a.area, {a.label});
            ASSERT_EQ(centred.size(), 1u) << a.label;
            EXPECT_EQ(centred[0]->align_x, 0.5f);
            EXPECT_NEAR(centred[0]->rect.x + centred[0]->rect.z / 2, a.area.x + a.area.z / 2, 1)
                << a.label << " is centred";
            EXPECT_EQ(texts(l, a.area, {"TEST AD", "primary"}).size(), a.headers) << a.label;
        }
        EXPECT_EQ(texts(l, screen, {"Ad ends in 2"}).size(), 1u) << "its countdown";
        const Vec4 close = on(w, {1216, 16, 48, 48});
        EXPECT_GE(rect_at(l, close), 0);
        EXPECT_EQ(texts(l, close, {"X"}).size(), 1u) << "the close button, once it may be closed";
        for (const UiDrawItem& i : l.items)
            EXPECT_TRUE(inside(i.rect, screen)) << "nothing is drawn outside the window";
    }
}

TEST_F(AdOverlayTest, TheCountdownRunsAndTheCloseButtonShowsWhenThePlayerMayClose) {
    // Leaves closing to the player, so the rewarded ad is still there to be drawn in the last row,
    // after its countdown has run out.
    primary().set_player_closes(true);
    secondary().set_player_closes(true);
    show("primary", "rewarded");
    game->frame();
    const Vec4 screen{0, 0, 1280, 720}, close{1216, 16, 48, 48};
    struct Moment {
        double after; // seconds since the previous row
        const char* countdown;
        bool close;
    };
    // The countdown rounds up. After 4.5 s about 5.5 of the ten seconds are left, shown as 6; a
    // second later about 4.5 are left, shown as 5, and the close button has appeared. Five more
    // seconds pass the end.
    for (const Moment& m : {Moment{0, "Reward in 10", false}, Moment{4.5, "Reward in 6", false},
                            Moment{1, "Reward in 5", true}, Moment{5, "Reward earned", true}}) {
        run(m.after);
        SCOPED_TRACE(m.countdown);
        const UiDrawList l = drawn({1280, 720});
        EXPECT_EQ(texts(l, screen, {m.countdown}).size(), 1u);
        EXPECT_EQ(texts(l, close, {"X"}).size(), m.close ? 1u : 0u);
    }
}

TEST_F(AdOverlayTest, TheRendererDrawsTheAdsOverTheCanvasesOnTheWindowAsItIs) {
    button("Play", {640, 360});
    banner();
    // Told another size, the networks are put right by the next frame drawn on the window.
    primary().set_screen({640, 360});
    game->frame();
    EXPECT_EQ(primary().screen().width, 1280);
    EXPECT_EQ(secondary().screen().height, 720);
    const UiDrawList& l = render::current().last_ui();
    // A button of 160x60 centred on {640, 360} has its top left corner at {560, 330}.
    const int play = rect_at(l, {560, 330, 160, 60});
    const int ad = rect_at(l, {0, 630, 1280, 90});
    ASSERT_GE(play, 0) << "the canvas's button";
    ASSERT_GE(ad, 0) << "the banner";
    EXPECT_GT(ad, play) << "the ads come after the canvases";
}

// ---- the pointer ----

// The button under the close button and one in the middle of the screen; the ad is closed by a
// press inside its close button, and the network takes that as the player's early close or
// watch to the end by the countdown.
struct CloseCase {
    const char* network;
    const char* kind;
    double close_at; // seconds after the show
    // Rewards are counted on the primary network, skipped and completed on the secondary. A
    // primary ad closed early therefore has three zeros.
    int rewards, skipped, completed;
};

TEST_F(AdOverlayTest, AFullScreenAdTakesEveryPressAndItsCloseButtonClosesIt) {
    // The rewarded ads are closed at 6 s, when the button is there but the ten seconds are not
    // over, and at 10.5 s, when they are. Only the later close earns the reward or counts as
    // completed.
    const CloseCase cases[] = {
        {"primary", "interstitial", 1.5, 0, 0, 0}, {"primary", "rewarded", 6, 0, 0, 0},
        {"primary", "rewarded", 10.5, 1, 0, 0},    {"secondary", "rewarded", 6, 0, 1, 0},
        {"secondary", "rewarded", 10.5, 0, 0, 1},
    };
    button("Middle", {640, 360});
    // Spans 1190 to 1290 across and 10 to 70 down, so it lies under the whole close button at
    // {1216, 16, 48, 48}.
    button("Corner", {1240, 40}, {100, 60});
    primary().set_player_closes(true);
    secondary().set_player_closes(true);
    for (const CloseCase& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.network << " " << c.kind << " closed at " << c.close_at);
        // The networks keep counting from one case to the next, so each case is judged by the
        // difference from these copies.
        const auto p0 = primary().stats();
        const auto s0 = secondary().stats();
        journal().clear();
        show(c.network, c.kind);
        tap({1240, 40});
        EXPECT_TRUE(fullscreen_up()) << "before its close button shows, a press there does nothing";
        // The tap above already ran one frame, which is taken off here to keep to the case's time.
        run(c.close_at - 1.0 / 60);
        // A different pointer id, to show that the ad takes presses from other pointers as well.
        tap({640, 360}, 3);
        EXPECT_TRUE(fullscreen_up());
        tap({1240, 40});
        run(2.0 / 60);
        EXPECT_FALSE(fullscreen_up()) << "the press in the close button closed it";
        EXPECT_EQ(pings("Middle"), 0u) << "nothing beneath the ad was pressed";
        EXPECT_EQ(pings("Corner"), 0u);
        const auto p = primary().stats();
        const auto s = secondary().stats();
        EXPECT_EQ(p.rewards - p0.rewards, c.rewards);
        EXPECT_EQ(s.skipped - s0.skipped, c.skipped);
        EXPECT_EQ(s.completed - s0.completed, c.completed);
        // Whichever network showed it, the ad must have ended exactly once: a second close or a
        // double count would make this 2.
        EXPECT_EQ(p.closes - p0.closes + s.skipped - s0.skipped + s.completed - s0.completed, 1);
        tap({640, 360});
        EXPECT_EQ(pings("Middle"), 1u) << "with the ad gone the game's UI takes presses again";
    }
}

TEST_F(AdOverlayTest, InAWindowOfAnotherSizeTheCloseButtonIsWhereItIsDrawn) {
    primary().set_player_closes(true);
    show("primary", "interstitial");
    run(1.5);
    const Vec2 window{1920, 1080};
    using Kind = DevicePointerEvent::Kind;
    AdOverlay& overlay = AdOverlay::current();
    // Calls the overlay directly, because the game's own window stays at 1280x720. Scaled back by
    // 1.5, this point is about {827, 27}, well left of the close button, though it would hit the
    // button in an unscaled window.
    EXPECT_TRUE(overlay.take({Kind::down, {1240, 40}, 7}, window)) << "taken, but not the button";
    EXPECT_TRUE(overlay.take({Kind::up, {1240, 40}, 7}, window));
    run(2.0 / 60);
    ASSERT_TRUE(fullscreen_up());
    // Scaled back, {1860, 60} is {1240, 40}, the middle of the close button.
    EXPECT_TRUE(overlay.take({Kind::down, {1860, 60}, 7}, window)) << "the button, scaled by 1.5";
    EXPECT_TRUE(overlay.take({Kind::up, {1860, 60}, 7}, window));
    run(2.0 / 60);
    EXPECT_FALSE(fullscreen_up());
}

TEST_F(AdOverlayTest, APointerHeldBeforeTheAdCameUpIsLetGoWithoutAClick) {
    Button& middle = button("Middle", {640, 360});
    pointer(DevicePointerEvent::Kind::down, {640, 360});
    game->frame();
    ASSERT_TRUE(middle.pressed);
    show("primary", "interstitial");
    // Queued straight after the show with no frame between, so the button is still held when the
    // ad comes up and the lift arrives with the ad in the way.
    pointer(DevicePointerEvent::Kind::up, {640, 360});
    game->frame();
    EXPECT_FALSE(middle.pressed);
    EXPECT_EQ(pings("Middle"), 0u) << "lifted over the button, but through the ad";
}

TEST_F(AdOverlayTest, BannersTakeOnlyThePressesOnThemselves) {
    button("Middle", {640, 360});
    // Both covered buttons lie wholly beneath their ads: this one spans 660 to 720 down, within
    // the banner's 630 to 720, and the next spans {1020, 70} to {1180, 130}, within the rectangle.
    button("Under", {640, 690});      // beneath the bottom banner
    button("UnderRect", {1100, 100}); // beneath the medium rectangle
    banner();
    rectangle();
    tap({640, 360});
    EXPECT_EQ(pings("Middle"), 1u) << "the rest of the screen is the game's";
    tap({640, 690});
    tap({1100, 100});
    EXPECT_EQ(pings("Under"), 0u) << "the banner takes the press on it";
    EXPECT_EQ(pings("UnderRect"), 0u);
    // A press that starts on the banner stays the banner's wherever it is lifted.
    pointer(DevicePointerEvent::Kind::down, {640, 690});
    // "Middle" has one click from before, so a count still at 1 shows that neither the move nor
    // the lift reached it.
    pointer(DevicePointerEvent::Kind::move, {640, 360});
    pointer(DevicePointerEvent::Kind::up, {640, 360});
    game->frame();
    EXPECT_EQ(pings("Middle"), 1u);
    // The game's UI never saw pointer 0 go down on the banner, so it holds nothing for it.
    EXPECT_EQ(ui::PointerInput::current().pressed(0), nullptr);
}

} // namespace
