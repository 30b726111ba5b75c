// "Test Scene 1" as the track code sees it: every volume with its tag, none of them solid, the
// moving props out of the physics, and the HUD pieces the track code shows starting hidden; and a
// run over it through the driver, as a player would drive it: coins on the HUD, checkpoints, a
// boost with the wide camera and the trails, the stunt in slow motion with the camera pulled back,
// and a fall into the gap that brings the car back at the last checkpoint.

#include "app/driver_fixture.h"
#include "app/options.h"
#include "gen/test_track.h"
#include "platform/core/engine.h"
#include "platform/physics/collider.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdexcept>

using namespace sky;
using namespace sky::test;
using Json = nlohmann::json;

namespace {

namespace layout = content::track;

class TrackDrive : public DriverFixture {
protected:
    void boot() {
        // The options of `skyway --headless --drive --scene "Test Scene 1"`.
        const std::string data = (dir / "data").string();
        const char* argv[] = {"skyway",       "--headless", "--drive",   "--scene",
                              "Test Scene 1", "--data-dir", data.c_str()};
        app::ParsedOptions parsed = app::parse_options(7, argv);
        ASSERT_FALSE(parsed.exit_code);
        DriverFixture::boot(parsed.options);
    }
    void step(int frames = 1) { ok(R"({"cmd":"step","frames":)" + std::to_string(frames) + "}"); }
    void button(const char* name, bool down) {
        ok(std::string(R"({"cmd":"button","name":")") + name + R"(","down":)" +
           (down ? "true" : "false") + "}");
    }
    void key(const char* name) {
        ok(std::string(R"({"cmd":"key","key":")") + name + "\"}");
        step();
        ok(std::string(R"({"cmd":"key","key":")") + name + R"(","down":false})");
    }
    Json field(const char* path, const char* component, const char* name) {
        return ok(std::string(R"({"cmd":"field","path":")") + path + R"(","component":")" +
                  component + R"(","field":")" + name + "\"}")["value"];
    }
    Json track(const char* name) { return field("Car", "TriggerDetector", name); }
    float camera(const char* name) { return field("FollowCamera", "FollowCamera", name); }
    float bar(const char* path) { return field(path, "Image", "fillAmount"); }
    float time_scale() { return ok(R"({"cmd":"time"})")["timeScale"]; }
    Vec3 car() {
        const Json p = ok(R"({"cmd":"pose","path":"Car"})")["position"];
        return {p[0].get<float>(), p[1].get<float>(), p[2].get<float>()};
    }
    bool shown(const std::string& path) {
        return ok(R"({"cmd":"object","path":")" + path + "\"}")["activeInHierarchy"];
    }
    std::string text(const std::string& path) {
        return ok(R"({"cmd":"text","path":")" + path + "\"}")["text"];
    }
    /// Steps frames until `done`, at most `limit` of them; false if it never came.
    template <typename F> bool until(F done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            step();
        }
        return done();
    }
    GameObject& at(const std::string& path) {
        GameObject* o = game->engine().find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
};

} // namespace

TEST_F(TrackDrive, EveryVolumeCarriesItsTagAndBlocksNothing) {
    boot();
    struct Volume {
        const char* path;
        const char* tag;
    };
    const Volume volumes[] = {
        {"Volumes/CheckPoint", "CheckPoint"},
        {"Volumes/CheckPoint2", "CheckPoint"},
        {"Volumes/CheckPoint3", "CheckPoint1"},
        {"Volumes/Coin1", "Coins"},
        {"Volumes/Coin18", "Coins"},
        {"Volumes/Pad", "Ground"},
        {"Volumes/BoostPad", "StealthCamViewUp"},
        {"Volumes/CameraView", "StealthCamViewLeft"},
        {"Volumes/Jump", "Jump"},
        {"Volumes/FwdFlip", "FwdFlip"},
        {"Volumes/SideFlip", "SideFlipTrigger"},
        {"Volumes/SpeedLimiter", "SharpTurnSpeedLimiter"},
        {"Volumes/Drag", "DragTrigger"},
        {"Volumes/Finish", "LevelComplete"},
        {"Volumes/Fall", "LevelFailed"},
    };
    for (const Volume& v : volumes) {
        SCOPED_TRACE(v.path);
        GameObject& o = at(v.path);
        EXPECT_EQ(o.tag(), v.tag);
        const auto colliders = o.get_components<Collider>();
        ASSERT_EQ(colliders.size(), 1u);
        EXPECT_TRUE(colliders[0]->is_trigger());
        EXPECT_TRUE(colliders[0]->in_world());
    }
    // The props move and take no part in the physics.
    for (const auto& prop : at("Props").children()) {
        SCOPED_TRACE(prop->name());
        EXPECT_TRUE(prop->get_components_in_children<Collider>(true).empty());
    }
}

TEST_F(TrackDrive, WhatTheTrackCodeShowsStartsHiddenAndTheBoostBarFull) {
    boot();
    for (const char* hidden :
         {"Canvas/Lives/Bar", "Canvas/Lives/Circle", "Canvas/CheckPointBanner", "Canvas/SpeedWarp",
          "Car/TrailLeft", "Car/TrailRight", "Car/Flame/Particles"})
        EXPECT_FALSE(at(hidden).active_self()) << hidden;
    EXPECT_FALSE(at("Canvas/Lives/Count").get_component<Text>()->enabled());
    for (const char* fill : {"Canvas/BoostBar/Fill", "Canvas/BoostRing"})
        EXPECT_EQ(at(fill).get_component<ui::Image>()->fill_amount(), 1) << fill;
    EXPECT_TRUE(at("Canvas/Pause").active_self());
    EXPECT_EQ(ok(R"({"cmd":"text","path":"Canvas/Coins/Count/Label"})")["text"], "0");
}

TEST_F(TrackDrive, ADrivenRunCollectsCoinsBoostsStuntsAndComesBackAfterAFall) {
    boot();
    step(30);
    button("Gas", true);

    // The first checkpoint: recorded, the banner up and the pause button hidden; the button
    // comes back a second after the gate is left.
    ASSERT_TRUE(until([&] { return !track("checkPoint").is_null(); }, 600));
    EXPECT_EQ(track("checkPoint"), Json::array({0, layout::deck + 2, layout::first_checkpoint}));
    EXPECT_TRUE(shown("Canvas/CheckPointBanner"));
    EXPECT_FALSE(shown("Canvas/Pause"));
    ASSERT_TRUE(until([&] { return shown("Canvas/Pause"); }, 300));
    EXPECT_GT(car().z, layout::first_checkpoint + 10);
    EXPECT_FALSE(shown("Canvas/CheckPointBanner"));

    // The middle line of coins, counted on the HUD; the coins are gone.
    ASSERT_TRUE(until([&] { return car().z > 125; }, 900));
    EXPECT_EQ(track("coinsCollected"), 3);
    EXPECT_EQ(text("Canvas/Coins/Count/Label"), "3");
    EXPECT_FALSE(ok(R"({"cmd":"object","path":"Volumes/Coin1"})")["exists"]);

    // Boost for a second on the "NoS" button: the bar drains on both images, the camera widens,
    // the trails, the flame and the speed warp show; let go, and they go and the camera narrows
    // back.
    EXPECT_EQ(camera("fieldOfView"), 60);
    button("NoS", true);
    step(60);
    EXPECT_TRUE(field("Boost", "BoostController", "boostEffectOnOff"));
    EXPECT_NEAR(bar("Canvas/BoostBar/Fill"), 1 - 1.0f / 5, 0.02f);
    EXPECT_EQ(bar("Canvas/BoostBar/Fill"), bar("Canvas/BoostRing"));
    EXPECT_NEAR(camera("fieldOfView"), 60 + 59 * 0.125f, 0.5f);
    for (const char* on :
         {"Car/TrailLeft", "Car/TrailRight", "Car/Flame/Particles", "Canvas/SpeedWarp"})
        EXPECT_TRUE(shown(on)) << on;
    button("NoS", false);
    step(2);
    EXPECT_FALSE(field("Boost", "BoostController", "boostEffectOnOff"));
    for (const char* off :
         {"Car/TrailLeft", "Car/TrailRight", "Car/Flame/Particles", "Canvas/SpeedWarp"})
        EXPECT_FALSE(shown(off)) << off;
    EXPECT_LT(camera("fieldOfView"), 60 + 59 * 0.125f);
    ASSERT_TRUE(until([&] { return camera("fieldOfView") == 60; }, 120));
    const float refilled = bar("Canvas/BoostBar/Fill");
    step(60);
    EXPECT_NEAR(bar("Canvas/BoostBar/Fill"), refilled + 1.0f / 30, 0.005f);

    // The second checkpoint, before the ramp.
    ASSERT_TRUE(until([&] { return car().z > layout::second_checkpoint + 5; }, 900));
    EXPECT_EQ(track("checkPoint"), Json::array({0, layout::deck + 2, layout::second_checkpoint}));

    // Over the lip: slow motion and the camera pulled back; after the landing both come back.
    ASSERT_TRUE(until([&] { return car().z > layout::ramp_end - 10; }, 900));
    float slowest = 1, farthest = 0;
    int slow_frames = 0;
    while (car().z < layout::landing_flat) {
        step();
        const float scale = time_scale();
        slowest = std::min(slowest, scale);
        slow_frames += scale == 0.5f;
        farthest = std::max(farthest, camera("distance"));
        ASSERT_GT(car().y, layout::deck - 2) << "falls into the gap at z = " << car().z;
    }
    EXPECT_LT(slowest, 0.02f) << "the one-frame dip as the stunt starts";
    EXPECT_GT(slow_frames, 20) << "then a steady half speed";
    EXPECT_GT(farthest, 7);
    ASSERT_TRUE(until([&] { return time_scale() >= 1 && camera("distance") == 6; }, 300));
    EXPECT_EQ(track("lives"), 3);

    // Past the silent checkpoint of the run-out and the coins after it.
    ASSERT_TRUE(until([&] { return car().z > 590; }, 900));
    EXPECT_EQ(track("checkPoint"), Json::array({0, layout::deck + 2, layout::run_out_checkpoint}));
    EXPECT_EQ(track("coinsCollected"), 8);
    EXPECT_EQ(text("Canvas/Coins/Count/Label"), "8");

    // Back to the start (R), and up the ramp too slowly to clear the gap: the car falls in,
    // the lives display shows the two respawns left, and the car comes back at the last
    // checkpoint.
    button("Gas", false);
    key("R");
    step(30);
    const auto crawl = [&](float max_z) {
        while (car().z < max_z) {
            const float speed = field("Car", "CarController", "speed");
            button("Gas", speed < 30);
            step();
        }
    };
    ASSERT_NO_FATAL_FAILURE(crawl(layout::ramp_end + 2));
    button("Gas", false);
    ASSERT_TRUE(until([&] { return track("lives") == 2; }, 600)) << "never fell";
    EXPECT_TRUE(shown("Canvas/Lives/Bar"));
    EXPECT_TRUE(shown("Canvas/Lives/Circle"));
    EXPECT_TRUE(ok(R"({"cmd":"text","path":"Canvas/Lives/Count"})")["visible"]);
    EXPECT_EQ(text("Canvas/Lives/Count"), "2");
    EXPECT_LT(car().y, layout::deck - 3) << "fallen below the road";
    ASSERT_TRUE(until([&] { return !shown("Canvas/Lives/Bar"); }, 200));
    step(20);
    const Vec3 back = car();
    EXPECT_NEAR(back.z, layout::run_out_checkpoint, 0.5f);
    EXPECT_NEAR(back.x, 0, 0.5f);
    EXPECT_NEAR(back.y, layout::deck + 1, 1.5f);
    EXPECT_FALSE(shown("Canvas/Lives/Circle"));
    EXPECT_EQ(track("lives"), 2) << "one fall, one life";
    step(120);
    EXPECT_EQ(track("lives"), 2);
    EXPECT_NEAR(car().z, layout::run_out_checkpoint, 1.0f) << "at rest on the run-out";
}
