// The shipped menu scene, reached as a player reaches it (from the splash, with the ad service,
// on a fresh data folder) and pressed through the pointer path: the way to a level, the back
// buttons, the level entries' wiring and looks, a level unlocked by an ad, the lock covers, the
// garage's stand, and the panels' layout at several window shapes.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/scroll_view.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace sky::test {
namespace {

struct List {
    std::string entries; ///< the entries' parent
    int first, count;
};
const List classic{"Canvas/ClassicModeLevels/List/Content", 0, 15};
const List challenging{"Canvas/ChallengingModeLevels/Pages/Content", 15, 10};
const List scifi{"Canvas/SiFiModeLevels/List/Content", 25, 20};

std::string entry(const List& l, int level) {
    return l.entries + "/Level" + std::to_string(level + 1);
}

class ShippedMenu : public DriverFixture {
protected:
    /// A player's run on a fresh data folder: the splash, then the menu once the splash hands
    /// over. `progress` is written while the splash runs, before the menu reads it.
    void reach_menu(const std::vector<std::pair<std::string, int>>& progress = {}) {
        const char* argv[] = {"skyway", "--headless",         "--drive", "--ads",
                              "never",  "--device-memory-mb", "4096"};
        boot(app::parse_options(7, argv).options);
        for (const auto& [key, value] : progress)
            ok(Json{{"cmd", "pref"}, {"key", key}, {"type", "int"}, {"set", value}}.dump());
        for (int i = 0; i < 60 && scene_index() != 1; ++i) {
            ok(R"({"cmd":"step","seconds":0.5})");
            game->engine().wait_for_background_loads();
        }
        ok(R"({"cmd":"step","frames":1})");
        ASSERT_EQ(scene_index(), 1);
        wait(2); // the loading cover lifts
    }
    int scene_index() { return ok(R"({"cmd":"scene"})")["index"].get<int>(); }
    void wait(double seconds) { ok(Json{{"cmd", "step"}, {"seconds", seconds}}.dump()); }
    void click(const std::string& path) { ok(Json{{"cmd", "click"}, {"path", path}}.dump()); }
    bool shown(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["activeInHierarchy"].get<bool>();
    }
    Json field(const std::string& path, const std::string& component, const std::string& name) {
        return ok(Json{{"cmd", "field"}, {"path", path}, {"component", component}, {"field", name}}
                      .dump())["value"];
    }
    Json pref(const std::string& key) {
        return ok(Json{{"cmd", "pref"}, {"key", key}}.dump())["value"];
    }
    void set_pref(const std::string& key, int v) {
        ok(Json{{"cmd", "pref"}, {"key", key}, {"type", "int"}, {"set", v}}.dump());
    }
    void call(const std::string& op) {
        ok(Json{{"cmd", "call"}, {"component", "MainMenuManager"}, {"op", op}}.dump());
    }
    GameObject& obj(const std::string& path) {
        GameObject* o = game->engine().find_path(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    /// Main panel to a level list: the garage, its play button, the mode's card; the ad cover
    /// of each step has lifted and the list's highlight has run.
    void open_list(const std::string& mode) {
        click("Canvas/MainPanel/Play");
        wait(3.1);
        click("Canvas/GaragePanel/BottomBar/Play");
        click("Canvas/ModeSelection/" + mode);
        wait(3.1);
    }
};

TEST_F(ShippedMenu, AFreshPlayerGoesThroughTheGarageAndTheModesToLevelOne) {
    reach_menu();
    open_list("CLASSIC");
    click(entry(classic, 0) + "/Tap");
    click("Canvas/PlayBtn");
    EXPECT_TRUE(shown("Canvas/LoadingPanel"));
    wait(2);
    game->engine().wait_for_background_loads();
    wait(0.1);
    EXPECT_EQ(scene_index(), 2);
    EXPECT_EQ(pref("LevelToLoad"), 0);
    // The highlight chooses the saved level once a frame while the list comes up, so its event
    // repeats; the path's events otherwise come once each, in order, and the level logs its
    // start once it has loaded.
    std::vector<std::string> path;
    const Json events = ok(R"({"cmd":"events"})")["events"];
    for (const auto& e : events)
        if (path.empty() || path.back() != e.get<std::string>()) path.push_back(e);
    EXPECT_EQ(path, (std::vector<std::string>{
                        "Main_Menu", "Garage_Panel", "Mode_selection", "classic_mode_selected",
                        "Classicmode_Level_Selected_0", "classicmode_LevelStarted0"}));
}

TEST_F(ShippedMenu, EveryBackButtonLeadsToTheScreenBeforeIt) {
    reach_menu({{"Level10status", 1}, {"Level20status", 1}});
    struct Step {
        std::string press;  ///< clicked
        double wait;        ///< then this long, for an ad cover to lift
        std::string shows;  ///< the screen now up
        std::string hidden; ///< the screen it left
    };
    const std::string c = "Canvas/";
    const std::vector<Step> steps = {
        {c + "MainPanel/Settings", 0, c + "SettingsPanel", c + "MainPanel"},
        {c + "SettingsPanel/TopBar/Back", 0, c + "MainPanel", c + "SettingsPanel"},
        {c + "MainPanel/Play", 3.1, c + "GaragePanel", c + "MainPanel"},
        {c + "GaragePanel/TopBar/Back", 0, c + "MainPanel", c + "GaragePanel"},
        {c + "MainPanel/Play", 3.1, c + "GaragePanel", c + "MainPanel"},
        {c + "GaragePanel/BottomBar/Play", 0, c + "ModeSelection", c + "GaragePanel"},
        {c + "ModeSelection/TopBar/Back", 0, c + "GaragePanel", c + "ModeSelection"},
        {c + "GaragePanel/BottomBar/Play", 0, c + "ModeSelection", c + "GaragePanel"},
        {c + "ModeSelection/CLASSIC", 3.1, c + "ClassicModeLevels", c + "ModeSelection"},
        {c + "ClassicModeLevels/TopBar/Back", 0, c + "ModeSelection", c + "ClassicModeLevels"},
        {c + "ModeSelection/CHALLENGING", 3.1, c + "ChallengingModeLevels", c + "ModeSelection"},
        {c + "ChallengingModeLevels/TopBar/Back", 0, c + "ModeSelection",
         c + "ChallengingModeLevels"},
        {c + "ModeSelection/SCI-FI", 3.1, c + "SiFiModeLevels", c + "ModeSelection"},
        {c + "SiFiModeLevels/TopBar/Back", 0, c + "ModeSelection", c + "SiFiModeLevels"},
    };
    for (const Step& s : steps) {
        click(s.press);
        if (s.wait > 0) wait(s.wait);
        EXPECT_TRUE(shown(s.shows)) << s.press;
        EXPECT_FALSE(shown(s.hidden)) << s.press;
    }
    // The mode selection's back button keeps the garage as it was (a car tried by ad stays
    // tried): it does not run the garage's entry again.
    const Json events = ok(R"({"cmd":"events"})")["events"];
    EXPECT_EQ(std::count(events.begin(), events.end(), "Garage_Panel"), 2);

    // The exit dialogue, over the main panel, and closed again.
    click(c + "ModeSelection/TopBar/Back");
    click(c + "GaragePanel/TopBar/Back");
    click(c + "MainPanel/Exit");
    EXPECT_TRUE(shown(c + "ExitPanel"));
    EXPECT_FALSE(shown(c + "CoinsCounter"));
    click(c + "ExitPanel/Card/No");
    EXPECT_FALSE(shown(c + "ExitPanel"));
    EXPECT_TRUE(shown(c + "CoinsCounter"));
    EXPECT_TRUE(shown(c + "MainPanel"));
}

TEST_F(ShippedMenu, EveryLevelEntryNamesItsOwnLevelAndStartsInItsAuthoredLook) {
    reach_menu();
    for (const List& l : {classic, challenging, scifi}) {
        EXPECT_EQ(obj(l.entries).child_count(), size_t(l.count)) << l.entries;
        for (int level = l.first; level < l.first + l.count; ++level) {
            const std::string e = entry(l, level);
            ASSERT_GE(obj(e).child_count(), 9u) << e;
            for (const auto& [path, op] :
                 {std::pair{e, "_Mode01Levels"}, std::pair{e + "/Tap", "_Mode01Levels"},
                  std::pair{e + "/WatchAd", "RewardedAdLevelUnlock"}}) {
                const Json on_click = field(path, "Button", "onClick");
                ASSERT_EQ(on_click.size(), 1u) << path;
                EXPECT_EQ(on_click[0]["op"], op) << path;
                EXPECT_EQ(on_click[0]["arg"], level) << path;
            }
            // A fresh store: the first entry of each list playable, every other one locked.
            const bool playable = level == l.first;
            EXPECT_EQ(field(e, "Button", "interactable"), playable) << e;
            for (int child : {0, 6})
                EXPECT_EQ(obj(e).child(child)->active_self(), playable) << e << " child " << child;
            for (int child : {1, 4, 8})
                EXPECT_EQ(obj(e).child(child)->active_self(), !playable) << e << " child " << child;
            for (int child : {2, 5})
                EXPECT_FALSE(obj(e).child(child)->active_self()) << e << " child " << child;
        }
    }
}

TEST_F(ShippedMenu, AnEntryUnlockedByAnAdTakesPressesAndStartsItsLevel) {
    reach_menu();
    open_list("CLASSIC");
    const std::string third = entry(classic, 2), fourth = entry(classic, 3);
    // The entry's offer saved its level and the ad was watched to its end.
    set_pref("LevelToLoad", 2);
    call("UnlockLevelAfterWatchingAd");

    set_pref("LevelToLoad", 0);
    click(third + "/Tap");
    EXPECT_EQ(pref("LevelToLoad"), 2);
    EXPECT_TRUE(shown("Canvas/PlayBtn"));
    // A locked neighbour still takes no press.
    click(fourth);
    EXPECT_EQ(pref("LevelToLoad"), 2);

    click("Canvas/PlayBtn");
    wait(2);
    game->engine().wait_for_background_loads();
    wait(0.1);
    EXPECT_EQ(scene_index(), 2);
    EXPECT_EQ(pref("LevelToLoad"), 2);
}

// The marker goes onto the chosen entry at the entry's own place (Classic, Challenging) or 110.9
// units left of a Sci-Fi tile's centre: either way it must sit round the entry's number badge.
TEST_F(ShippedMenu, TheMarkerFramesTheChosenEntryInEveryList) {
    reach_menu({{"Level10status", 1}, {"Level20status", 1}, {"Level26status", 1}});
    click("Canvas/MainPanel/Play");
    wait(3.1);
    click("Canvas/GaragePanel/BottomBar/Play");
    const Vec2 window{1280, 720};
    struct Case {
        std::string mode, panel;
        const List& list;
        int level;
    };
    for (const Case& c : {Case{"CLASSIC", "ClassicModeLevels", classic, 0},
                          Case{"CHALLENGING", "ChallengingModeLevels", challenging, 15},
                          Case{"SCI-FI", "SiFiModeLevels", scifi, 26}}) {
        click("Canvas/ModeSelection/" + c.mode);
        wait(3.1);
        const std::string e = entry(c.list, c.level);
        click(e + "/Tap");
        ASSERT_EQ(ok(R"({"cmd":"find","name":"SelectedImage"})")["paths"],
                  Json::array({e + "/SelectedImage"}));
        const CanvasRect marker = ui::place(obj(e + "/SelectedImage"), window)->layout.rect;
        const CanvasRect badge = ui::place(obj(e + "/Number"), window)->layout.rect;
        const CanvasRect card = ui::place(obj(e), window)->layout.rect;
        EXPECT_NEAR(marker.center().x, badge.center().x, 0.5f) << e;
        EXPECT_NEAR(marker.center().y, card.center().y, 0.5f) << e;
        EXPECT_GT(marker.width(), badge.width()) << e;
        EXPECT_GT(marker.height(), card.height()) << e;
        click("Canvas/" + c.panel + "/TopBar/Back");
    }
}

// Challenging's two pages of five: each page button slides the other page exactly into the view.
TEST_F(ShippedMenu, TheChallengingPageButtonsShowOnePageAtATime) {
    reach_menu({{"Level10status", 1}});
    open_list("CHALLENGING");
    const Vec2 window{1280, 720};
    const std::string panel = "Canvas/ChallengingModeLevels/";
    auto on_view = [&](int level) {
        const CanvasRect view = ui::place(obj(panel + "Pages"), window)->layout.rect;
        const CanvasRect card = ui::place(obj(entry(challenging, level)), window)->layout.rect;
        return card.min.x >= view.min.x && card.max.x <= view.max.x;
    };
    auto page_shown = [&](int first) {
        for (int level = 15; level < 25; ++level)
            if (on_view(level) != (level >= first && level < first + 5)) return false;
        return true;
    };
    EXPECT_TRUE(page_shown(15));
    click(panel + "PageNext");
    EXPECT_TRUE(page_shown(20));
    click(panel + "PageNext");
    EXPECT_TRUE(page_shown(20));
    click(panel + "PageBack");
    EXPECT_TRUE(page_shown(15));
}

TEST_F(ShippedMenu, EachLockCoverShowsWhatOpensItsMode) {
    reach_menu();
    click("Canvas/MainPanel/Play");
    wait(3.1);
    click("Canvas/GaragePanel/BottomBar/Play");
    const std::string modes = "Canvas/ModeSelection/";
    for (const auto& [mode, cover] :
         {std::pair{"CHALLENGING", "LockedModeBtn"}, std::pair{"SCI-FI", "LockedBtnSciFi"},
          std::pair{"KORVA", "LockedBtnKorva"}}) {
        // The cover lies over its whole card: the card itself cannot be pressed.
        EXPECT_NE(error(Json{{"cmd", "click"}, {"path", modes + mode}}.dump()), "") << mode;
        click(modes + mode + "/" + cover);
        EXPECT_TRUE(shown(modes + "Messages/" + cover)) << mode;
        wait(2.1);
        EXPECT_FALSE(shown(modes + "Messages/" + cover)) << mode;
    }
    EXPECT_TRUE(shown("Canvas/ModeSelection"));
}

TEST_F(ShippedMenu, TheShownCarStandsOnTheTurningStand) {
    reach_menu();
    const std::string spot = "Showroom/Stand/Turntable/CarSpot";
    const std::string cars = "Showroom/Stand/Turntable/Cars/Car";
    EXPECT_EQ(field("MenuManager", "MainMenuManager", "vehiclePosition"), spot);
    // Garage order is price order, car 0 free.
    float price = -1;
    const Json models = field("MenuManager", "MainMenuManager", "vehiclesModel");
    ASSERT_EQ(models.size(), 6u);
    for (const auto& car : models) {
        const float p = field(car, "CarStats", "carPrice").get<float>();
        EXPECT_GT(p, price) << car;
        price = p;
    }
    EXPECT_EQ(field(cars + "0", "CarStats", "carPrice"), 0);

    click("Canvas/MainPanel/Play");
    wait(3.1);
    click("Canvas/GaragePanel/NextCar");
    EXPECT_FALSE(shown(cars + "0"));
    EXPECT_TRUE(shown(cars + "1"));
    const Json at = ok(Json{{"cmd", "pose"}, {"path", cars + "1"}}.dump());
    const Json stand = ok(Json{{"cmd", "pose"}, {"path", spot}}.dump());
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(at["position"][i].get<double>(), stand["position"][i].get<double>(), 1e-4);
    wait(1);
    const Json later = ok(Json{{"cmd", "pose"}, {"path", cars + "1"}}.dump());
    EXPECT_NE(later["rotation"], at["rotation"]) << "the stand turns the car";
    EXPECT_NEAR(later["position"][1].get<double>(), at["position"][1].get<double>(), 1e-4);
}

// Every button of every screen inside the window, above the ad banner and clear of the screen's
// other buttons, at the reference size and at wider, squarer and larger windows. Entries inside a
// scrolling list are left out: they are meant to run past its edges.
TEST_F(ShippedMenu, ButtonsStayOnScreenAndApartAtEveryWindowShape) {
    reach_menu();
    GameObject& canvas = obj("Canvas");
    auto inside_list = [](const GameObject& o) {
        for (const GameObject* p = o.parent(); p; p = p->parent())
            if (const ScrollView* v = p->get_component<ScrollView>(); v && v->content.get())
                return true;
        return false;
    };
    auto nested = [](const GameObject& a, const GameObject& b) {
        for (const GameObject* p = b.parent(); p; p = p->parent())
            if (p == &a) return true;
        return false;
    };
    // The garage's buy and play buttons share one place: one of them shows at a time.
    const std::set<std::pair<std::string, std::string>> take_turns = {{"Buy", "Play"}};
    for (const Vec2 window :
         {Vec2{1280, 720}, Vec2{1920, 1080}, Vec2{1024, 768}, Vec2{2400, 1080}, Vec2{960, 720}}) {
        // The ad banner runs along the bottom of the window, clamp(height / 8, 50, 90) pixels
        // high, over every screen of the menu; nothing to press may lie under it.
        const float scale = ui::CanvasSpace::fit({1280, 720}, window).scale;
        const float banner = std::clamp(window.y / 8, 50.0f, 90.0f) / scale;
        for (const auto& screen : canvas.children()) {
            std::vector<std::pair<const GameObject*, CanvasRect>> placed;
            for (const Button* b : screen->get_components_in_children<Button>(true)) {
                const GameObject& o = b->game_object();
                if (inside_list(o)) continue;
                const auto p = ui::place(o, window);
                ASSERT_TRUE(p) << o.name();
                const CanvasRect r = p->layout.rect;
                const std::string where = screen->name() + "/" + o.name() + " at " +
                                          std::to_string(int(window.x)) + "x" +
                                          std::to_string(int(window.y));
                EXPECT_GE(r.min.x, 0) << where;
                EXPECT_GE(r.min.y, banner) << where << " is under the banner";
                EXPECT_LE(r.max.x, p->space.size.x) << where;
                EXPECT_LE(r.max.y, p->space.size.y) << where;
                for (const auto& [other, rect] : placed) {
                    if (nested(*other, o) || nested(o, *other)) continue;
                    if (take_turns.count({other->name(), o.name()})) continue;
                    EXPECT_TRUE(r.intersect(rect).empty())
                        << where << " overlaps " << other->name();
                }
                placed.emplace_back(&o, r);
            }
        }
    }
}

} // namespace
} // namespace sky::test
