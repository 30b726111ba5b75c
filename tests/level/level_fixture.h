#pragma once
// A played level in a few lines: the gameplay scene of level_scene.h loaded for a saved level and
// car, on a physics world, with saved progress in memory and, when a test asks for it, the ad
// service on networks that answer only when the test says so.

#include "ads/ads_fixture.h"
#include "app/game.h"
#include "audio/sound_manager.h"
#include "level/game_manager.h"
#include "level/level_scene.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "platform/prefs/store.h"
#include "platform/ui/button.h"
#include "platform/ui/text.h"
#include "platform/vehicle/car_controller.h"
#include "platform/vehicle/vehicle_registry.h"
#include "progress/keys.h"
#include "track/trigger_detector.h"

#include <cmath>

namespace sky::test {

class LevelFixture : public AdsFixture {
protected:
    using GameManager = level::GameManager;

    LevelFixture() {
        app::register_all_types(); // the game's scene types, as the game registers them
        prefs::install(prefs::Store::in_memory());
        sound::install(nullptr);
        engine.add_system(&world);
        world.set_gravity(Vec3(0, -9.81f, 0));
    }
    ~LevelFixture() override {
        VehicleRegistry::set_player(nullptr);
        engine.remove_system(&world);
    }

    static prefs::Store& store() { return prefs::current(); }

    /// Loads the gameplay scene for saved level `level` and car `car`: start-up has run and the
    /// objective panel is up.
    GameManager& play(int level, int car = 0, const LevelSceneOptions& o = {}) {
        store().set_int(progress::keys::level_to_load, level);
        store().set_int(progress::keys::selected_vehicle, car);
        load_json(level_scene(o).dump(), "level.json");
        GameManager* g = GameManager::instance.get();
        EXPECT_NE(g, nullptr);
        return *g;
    }
    GameManager& game() { return *GameManager::instance; }

    /// The ad service on a big device with every unit loaded and analytics ready.
    ads::AdsManager& ads_ready() {
        ads::AdsManager& m = service();
        start_networks();
        for (int i = 0; i < 3; ++i)
            deliver(Op::load_banner, "banner-" + std::to_string(i), Answer::filled());
        for (int i = 0; i < 2; ++i)
            deliver(Op::load_banner, "rect-" + std::to_string(i), Answer::filled());
        for (int i = 0; i < 3; ++i)
            deliver(Op::load_interstitial, "interstitial-" + std::to_string(i), Answer::filled());
        m._analyticsInitialized.store(true);
        telemetry::current().set_collection_enabled(true);
        return m;
    }
    /// Answers the newest waiting request of `op` on either network; it arrives in the next frame.
    void deliver_newest(Op op, const Answer& a) {
        auto newest = [op](const auto& pending) {
            uint64_t id = 0;
            for (auto& r : pending)
                if (!r.answered && r.op == op) id = r.id;
            return id;
        };
        if (uint64_t id = newest(primary().pending()))
            ASSERT_TRUE(primary().answer(id, a));
        else if (uint64_t id2 = newest(secondary().pending()))
            ASSERT_TRUE(secondary().answer(id2, a));
        else
            FAIL() << "nothing waits for " << adnet::op_name(op);
        step();
    }
    /// The player closes the interstitial on screen, if there is one.
    void close_interstitial() {
        if (waiting(Op::show_interstitial))
            deliver_newest(Op::show_interstitial, Answer::finished(adnet::Choice::watch));
    }
    /// Answers the rewarded request that was asked for through whichever network it goes:
    /// loads fill, and the ad that is shown ends as `how` says. Returns once the show's answer
    /// has arrived.
    void answer_rewarded(const Answer& how) {
        for (int i = 0; i < 10; ++i) {
            if (waiting(Op::show_placement)) return deliver_newest(Op::show_placement, how);
            if (waiting(Op::show_rewarded)) return deliver_newest(Op::show_rewarded, how);
            if (waiting(Op::load_placement))
                deliver_newest(Op::load_placement, Answer::filled());
            else if (waiting(Op::load_rewarded))
                deliver_newest(Op::load_rewarded, Answer::filled());
            else
                step(1); // a refusal answers itself
        }
        FAIL() << "no rewarded ad came to be shown";
    }
    /// Runs frames until `done` holds (at most 10).
    template <typename F> void until(F done) {
        for (int i = 0; i < 10 && !done(); ++i)
            step(1);
        ASSERT_TRUE(done());
    }
    static const std::vector<std::string>& events() { return telemetry::current().events(); }
    /// Full-screen ads the ad service asked the primary network to show (refused ones too):
    /// interstitials, and rewarded ads when that network serves them.
    static int interstitials_requested() { return primary().stats().shows; }

    GameObject& obj(const std::string& path) {
        GameObject* o = engine.find_path(path);
        if (!o) throw std::runtime_error("no object at " + path);
        return *o;
    }
    bool active(const std::string& path) {
        GameObject* o = engine.find_path(path);
        return o && o->active_in_hierarchy();
    }
    std::string text(const std::string& path) { return obj(path).get_component<Text>()->text; }

    GameObject& car() { return *game().selectedVehicle; }
    CarController& controller() { return *car().get_component<CarController>(); }
    Rigidbody& body() { return *car().get_component<Rigidbody>(); }
    static track::TriggerDetector& track() { return *track::TriggerDetector::instance; }

    /// The objective panel's play button, as the player presses it.
    void press(const std::string& path) { obj(path).get_component<Button>()->Click(); }
    void press_play() { press("UI/ObjectivePanel/PlayBtn"); }

    /// Frames of 1/60 s covering `seconds` of game time at time scale 1.
    void seconds(double s) { step(static_cast<int>(std::lround(s * 60))); }

    PhysicsWorld world;
};

/// Positions and rotations compare within rounding.
inline void expect_pose(const Transform& t, const Vec3& p, const Quat& q) {
    EXPECT_NEAR(glm::distance(t.position(), p), 0, 1e-3f);
    EXPECT_NEAR(std::abs(glm::dot(t.rotation(), q)), 1, 1e-5f);
}

} // namespace sky::test
