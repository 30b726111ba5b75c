// Level start-up: the saved level and car set up in a scene that holds every level, the start
// event, the sky and gravity.

#include "level/level_fixture.h"
#include "platform/render/environment.h"
#include "platform/render/render_settings.h"
#include "platform/vehicle/follow_camera.h"

using namespace sky;
using namespace sky::test;

namespace {

/// Sees, at its own start, what the level controller offers other scripts.
class StartProbe : public Component {
    SKY_COMPONENT(StartProbe)
public:
    static inline GameObject* seen_vehicle = nullptr;
    void start() override {
        seen_vehicle = level::GameManager::instance
                           ? level::GameManager::instance->selectedVehicle.get()
                           : nullptr;
    }
};

class StartUp : public LevelFixture {
protected:
    StartUp() {
        type_of<StartProbe>();
        StartProbe::seen_vehicle = nullptr;
    }
};

} // namespace

TEST_F(StartUp, SetsUpTheSavedLevelAndCarLogsTheStartAndSetsSkyAndGravity) {
    ads_ready();
    struct Case {
        int level, car;
        const char* event; ///< nullptr: none
        const char* sky;   ///< nullptr: the scene's own
        float gravity;
    };
    // The last case follows the Korva level: gravity is back to normal.
    const Case cases[] = {
        {0, 0, "classicmode_LevelStarted0", "Skybox_mat1", -9.81f},
        {7, 1, "classicmode_LevelStarted7", "Skybox_mat1", -9.81f},
        {14, 0, "classicmode_LevelStarted14", "Skybox_mat1", -9.81f},
        {15, 1, "Challeng_mode_LevelStarted0", "Skybox_mat2", -9.81f},
        {24, 0, "Challeng_mode_LevelStarted9", nullptr, -9.81f},
        {25, 1, "SiFiMode_LevelStarted0", "Skybox_mat3", -9.81f},
        {45, 0, nullptr, "Skybox_mat1", -5.81f},
        {0, 1, "classicmode_LevelStarted0", "Skybox_mat1", -9.81f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        const size_t logged = events().size();
        GameManager& g = play(c.level, c.car);
        step(1); // removed objects go at the end of the frame

        for (int i = 0; i < 46; ++i) {
            const std::string level = "Levels/Level" + std::to_string(i);
            const bool kept = i == c.level || i == 45; // the Korva level is never removed
            EXPECT_EQ(engine.find_path(level) != nullptr, kept) << level;
            EXPECT_EQ(active(level), i == c.level) << level;
            EXPECT_EQ(active("SpawnPoints/Spawn" + std::to_string(i)), i == c.level);
        }
        EXPECT_EQ(g.lvlsIdx, c.level);
        EXPECT_EQ(g.spawnIndx, c.level);

        ASSERT_EQ(g.selectedVehicle.get(), &obj("Cars/Car" + std::to_string(c.car)));
        EXPECT_FALSE(active("Cars/Car" + std::to_string(1 - c.car)));
        // Level 25's intro shows the car later.
        EXPECT_EQ(car().active_self(), c.level != 25);
        expect_pose(car().transform(), Vec3(20.0f * c.level, 1, 0), math::euler(0, c.level, 0));
        EXPECT_FALSE(controller().canControl);
        EXPECT_EQ(obj("Cameras/Follow").get_component<FollowCamera>()->target.get(), &controller());

        EXPECT_EQ(text("UI/HUD/LevelNo"), std::to_string(c.level + 1));
        EXPECT_EQ(g.lvlidxclone, c.level + 1);
        EXPECT_FLOAT_EQ(world.gravity().y, c.gravity);
        EXPECT_EQ(g.korvaMode, c.level == 45);
        const MaterialRef sky = c.sky ? MaterialLibrary::global().find(c.sky)
                                      : obj("Environment").get_component<Environment>()->skybox;
        EXPECT_EQ(render_settings().skybox, sky);

        const std::vector<std::string> started(events().begin() + logged, events().end());
        EXPECT_EQ(started,
                  c.event ? std::vector<std::string>{c.event} : std::vector<std::string>{});

        // The intro waits behind the objective panel with game time stopped.
        EXPECT_TRUE(active("UI/ObjectivePanel"));
        EXPECT_EQ(engine.clock().time_scale, 0);
        EXPECT_TRUE(g.pause);
    }
}

TEST_F(StartUp, WithoutAnAdServiceTheLevelStartsAlikeAndLogsNothing) {
    GameManager& g = play(3);
    step(1);
    EXPECT_TRUE(events().empty());
    EXPECT_EQ(text("UI/HUD/LevelNo"), "4");
    expect_pose(car().transform(), Vec3(60, 1, 0), math::euler(0, 3, 0));
    EXPECT_FALSE(controller().canControl);
    EXPECT_TRUE(active("UI/ObjectivePanel"));
    EXPECT_TRUE(g.pause);
}

TEST_F(StartUp, OtherScriptsFindTheControllerAndThePlayerVehicleFromTheirOwnStart) {
    store().set_int(progress::keys::selected_vehicle, 1);
    nlohmann::json scene = level_scene();
    // Its start runs before the controller's: the scene's first object.
    const auto probe = content::ObjectBuilder("Probe").component("StartProbe");
    scene["objects"].insert(scene["objects"].begin(), probe.json());
    load_json(scene.dump());
    EXPECT_EQ(StartProbe::seen_vehicle, &obj("Cars/Car1"));
}
