// The splash and the scene-flow components: graphics quality by device memory, the hand-off from
// the ad service's interstitial chain, the 25-second time-out, the menu loaded once per run, and
// the small loaders that buttons and loading screens use.

#include "frontend/frontend_fixture.h"
#include "frontend/load_scene.h"
#include "frontend/loading_script.h"
#include "frontend/splash.h"
#include "platform/core/engine.h"
#include "platform/ui/image.h"
#include "progress/keys.h"

namespace sky::test {
namespace {

using frontend::Splash;

class SplashFlow : public FrontendFixture {
protected:
    /// The splash scene of a fixture: the splash with its bar, and the ad service with `u` units.
    static nlohmann::json splash_scene(const Units& u = {}) {
        nlohmann::json scene = service_scene(u);
        scene["objects"][1] = {
            {"name", "Splash"},
            {"components", {{{"type", "Splash"}, {"fields", {{"loadingBar", "Bar"}}}}}}};
        scene["objects"].push_back(
            {{"name", "Bar"},
             {"components",
              {{{"type", "Image"},
                {"fields", {{"fillMethod", "horizontal"}, {"fillAmount", 0}}}}}}});
        return scene;
    }
    void start_splash(const Units& u = {}) { load_json(splash_scene(u).dump(), "splash.json"); }
    float bar() const { return engine.find_path("Bar")->get_component<ui::Image>()->fill_amount(); }
};

struct MemoryBand {
    int mb;
    int mip_limit;
    int pixel_lights;
    friend void PrintTo(const MemoryBand& b, std::ostream* os) { *os << b.mb << " MB"; }
};

class SplashQuality : public SplashFlow, public ::testing::WithParamInterface<MemoryBand> {};

TEST_P(SplashQuality, LowersTexturesAndLightsByDeviceMemory) {
    const MemoryBand band = GetParam();
    set_memory(band.mb);
    // Whatever the run had before, the splash starts from quality level 0.
    quality_settings().set_level(2);
    quality_settings().set_texture_mip_limit(5);
    start_splash();
    const QualitySettings& q = quality_settings();
    EXPECT_EQ(q.level(), 0);
    EXPECT_EQ(q.texture_mip_limit(), band.mip_limit);
    EXPECT_EQ(q.pixel_light_count(), band.pixel_lights);
}

// Level 0 draws textures at full size with two per-pixel lights.
INSTANTIATE_TEST_SUITE_P(Bands, SplashQuality,
                         ::testing::Values(MemoryBand{512, 3, 0}, MemoryBand{1199, 3, 0},
                                           MemoryBand{1200, 2, 0}, MemoryBand{1999, 2, 0},
                                           MemoryBand{2000, 0, 2}, MemoryBand{8192, 0, 2}));

TEST_F(SplashFlow, ClearsTheOpenAdFlagAndRegistersForTheAdService) {
    store().set_int(progress::keys::showopenads_once, 1);
    start_splash();
    EXPECT_EQ(store().get_int(progress::keys::showopenads_once), 0);
    ASSERT_TRUE(Splash::instance);
    EXPECT_EQ(ads::splash().get(), static_cast<ads::SplashHandOff*>(Splash::instance.get()));
    EXPECT_FALSE(Splash::load_called());
}

TEST_F(SplashFlow, TheInterstitialChainEndsTheSplashEarlyAndTheTimerThenDoesNothing) {
    start_splash();
    start_networks();
    run_for(3.5);
    for (int i = 0; i < 2; ++i)
        deliver(Op::load_interstitial, "interstitial-" + std::to_string(i), Answer::filled());
    EXPECT_FALSE(Splash::load_called()) << "one unit has still to answer";
    EXPECT_EQ(scene_name(), "Splash");
    // The third unit answers 4 s into the splash: the menu starts loading at once.
    run_for(4.0 - engine.clock().game_time - 1.0 / 60);
    deliver(Op::load_interstitial, "interstitial-2", Answer::failed(3));
    EXPECT_TRUE(Splash::load_called());
    EXPECT_NEAR(engine.clock().game_time, 4.0, 0.02);
    finish_background_load();
    EXPECT_EQ(scene_name(), "MainMenu");
    EXPECT_EQ(engine.active_scene().build_index(), 1);
    EXPECT_FALSE(Splash::instance) << "the splash went with its scene";
    // The service lives on; the splash's timer went with it.
    ASSERT_TRUE(ads::AdsManager::Instance);
    run_for(25);
    EXPECT_EQ(scene_name(), "MainMenu");
    EXPECT_EQ(entries("MainMenu.awake").size(), 1u);
}

TEST_F(SplashFlow, WithoutAnAdChainTheMenuLoadsAfterTwentyFiveSecondsOfGameTime) {
    set_memory(1024); // small devices start no network, so the chain never runs
    start_splash();
    // A pause holds the timer back.
    engine.clock().set_time_scale(0);
    run_for(10);
    engine.clock().set_time_scale(1);
    run_for(Splash::time_out - 0.1);
    EXPECT_FALSE(Splash::load_called());
    EXPECT_FALSE(engine.scene_change_pending());
    run_for(0.2);
    EXPECT_TRUE(Splash::load_called());
    finish_background_load();
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(SplashFlow, TheMenuIsLoadedThroughTheSplashOncePerRun) {
    set_memory(1024);
    start_splash();
    Splash::instance->LoadScene();
    Splash::instance->LoadScene(); // a second call, in the same frame
    finish_background_load();
    EXPECT_EQ(scene_name(), "MainMenu");
    EXPECT_EQ(entries("MainMenu.awake").size(), 1u) << "one load, not two";

    // The splash shown again later in the run: its call and its timer load nothing.
    start_splash();
    ASSERT_TRUE(Splash::instance);
    Splash::instance->LoadScene();
    run_for(Splash::time_out + 1);
    EXPECT_EQ(scene_name(), "Splash");
    EXPECT_FALSE(engine.scene_change_pending());
}

TEST_F(SplashFlow, AChainThatEndsAfterTheTimerLoadsNothingMore) {
    start_splash();
    start_networks();
    Splash::instance->LoadScene(); // the timer came first
    finish_background_load();
    ASSERT_EQ(scene_name(), "MainMenu");
    for (int i = 0; i < 3; ++i)
        deliver(Op::load_interstitial, "interstitial-" + std::to_string(i), Answer::filled());
    EXPECT_FALSE(engine.scene_change_pending());
    EXPECT_EQ(scene_name(), "MainMenu");
}

TEST_F(SplashFlow, TheLoadingBarMovesWhileItWaitsAndRunsFullOnceTheMenuLoads) {
    set_memory(1024);
    // The menu's file is missing here, so that the splash stays on screen after its load.
    engine.set_scene_list({{"Splash", dir / "Splash.json"}, {"MainMenu", dir / "missing.json"}});
    start_splash();
    float before = bar();
    for (int second = 0; second < 6; ++second) {
        run_for(1);
        EXPECT_GT(bar(), before) << "after " << second + 1 << " s";
        EXPECT_LT(bar(), 0.95f);
        before = bar();
    }
    // The bar keeps moving while the game is paused: it reads real time.
    engine.clock().set_time_scale(0);
    run_for(0.5);
    EXPECT_GT(bar(), before);
    engine.clock().set_time_scale(1);
    Splash::instance->LoadScene();
    finish_background_load();
    ASSERT_EQ(scene_name(), "Splash") << "a menu that cannot be read leaves the splash up";
    step(20);
    EXPECT_FLOAT_EQ(bar(), 1.0f);
}

// ---- the loaders that buttons and loading screens use ----

struct LoaderCase {
    const char* start_in; ///< the scene the button is pressed in, by name
    const char* component;
    const char* op;
    const char* lands_in;
    int lands_at; ///< its index in the scene list, -1 for a scene loaded by name only
    friend void PrintTo(const LoaderCase& c, std::ostream* os) {
        *os << c.component << "." << c.op << " in " << c.start_in;
    }
};

class Loaders : public FrontendFixture, public ::testing::WithParamInterface<LoaderCase> {};

TEST_P(Loaders, LoadTheirSceneAtTheEndOfTheFrame) {
    const LoaderCase c = GetParam();
    ASSERT_TRUE(succeeded(engine.load_scene(c.start_in)));
    engine.apply_scene_change();
    GameObject& button = engine.create_object("Button");
    button.add_component(*TypeRegistry::global().find(c.component));
    journal().clear();
    ASSERT_TRUE(
        succeeded(call_op(*button.get_component(*TypeRegistry::global().find(c.component)), c.op)));
    EXPECT_EQ(scene_name(), c.start_in) << "the scene runs to the end of the frame";
    step();
    EXPECT_EQ(scene_name(), c.lands_in);
    EXPECT_EQ(engine.active_scene().build_index(), c.lands_at);
    // A fresh copy of the scene, even when it is the one that was running.
    EXPECT_EQ(entries(std::string(c.lands_in) + ".awake").size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Buttons, Loaders,
    ::testing::Values(LoaderCase{"Mode1", "ResetScene", "Reset", "Test Scene 1", -1},
                      LoaderCase{"Mode1", "ResetScene", "MainMenu", "MainMenu", 1},
                      LoaderCase{"Mode1", "LoadScene", "SceneLoad", "Mode1", 2},
                      LoaderCase{"MainMenu", "LoadScene", "SceneLoad", "MainMenu", 1},
                      LoaderCase{"Test Scene 1", "LoadScene", "SceneLoad", "Test Scene 1", -1}));

TEST_F(FrontendFixture, LoadingScriptShowsItsBarThreeQuartersFullAndGoesToTheMenu) {
    // The bar survives the load here, so that it can be read after the menu has replaced the
    // loading screen.
    GameObject& bar = object("Bar");
    bar.add_component<ui::Image>().set_fill_amount(0.1f);
    engine.dont_destroy_on_load(bar);
    for (bool with_bar : {true, false}) {
        SCOPED_TRACE(with_bar ? "with its bar" : "without a bar");
        ASSERT_TRUE(succeeded(engine.load_scene("Mode1")));
        engine.apply_scene_change();
        auto& loader = add<frontend::LoadingScript>("Loader");
        if (with_bar) loader.fillBar = bar.get_component<ui::Image>();
        step();
        EXPECT_FLOAT_EQ(bar.get_component<ui::Image>()->fill_amount(), 0.75f);
        EXPECT_EQ(scene_name(), "MainMenu");
    }
}

} // namespace
} // namespace sky::test
