// Best times and ghosts in a played level: the completion keeps or beats the best and says so on
// the completion panel; the ghost of the best run drives on the next attempt exactly where the
// car drove, waits through the intro, stops with the pause panel and goes at its finish; a
// damaged ghost file costs only the ghost; the setting keeps ghosts away.

#include "level/level_fixture.h"
#include "platform/core/log_capture.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "records/best_times.h"
#include "records/ghost_car.h"
#include "records/level_records.h"
#include "scratch_folder.h"

#include <map>

namespace sky::test {
namespace {

using records::GhostCar;
using records::LevelRecords;

class RecordsLevel : public LevelFixture {
protected:
    RecordsLevel() {
        // Ghosts live beside the saved progress, so the progress lives in a real folder here.
        auto s = prefs::Store::open(folder.path);
        EXPECT_TRUE(s.ok());
        if (s.ok()) prefs::install(std::move(s).value());
    }
    ~RecordsLevel() override { prefs::install(prefs::Store::in_memory()); }

    GameManager& play_records(int level) {
        LevelSceneOptions o;
        o.records = true;
        o.road = true;
        return play(level, 0, o);
    }
    /// One frame as long as a physics step, so that the car moves in every frame.
    void frame() { step(1, 0.02); }
    /// Presses play on the objective panel and runs frames until the car can be driven.
    void start_driving() {
        press_play();
        for (int i = 0; i < 600 && !controller().canControl; ++i)
            frame();
        ASSERT_TRUE(controller().canControl);
    }
    LevelRecords& recorder() { return *obj("Records").get_component<LevelRecords>(); }
    GhostCar& ghost() { return *obj("Ghost").get_component<GhostCar>(); }
    /// Completes the level as the finish volume does, after `seconds` on the timer.
    void finish(float seconds, int coins = 0) {
        track().coinsCollected = coins;
        game().timer = seconds;
        game().LevelComplete();
    }

    ScratchFolder folder;
};

TEST_F(RecordsLevel, AFasterRunReplacesTheBestAndASlowerOneLeavesIt) {
    struct Run {
        float time;
        int coins;
        bool new_best;
        const char* panel;
        float best_after;
    };
    const Run runs[] = {
        {48.5f, 20, true, "NEW BEST 00:48.50", 48.5f},
        {51.0f, 35, false, "BEST 00:48.50  +2.50 s", 48.5f},
        {45.25f, 10, true, "NEW BEST 00:45.25  -3.25 s", 45.25f},
    };
    for (const Run& r : runs) {
        SCOPED_TRACE(r.time);
        play_records(8);
        finish(r.time, r.coins);
        EXPECT_EQ(recorder().newBest, r.new_best);
        EXPECT_EQ(recorder().ghostSaved, r.new_best);
        EXPECT_EQ(text("UI/LevelCompletePanel/BestTime"), r.panel);
        EXPECT_EQ(store().get_float("BestTime8"), r.best_after);
        // The level's own scoring is untouched by it.
        EXPECT_EQ(text("UI/LevelCompletePanel/Coins"), std::to_string(r.coins));
        EXPECT_EQ(store().get_int("Level9status"), 1);
    }
    EXPECT_EQ(store().get_int("BestTimeCoins8"), 10);
    // The ghost kept is the best run's, not the last one's.
    EXPECT_EQ(records::load_ghost(folder.path, 8)->time, 45.25f);
}

TEST_F(RecordsLevel, TheGhostDrivesTheSavedRunFrameForFrameWaitingAndPausingWithTheTimer) {
    // The best run: full throttle with a little steering, every frame's timer and pose noted.
    play_records(6);
    std::map<float, std::pair<Vec3, Quat>> driven;
    auto note = [&] {
        driven[game().timer] = {car().transform().position(), car().transform().rotation()};
    };
    press_play();
    while (game().timer == 0) { // the car settles on the road through the intro
        frame();
        note();
    }
    controller().throttleInput = 1;
    controller().steerInput = 0.3f;
    for (int i = 0; i < 125; ++i) {
        frame();
        note();
    }
    const float best = game().timer;
    game().LevelComplete();
    ASSERT_TRUE(recorder().ghostSaved);
    const float travelled =
        glm::distance(driven.begin()->second.first, driven.rbegin()->second.first);
    ASSERT_GT(travelled, 5); // the run went somewhere worth following

    // The next attempt: the player's car stands still, the ghost drives by the timer alone.
    play_records(6);
    ASSERT_TRUE(ghost().playing);
    EXPECT_EQ(ghost().ghostTime, best);
    auto expect_on_run = [&](const char* when) {
        auto it = driven.find(game().timer);
        ASSERT_NE(it, driven.end()) << when << ": no frame of the run at " << game().timer;
        EXPECT_NEAR(glm::distance(ghost().transform().position(), it->second.first), 0, 0.01f)
            << when << " at " << game().timer;
        EXPECT_NEAR(std::abs(glm::dot(ghost().transform().rotation(), it->second.second)), 1, 1e-4f)
            << when << " at " << game().timer;
    };

    // Through the objective panel, the intro and the countdown it waits at the start.
    step(30);
    expect_on_run("behind the objective panel");
    press_play();
    while (!controller().canControl) {
        frame();
        ASSERT_EQ(game().timer, 0);
        expect_on_run("in the intro");
    }
    for (int i = 0; i < 50; ++i) {
        frame();
        expect_on_run("driving");
    }

    // Paused, it stands where it is; resumed, it goes on along the run.
    game()._PauseGameBtn();
    for (int i = 0; i < 20 && !game().pause; ++i) {
        frame();
        expect_on_run("before the pause panel");
    }
    ASSERT_TRUE(game().pause);
    const float paused_at = game().timer;
    const Vec3 stood = ghost().transform().position();
    for (int i = 0; i < 60; ++i)
        frame();
    EXPECT_EQ(game().timer, paused_at);
    EXPECT_EQ(ghost().transform().position(), stood);
    game()._ResumeGameBtn();
    while (game().timer < best) {
        frame();
        if (game().timer <= best) expect_on_run("after the pause");
    }
    // Past its own finish it is gone.
    frame();
    EXPECT_FALSE(active("Ghost"));
}

TEST_F(RecordsLevel, TheGhostLooksLikeTheCarButTouchesNothingAndCastsNoShadow) {
    play_records(6);
    start_driving();
    controller().throttleInput = 1;
    seconds(1);
    game().LevelComplete();

    play_records(6);
    ASSERT_TRUE(active("Ghost"));
    const auto looks = obj("Ghost").get_components_in_children<MeshRenderer>();
    ASSERT_EQ(looks.size(), 1u); // the body of the fixture's car
    EXPECT_EQ(looks[0]->mesh.value, "car_body");
    EXPECT_EQ(looks[0]->size, Vec3(1.8f, 0.7f, 4.2f));
    EXPECT_FALSE(looks[0]->castShadows);
    ASSERT_TRUE(looks[0]->material);
    EXPECT_EQ(looks[0]->material->shader, ShaderKind::transparent);
    EXPECT_LT(looks[0]->material->color.a, 1);
    EXPECT_TRUE(obj("Ghost").get_components_in_children<Collider>(true).empty());
    EXPECT_TRUE(obj("Ghost").get_components_in_children<Rigidbody>(true).empty());
    // The car's own body keeps its paint.
    EXPECT_EQ(car().child(0)->get_component<MeshRenderer>()->material->shader,
              ShaderKind::standard);
}

TEST_F(RecordsLevel, ADamagedGhostFileIsSetAsideAndTheLevelPlaysWithoutAGhost) {
    folder.write("ghost-6.bin", "SKGH but nothing a ghost holds");
    LogCapture log;
    play_records(6);
    EXPECT_FALSE(active("Ghost"));
    EXPECT_FALSE(ghost().playing);
    int lines = 0;
    for (const std::string& l : log.lines)
        lines += l.find("ghost-6.bin") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_FALSE(std::filesystem::exists(folder.path / "ghost-6.bin"));

    // The level goes on as ever, and its first finish saves a good ghost in the file's place.
    start_driving();
    seconds(1);
    game().LevelComplete();
    EXPECT_TRUE(recorder().ghostSaved);
    EXPECT_TRUE(records::load_ghost(folder.path, 6));
}

TEST_F(RecordsLevel, WithGhostsOffTheGhostStaysAwayButTheBestRunIsStillKept) {
    store().set_int("GhostsEnabled", 0);
    play_records(6);
    start_driving();
    seconds(1);
    game().LevelComplete();
    EXPECT_TRUE(recorder().ghostSaved); // ready for when ghosts are turned back on

    play_records(6);
    EXPECT_FALSE(ghost().ghostsEnabled);
    EXPECT_FALSE(ghost().playing);
    EXPECT_FALSE(active("Ghost"));

    store().set_int("GhostsEnabled", 1);
    play_records(6);
    EXPECT_TRUE(ghost().ghostsEnabled);
    EXPECT_TRUE(ghost().playing);
    EXPECT_TRUE(active("Ghost"));
}

} // namespace
} // namespace sky::test
