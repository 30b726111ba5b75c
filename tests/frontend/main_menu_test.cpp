// The menu's start-up, its frame, the panel graph with every back route, the ad calls of each
// screen change, the exit dialogue and the more-games link.

#include "frontend/menu_fixture.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "progress/keys.h"

namespace sky::test {
namespace {

namespace keys = progress::keys;

// Drives the menu controller on a scene built in memory and checks what the player would see. A
// test first puts saved progress in the store and, if it needs ads, calls ads_ready(); then
// visit() loads the scene and runs the start-up, which reads both. After that the tests call the
// controller's button methods directly and read the results from the objects' own active flags,
// the store, the recorded clicks and the ad counters. Counters run on through a test, so checks on
// a single action compare them before and after it.
class Menu : public MenuFixture {};

TEST_F(Menu, AFreshStoreShowsCarZeroWithTheFirstLevelsOpenAndTheModesLocked) {
    ads_ready();
    MainMenuManager& m = visit();

    EXPECT_EQ(MainMenuManager::instance.get(), &m);
    EXPECT_EQ(events().back(), "Main_Menu");
    // Levels 15 and 25 are the first entries of the Challenging and SiFi lists, so start-up itself
    // must write their status into an empty store.
    EXPECT_EQ(prefs().get_int("Level15status"), 1);
    EXPECT_EQ(prefs().get_int("Level25status"), 1);
    EXPECT_EQ(prefs().get_int("VehicleStatus0"), 1);
    // The scene authors these labels as "-", so reading "0" proves that start-up wrote them.
    for (const char* label : {"UI/Coins", "UI/CoinsTotal", "UI/CoinsModes"})
        EXPECT_EQ(text(label), "0") << label;

    EXPECT_EQ(m.currentVehicleIndex, 0);
    EXPECT_EQ(m.selectedVehicle.get(), &obj("Garage/Cars/Car0"));
    EXPECT_TRUE(shown("Garage/Cars/Car0"));
    EXPECT_FALSE(shown("Garage/Cars/Car1"));
    EXPECT_FALSE(shown("UI/PreviousButton"));
    EXPECT_TRUE(shown("UI/NextButton"));
    EXPECT_TRUE(shown("UI/PlayBtnVehicleSelection"));
    EXPECT_FALSE(shown("UI/BuyBtn"));
    EXPECT_FALSE(shown("UI/TryNowBtn"));
    // Car 0 has top speed 150 on a bar that ends at 300, and nitro 15 against the Brake bar's
    // maximum of 30, so both fractions are 0.5.
    EXPECT_FLOAT_EQ(m.S_CV, 150.f / 300);
    EXPECT_FLOAT_EQ(m.B_CV, 15.f / 30);

    for (const char* list : {"ClassicLevels", "ChallengingLevels", "SiFiLevels"}) {
        EXPECT_EQ(look(list, 0), "current") << list << ": the first entry keeps its playable look";
        EXPECT_EQ(look(list, 1), "locked") << list;
    }
    EXPECT_EQ(m.levels.size(), 15u);
    EXPECT_EQ(m.ChallengingModelevels.size(), 10u);
    EXPECT_EQ(m.sifiModeLevels.size(), 20u);
    for (const char* lock : {"UI/LockedModeBtn", "UI/LockedBtnSciFi", "UI/LockedBtnKorva"})
        EXPECT_TRUE(shown(lock)) << lock;
    EXPECT_EQ(clicks(), 0u) << "start-up stops the click sound";

    // The loading cover lifts 1.6 s after the start, once "showopenads_once" has been written.
    EXPECT_TRUE(shown("UI/LoadingPanel"));
    // The two steps bracket the moment: the cover is still up at 1.55 s and gone at 1.65 s.
    seconds(1.55);
    EXPECT_TRUE(shown("UI/LoadingPanel"));
    EXPECT_EQ(prefs().get_int(keys::showopenads_once), 1);
    seconds(0.1);
    EXPECT_FALSE(shown("UI/LoadingPanel"));
}

TEST_F(Menu, SavedProgressIsShownAtStartUp) {
    prefs().set_float(keys::level_complete_points, 1234.5f);
    prefs().set_int(keys::selected_vehicle, 2); // the last car, not owned
    // A status belongs to the level it opens, so entry k looks cleared once status k + 1 is set.
    // With 1 to 10 set, entry 9 is cleared through status 10, entry 10 is open but not completed,
    // and entry 11 stays locked.
    unlock({1, 2, 3, 4, 5, 6, 7, 8, 9, 10});
    MainMenuManager& m = visit();

    EXPECT_EQ(text("UI/Coins"), "1234.5");
    EXPECT_EQ(text("UI/CoinsModes"), "1234.5");
    EXPECT_EQ(m.currentVehicleIndex, 2);
    EXPECT_TRUE(shown("Garage/Cars/Car2"));
    EXPECT_FALSE(shown("Garage/Cars/Car0"));
    EXPECT_FALSE(shown("UI/NextButton")) << "the saved car is the last";
    EXPECT_TRUE(shown("UI/PreviousButton"));
    EXPECT_TRUE(shown("UI/BuyBtn"));
    EXPECT_TRUE(shown("UI/TryNowBtn"));
    EXPECT_FALSE(shown("UI/PlayBtnVehicleSelection"));
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(look("ClassicLevels", k), "cleared") << k;
    EXPECT_EQ(look("ClassicLevels", 10), "current");
    EXPECT_EQ(look("ClassicLevels", 11), "locked");
    EXPECT_FALSE(shown("UI/LockedModeBtn")) << "level index 9 was completed: Challenging opens";
    EXPECT_TRUE(shown("UI/LockedBtnSciFi"));
    EXPECT_TRUE(shown("UI/LockedBtnKorva"));
    EXPECT_TRUE(events().empty()) << "without the ad service no event is logged";
}

TEST_F(Menu, ASavedCarOutsideTheGarageShowsCarZero) {
    // The garage holds cars 0 to 2, so 3 is the first index past the end; -3 covers the other
    // side.
    for (int saved : {-3, 3, 1000}) {
        prefs().set_int(keys::selected_vehicle, saved);
        MainMenuManager& m = visit();
        EXPECT_EQ(m.currentVehicleIndex, 0) << saved;
        EXPECT_TRUE(shown("Garage/Cars/Car0")) << saved;
        EXPECT_FALSE(shown("UI/PreviousButton")) << saved;
    }
}

TEST_F(Menu, TheBackgroundSoundFollowsTheSoundSliderWithinAFrame) {
    visit();
    Slider& slider = *obj("UI/SoundSlider").get_component<Slider>();
    AudioSource& music = *obj("Sound/Music").get_component<AudioSource>();
    // Slider and music both start at 1, so beginning with 0 forces a real change. The slider's
    // range is 0 to 1, so no value here is clamped.
    for (float v : {0.f, 0.4f, 1.f}) {
        slider.set_value(v);
        step(1);
        EXPECT_FLOAT_EQ(music.volume, v);
    }
}

// ---- back routes ----

struct Route {
    int route;
    std::vector<const char*> before; ///< panels shown when Back is pressed (the rest hidden)
    std::vector<const char*> after;  ///< panels shown afterwards
    int interstitials;               ///< interstitials requested
    bool garage_entry = false;       ///< "Garage_Panel" logged and the ad cover up (route 5)
};

// These panels are hidden before each route and checked after it. Their order matters too: the
// shown panels are collected in this order and compared as a list, so a Route must name its panels
// in the same order.
const char* const all_panels[] = {"MainPanel",     "GaragePanel",   "SettingsPanel",
                                  "ModeSelection", "ClassicLevels", "ChallengingLevels",
                                  "SiFiLevels"};

class BackRoutes : public MenuFixture, public ::testing::WithParamInterface<Route> {};

TEST_P(BackRoutes, EachRouteLeavesItsPanelForTheNamedOneAndAsksForItsAds) {
    const Route& r = GetParam();
    ads_ready();
    MainMenuManager& m = visit();
    // Start-up leaves MainPanel shown; hiding everything first makes the route's own list the
    // exact starting state.
    for (const char* p : all_panels)
        obj(std::string("UI/") + p).set_active(false);
    for (const char* p : r.before)
        obj(std::string("UI/") + p).set_active(true);
    if (r.route == 1) m._SettingsBtn(); // settings are reached with the rectangle up
    close_interstitial();
    // The baselines are taken only now because _SettingsBtn, called for route 1, asks for an
    // interstitial of its own, which must not count towards the route.
    const int shows = interstitials_requested();
    const size_t clicks_before = clicks();
    const size_t events_before = events().size();

    m._BackBtn(r.route);

    std::vector<std::string> now, expected;
    for (const char* p : all_panels)
        if (shown(std::string("UI/") + p)) now.push_back(p);
    for (const char* p : r.after)
        expected.push_back(p);
    EXPECT_EQ(now, expected);
    EXPECT_EQ(interstitials_requested() - shows, r.interstitials);
    // A click is due even for a route number that moves nothing, such as -1 or 9.
    EXPECT_GE(clicks() - clicks_before, 1u);
    EXPECT_EQ(events().size() - events_before, r.garage_entry ? 1u : 0u);
    if (r.garage_entry) {
        EXPECT_EQ(events().back(), "Garage_Panel");
    }
    EXPECT_EQ(shown("UI/AdLoadingPanel"), r.garage_entry);
    EXPECT_EQ(rect_banner_up(), r.garage_entry) << "route 1 takes the settings' rectangle down";
}

// Routes 2 and 3 start with two panels up to show that both are hidden. Routes 4 and 5 make the
// same move, but only 5 logs the garage event and raises the cover with its banner. The numbers -1
// and 9 lie just outside 0 to 8 and must leave the panels alone and request nothing.
INSTANTIATE_TEST_SUITE_P(
    Menu, BackRoutes,
    ::testing::Values(Route{0, {"GaragePanel"}, {"MainPanel"}, 1},
                      Route{1, {"SettingsPanel"}, {"MainPanel"}, 1},
                      Route{2, {"MainPanel", "SettingsPanel"}, {"GaragePanel"}, 1},
                      Route{3, {"MainPanel", "GaragePanel"}, {"ModeSelection"}, 1},
                      Route{4, {"ModeSelection"}, {"GaragePanel"}, 1},
                      Route{5, {"ModeSelection"}, {"GaragePanel"}, 1, true},
                      Route{6, {"ClassicLevels"}, {"ModeSelection"}, 1},
                      Route{7, {"ChallengingLevels"}, {"ModeSelection"}, 1},
                      Route{8, {"SiFiLevels"}, {"ModeSelection"}, 1},
                      Route{-1, {"GaragePanel"}, {"GaragePanel"}, 0},
                      Route{9, {"ModeSelection"}, {"ModeSelection"}, 0}),
    [](const ::testing::TestParamInfo<Route>& i) {
        // GoogleTest allows only letters, digits and underscores in these names, so -1 becomes
        // "minus1".
        return i.param.route < 0 ? std::string("minus") + std::to_string(-i.param.route)
                                 : "route" + std::to_string(i.param.route);
    });

TEST_F(Menu, WithoutTheAdServiceEveryRouteStillMovesThePanels) {
    MainMenuManager& m = visit();
    m._PlayBtn();
    EXPECT_TRUE(shown("UI/GaragePanel"));
    m._ModeSelectionBtn();
    m.ClassicModeLevels();
    EXPECT_TRUE(shown("UI/ClassicLevels"));
    // Route 6 goes from the list to mode selection, and route 5 from there to the garage.
    m._BackBtn(6);
    m._BackBtn(5);
    EXPECT_TRUE(shown("UI/GaragePanel"));
    EXPECT_FALSE(shown("UI/ModeSelection"));
    m._BackBtn(0);
    EXPECT_TRUE(shown("UI/MainPanel"));
    EXPECT_FALSE(shown("UI/GaragePanel"));
}

// ---- ads per screen change ----

TEST_F(Menu, EachScreenChangeMakesItsAdCalls) {
    ads::AdsManager& ads = ads_ready();
    MainMenuManager& m = visit();
    // Lets the timed start-up work end, the loading cover at 1.6 s included, before any calls are
    // counted.
    seconds(2);
    struct Change {
        const char* name;
        std::function<void()> run;
        // This is the banner's state after the step, not whether the step changed it.
        bool banner_after;
        int interstitials;
    };
    const Change changes[] = {
        {"main panel to settings", [&] { m._SettingsBtn(); }, true, 1},
        {"settings to main panel", [&] { m._BackBtn(1); }, false, 1},
        {"main panel to exit dialogue", [&] { m.ExitPanel(); }, true, 1},
        {"exit dialogue closed", [&] { m.ExitNoButton(); }, false, 0},
        {"main panel to garage", [&] { m._PlayBtn(); }, true, 0},
        {"garage to mode selection", [&] { m._ModeSelectionBtn(); }, true, 1},
        {"mode selection to a list", [&] { m.SifiModeLevels(); }, true, 0},
        {"a level started", [&] { m.PlayBtnfun(); }, true, 1},
    };
    // The rows share one menu and each starts on the screen the previous one left, so their order
    // is part of the test.
    for (const Change& c : changes) {
        SCOPED_TRACE(c.name);
        // The fake networks answer only when told to, so without this a request could find no
        // interstitial loaded to show.
        settle_interstitials();
        const int shows = interstitials_requested();
        c.run();
        EXPECT_EQ(ads._isBannerShowing, c.banner_after);
        EXPECT_EQ(interstitials_requested() - shows, c.interstitials);
    }
}

TEST_F(Menu, TheAdCoverStaysThreeSecondsAndTheFirstOfTwoToEndTakesItDown) {
    ads_ready();
    MainMenuManager& m = visit();
    m._PlayBtn();
    EXPECT_TRUE(shown("UI/AdLoadingPanel"));
    EXPECT_TRUE(rect_banner_up());
    seconds(1);
    m._BackBtn(0);
    m._PlayBtn(); // a second cover while the first still waits
    // The first cover began at 0 s and the second at 1 s, so this reaches 3.05 s: past the end of
    // the first, short of the second's at 4 s. Going back in between does not cancel the first
    // wait.
    seconds(2.05);
    EXPECT_FALSE(shown("UI/AdLoadingPanel")) << "the first cover ends at 3 s";
    EXPECT_FALSE(rect_banner_up());
    // Raised by hand, since the cover is already down and the second wait's hiding could not be
    // seen otherwise.
    obj("UI/AdLoadingPanel").set_active(true);
    seconds(1);
    EXPECT_FALSE(shown("UI/AdLoadingPanel")) << "and the second hides it again at 4 s";
}

TEST_F(Menu, AdLoadingScreenSetsOnlyTheCoversAlpha) {
    MainMenuManager& m = visit();
    auto& image = *obj("UI/AdLoadingPanel").get_component<ui::Image>();
    // The authored alpha is 0.5, so both 1 and 0 need an actual write to pass.
    for (int alpha : {1, 0}) {
        m.AdLoadingScreen(alpha);
        EXPECT_FLOAT_EQ(image.color.a, static_cast<float>(alpha));
        EXPECT_FLOAT_EQ(image.color.r, 0.1f);
        EXPECT_FLOAT_EQ(image.color.b, 0.3f);
    }
}

// ---- exit dialogue, more games ----

TEST_F(Menu, TheExitDialogueHidesTheCoinCounterAndNoBringsItBackWithTheRectangleDown) {
    ads_ready();
    MainMenuManager& m = visit();
    m._SettingsBtn(); // the rectangle is already up: No still leaves it down
    m.ExitPanel();
    EXPECT_TRUE(shown("UI/ExitPanel"));
    EXPECT_FALSE(shown("UI/CoinsCounter"));
    EXPECT_TRUE(rect_banner_up());
    m.ExitNoButton();
    EXPECT_FALSE(shown("UI/ExitPanel"));
    EXPECT_TRUE(shown("UI/CoinsCounter"));
    EXPECT_FALSE(rect_banner_up());
    EXPECT_FALSE(device::current().quit_requested());
}

TEST_F(Menu, ExitYesQuitsAndWritesNothing) {
    MainMenuManager& m = visit();
    // Start-up writes "showopenads_once" after a delay; waiting keeps that write out of the
    // comparison below.
    seconds(2);
    const auto keys_of_interest = {"LevelToLoad", "SelectedVehicle", "VehicleStatus0",
                                   "Level15status", "showopenads_once"};
    std::vector<int> before;
    for (const char* k : keys_of_interest)
        before.push_back(prefs().get_int(k));
    const float balance = prefs().get_float(keys::level_complete_points);
    m.ExitPanel();
    m.ExitYesBtn();
    EXPECT_TRUE(device::current().quit_requested());
    std::vector<int> after;
    for (const char* k : keys_of_interest)
        after.push_back(prefs().get_int(k));
    EXPECT_EQ(after, before);
    EXPECT_EQ(prefs().get_float(keys::level_complete_points), balance);
}

TEST_F(Menu, MoreGamesOpensOnlyHttpAndHttpsLinks) {
    auto launcher = std::make_unique<device::RecordingLauncher>();
    // Ownership of the launcher moves into the device on the next line, so this plain pointer is
    // kept to read the record and is good only while that device lives.
    device::RecordingLauncher* record = launcher.get();
    device::install(std::make_unique<device::Device>(std::move(launcher)));
    MainMenuManager& m = visit();
    // The scheme alone does not decide: two https links that contain spaces are refused as well,
    // while a query with "?" and "=" passes.
    const struct {
        const char* link;
        bool opened;
    } cases[] = {
        {"https://games.example.com/skyway", true},
        {"http://example.com/more?from=menu", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"https://example.com/a b", false},
        {"https://example.com/;rm -rf ~", false},
        {"", false},
    };
    for (const auto& c : cases) {
        const size_t before = record->started().size();
        m.MoreGames(c.link);
        // An ASSERT rather than an EXPECT, because back() below must not run on an empty record.
        ASSERT_EQ(record->started().size() - before, c.opened ? 1u : 0u) << c.link;
        if (c.opened) {
            const std::vector<std::string> argv = record->started().back();
            EXPECT_EQ(argv.back(), c.link) << "the link is one argument, not a shell line";
            for (const std::string& a : argv)
                EXPECT_NE(a, "sh") << "no shell";
        }
    }
}

} // namespace
} // namespace sky::test
