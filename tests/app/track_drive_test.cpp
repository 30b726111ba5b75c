// "Test Scene 1" as the track code sees it: every volume with its tag, none of them solid, the
// moving props out of the physics, and the HUD pieces the track code shows starting hidden.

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
        {"Volumes/GapFall", "LevelFailed"},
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
