// The shipped splash scene, booted as a player's run is: what it holds, that it stays light enough
// to be on screen at once, and that it hands over to the menu once, with the ad service living on.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "platform/core/scene_file.h"

#include <fstream>
#include <sstream>

namespace sky::test {
namespace {

class ShippedSplash : public DriverFixture {
protected:
    /// A player's run: no --scene, so it starts at the splash.
    void boot_run(int memory_mb) {
        const std::string memory = std::to_string(memory_mb);
        const char* argv[] = {"skyway", "--headless", "--drive", "--device-memory-mb",
                              memory.c_str()};
        boot(app::parse_options(5, argv).options);
    }
    /// Where the game finds the generated scenes.
    static std::filesystem::path scenes_dir() {
        const char* argv[] = {"skyway"};
        return app::parse_options(1, argv).options.content_dir / "scenes";
    }
    bool exists(const std::string& path) {
        return ok(Json{{"cmd", "object"}, {"path", path}}.dump())["exists"].get<bool>();
    }
    Json field(const std::string& path, const std::string& component, const std::string& name) {
        return ok(Json{{"cmd", "field"}, {"path", path}, {"component", component}, {"field", name}}
                      .dump())["value"];
    }
    int scene_index() { return ok(R"({"cmd":"scene"})")["index"].get<int>(); }
    /// Steps up to `seconds`, half a second at a time, until the splash has started the menu's
    /// load; the seconds that took, or -1. The menu then replaces the splash once it is read,
    /// which in a headless run takes a varying number of frames.
    double seconds_to_menu_load(double seconds) {
        for (double t = 0; t < seconds; t += 0.5) {
            // The menu may have replaced the splash already in the step that started its load.
            if (scene_index() == 1 || field("Splash", "Splash", "LoadCalled").get<bool>()) return t;
            ok(R"({"cmd":"step","seconds":0.5})");
        }
        return -1;
    }
    bool menu_arrives() {
        for (int i = 0; i < 100 && scene_index() != 1; ++i)
            ok(R"({"cmd":"step","frames":10})");
        return scene_index() == 1;
    }
};

TEST_F(ShippedSplash, HoldsTheSplashTheBarTheLogoAndTheAdServiceWithItsCover) {
    boot_run(4096);
    EXPECT_EQ(scene_index(), 0);
    EXPECT_TRUE(exists("Canvas/Logo/Title"));
    EXPECT_EQ(field("Splash", "Splash", "loadingBar"), "Canvas/Loading/Track/Fill");
    EXPECT_EQ(field("Splash", "Splash", "LoadCalled"), false);
    EXPECT_EQ(field("Persistent/AdsManager", "AdsManager", "coverForInterstitial"),
              "Persistent/AdsManager/Cover");
    EXPECT_FALSE(ok(R"({"cmd":"object","path":"Persistent/AdsManager/Cover"})")["active"]);
    const float before = field("Canvas/Loading/Track/Fill", "Image", "fillAmount").get<float>();
    ok(R"({"cmd":"step","seconds":0.5})");
    EXPECT_GT(field("Canvas/Loading/Track/Fill", "Image", "fillAmount").get<float>(), before)
        << "the bar moves";
}

TEST_F(ShippedSplash, IsDrawnWithFlatShapesAndTextAlone) {
    // What the first frame needs: no camera (so no 3D pass, no sky), no meshes, no pictures.
    std::ifstream in(scenes_dir() / "Splash.json");
    ASSERT_TRUE(in) << "the generated splash scene";
    std::stringstream text;
    text << in.rdbuf();
    app::register_all_types();
    auto scene = parse_scene(text.str(), "Splash.json");
    ASSERT_TRUE(scene.ok()) << scene.error().message;
    const Json j = Json::parse(text.str());
    std::vector<std::string> heavy;
    auto walk = [&](auto& self, const Json& obj) -> void {
        for (const Json& c : obj.value("components", Json::array())) {
            const std::string type = c["type"];
            if (type == "Camera" || type == "MeshRenderer" || type == "Light" ||
                type == "ParticleSystem" ||
                (type == "Image" && !c.value("fields", Json::object()).value("sprite", "").empty()))
                heavy.push_back(obj["name"].get<std::string>() + ":" + type);
        }
        for (const Json& ch : obj.value("children", Json::array()))
            self(self, ch);
    };
    for (const Json& root : j["objects"])
        walk(walk, root);
    EXPECT_TRUE(heavy.empty()) << ::testing::PrintToString(heavy);
}

TEST_F(ShippedSplash, HandsOverToTheMenuWhenTheAdChainIsThroughAndTheServiceLivesOn) {
    boot_run(4096);
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"showopenads_once"})")["value"], 0) << "the splash's";
    const double t = seconds_to_menu_load(30);
    ASSERT_GE(t, 0) << "the menu was never loaded";
    EXPECT_LT(t, 20) << "the ad chain ends the splash well before its time-out";
    ASSERT_TRUE(menu_arrives());
    EXPECT_TRUE(exists("Persistent/AdsManager"));
    ok(R"({"cmd":"step","seconds":0.2})");
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"showopenads_once"})")["value"], 1)
        << "the menu's ad set-up, 0.1 s after it starts";
    // Back to the splash later in the run: it stays, since the menu is loaded through it once.
    ok(R"({"cmd":"load","scene":0})");
    ok(R"({"cmd":"step","seconds":26})");
    EXPECT_EQ(scene_index(), 0);
    EXPECT_EQ(field("Splash", "Splash", "LoadCalled"), true);
}

TEST_F(ShippedSplash, OnASmallDeviceWaitsForItsTimeOut) {
    boot_run(1024); // no ad network starts, so no chain ends the splash
    EXPECT_EQ(ok(R"({"cmd":"pref","key":"showopenads_once"})")["value"], 0) << "the splash's";
    EXPECT_EQ(seconds_to_menu_load(30), 25.0);
    EXPECT_TRUE(menu_arrives());
}

} // namespace
} // namespace sky::test
