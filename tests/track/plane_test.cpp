// The player plane's dispatcher in a played level: crashes and lives, the Korva cars it lands
// the player in, and the level completion after the second car.

#include "platform/core/scene_file.h"
#include "platform/render/particle_system.h"
#include "track/trigger_detector_plane.h"
#include "track_fixture.h"

namespace sky::test {
namespace {

// Plays a plane stage by calling the dispatcher's trigger handler directly with named volumes,
// then stepping time and reading which objects are active. SetUp builds what the dispatcher refers
// to on top of a level already being driven, and the tests reach the dispatcher through its static
// instance. One test follows crashes through lives, delayed respawns and the failed panel. The
// other follows landings through the car list, the timed bursts and the level's completion. Both
// play several rounds on the same objects, so state spent by one round has to be put back before
// the next.
class PlaneMode : public TrackFixture {
protected:
    using Plane = track::TriggerDetectorPlane;

    void SetUp() override {
        start_driving(3, {{"Hurdle", "PlaneHurdles", {0, 300, 0}, {1, 1, 1}, 0},
                          {"Ground", "Ground", {0, 320, 0}, {1, 1, 1}, 0},
                          {"Land", "CarModeOn", {0, 340, 0}, {1, 1, 1}, 0}});
        GameObject& pieces = obj("SetPieces/PlaneComponents");
        pieces.set_active(true);
        td().AIplane1->set_active(true);
        td().AIplane2->set_active(true);
        // The plane hangs under the set piece, so putting that piece away also takes the plane out
        // of the active scene.
        plane_obj = &engine.create_object("Plane", &pieces);
        plane_obj->transform().set_position(Vec3(5, 40, 5));
        // The plane faces 90 degrees while the spawn point keeps no turn of its own, so a respawn
        // that copied the spawn's rotation would show in the pose check.
        plane_obj->transform().set_rotation(math::euler(Vec3(0, 90, 0)));
        GameObject& spawn = engine.create_object("PlaneSpawn");
        spawn.transform().set_position(Vec3(0, 50, 100));
        GameObject& landing = engine.create_object("CarSpawn");
        landing.transform().set_position(Vec3(30, 2, 60));
        landing.transform().set_rotation(math::euler(Vec3(0, 45, 0)));
        controls = &engine.create_object("PlaneControls");
        canvas = &engine.create_object("PlaneCanvas");

        Plane& p = plane_obj->add_component<Plane>();
        auto boom = std::make_shared<ObjectTemplate>();
        boom->root.name = "PlaneExplosion";
        p.planeExplosionEffect.t = boom;
        p.planeSpawnPositon = &spawn;
        p.carSpawnPositon = &landing.transform();
        p.planeControlCanvas = controls;
        p.planeCanvas = canvas;
        for (int k = 0; k < 3; ++k)
            p.carSpawnParticleSystem.push_back(
                &engine.create_object("Burst" + std::to_string(k)).add_component<ParticleSystem>());
        for (const Ref<ParticleSystem>& ps : p.carSpawnParticleSystem)
            ps->Stop(); // bursts wait for the landing
        for (int k = 0; k < 2; ++k) {
            GameObject& c = engine.create_object("Korva" + std::to_string(k));
            c.set_active(false);
            p.korvaModeCars.push_back(&c);
        }
        for (int k = 0; k < 10; ++k)
            p.drivingButtons.push_back(&engine.create_object("Btn" + std::to_string(k)));
        step(1);
        // Driving canvas, follow camera and car control begin switched off, so finding them on
        // later proves that the dispatcher turned them on.
        game().drivingCanvas->set_active(false);
        game().followCamera->set_active(false);
        controller().canControl = false;
    }

    Plane& plane() { return *Plane::instance; }
    void enter(const std::string& name) { plane().OnTriggerEnter(volume(name)); }
    // Counts explosion instances among the scene's roots. Callers compare with an earlier count,
    // because explosions from previous rounds may still be there.
    int explosions() {
        int n = 0;
        for (const auto& r : engine.active_scene().roots())
            n += r->name() == "PlaneExplosion";
        return n;
    }

    GameObject* plane_obj = nullptr;
    GameObject* controls = nullptr;
    GameObject* canvas = nullptr;
};

// Hurdles and ground in any mix: the first two crashes bring the plane back 0.5 s later at the
// spawn point, still facing as it crashed; the third fails the level.
TEST_F(PlaneMode, ThreeCrashesInAnyMixFailTheLevel) {
    for (const auto& order :
         std::vector<std::vector<std::string>>{{"Hurdle", "Hurdle", "Hurdle"},
                                               {"Ground", "Hurdle", "Ground"},
                                               {"Hurdle", "Ground", "Ground"}}) {
        SCOPED_TRACE(order[0] + "," + order[1] + "," + order[2]);
        // One plane serves all three orders, and the previous order ends with no lives and the
        // failed panel showing. Lives, flag and panel are therefore reset here.
        plane().lives = 3;
        plane().once = false;
        game().levelFailedPanel->set_active(false);
        const int before = explosions();
        const Quat facing = plane_obj->transform().rotation();
        for (int crash = 0; crash < 2; ++crash) {
            // Moves the plane off the spawn point again; otherwise the second crash would already
            // start at (0, 50, 100) and the respawn position would prove nothing.
            plane_obj->transform().set_position(Vec3(5, 40, 5));
            enter(order[size_t(crash)]);
            EXPECT_FALSE(plane_obj->active_self());
            // The two waits bracket the 0.5 s delay: still gone at 0.4 s, back by 0.6 s.
            seconds(0.4);
            EXPECT_FALSE(plane_obj->active_self()) << "back before 0.5 s";
            seconds(0.2);
            ASSERT_TRUE(plane_obj->active_self())
                << "the delayed call lapsed on the inactive plane";
            expect_pose(plane_obj->transform(), Vec3(0, 50, 100), facing);
        }
        EXPECT_EQ(plane().lives, 1);
        EXPECT_FALSE(game().levelFailedPanel->active_self());
        enter(order[2]);
        EXPECT_EQ(plane().lives, 0);
        // The last crash explodes too, although no respawn follows it: three crashes, three new
        // roots.
        EXPECT_EQ(explosions() - before, 3);
        EXPECT_FALSE(controls->active_self());
        EXPECT_TRUE(game().drivingCanvas->active_self());
        seconds(3);
        EXPECT_FALSE(plane_obj->active_self()) << "no respawn after the last life";
        EXPECT_TRUE(game().levelFailedPanel->active_self());
        // The last crash leaves the plane inactive. Without this, the next order's check that a
        // crash hides it would pass by itself.
        plane_obj->set_active(true);
    }
}

TEST_F(PlaneMode, TwoKorvaCarsThenTheThirdLandingCompletesTheLevel) {
    for (int k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        GameObject& pieces = obj("SetPieces/PlaneComponents");
        // The previous landing put the set piece and both AI planes away at 0.75 s, so they are
        // shown again for this round to hide.
        pieces.set_active(true);
        td().AIplane1->set_active(true);
        td().AIplane2->set_active(true);
        enter("Land");
        // The landing count doubles as the index of the next car: landing k shows car k and leaves
        // i at k + 1.
        GameObject& korva = *plane().korvaModeCars[size_t(k)];
        EXPECT_EQ(&*plane().selectedVehicle, &korva);
        EXPECT_TRUE(korva.active_self());
        EXPECT_EQ(plane().i, k + 1);
        expect_pose(korva.transform(), Vec3(30, 2, 60), math::euler(Vec3(0, 45, 0)));
        EXPECT_TRUE(game().followCamera->active_self());
        EXPECT_TRUE(game().drivingCanvas->active_self());
        EXPECT_TRUE(controller().canControl);
        // Three bursts 0.25 s apart, then the set piece is put away at 0.75 s.
        if (k == 0) {
            EXPECT_TRUE(plane().carSpawnParticleSystem[0]->isPlaying());
            EXPECT_FALSE(plane().carSpawnParticleSystem[1]->isPlaying());
            // Each wait ends 0.05 s after a deadline: 0.3 s for the second burst, 0.55 s for the
            // third, and 0.8 s for the putting away.
            seconds(0.3);
            EXPECT_TRUE(plane().carSpawnParticleSystem[1]->isPlaying());
            EXPECT_FALSE(plane().carSpawnParticleSystem[2]->isPlaying());
            seconds(0.25);
            EXPECT_TRUE(plane().carSpawnParticleSystem[2]->isPlaying());
        } else {
            // The same 0.3 + 0.25 s as the first round, so the checks below fall at the same
            // moment.
            seconds(0.55);
        }
        EXPECT_TRUE(pieces.active_self());
        seconds(0.25);
        EXPECT_FALSE(pieces.active_self());
        EXPECT_FALSE(td().AIplane1->active_self());
        EXPECT_FALSE(td().AIplane2->active_self());
    }
    obj("SetPieces/PlaneComponents").set_active(true);
    game().drivingCanvas->set_active(false);
    enter("Land");
    // With both cars used, i stays at 2, the size of the list, and the landing takes the
    // completion path instead of picking a car.
    EXPECT_EQ(plane().i, 2);
    EXPECT_TRUE(game().drivingCanvas->active_self());
    EXPECT_FALSE(canvas->active_self());
    // Completion leaves just the last of the ten buttons showing, so the order in which SetUp adds
    // them matters.
    for (int b = 0; b < 9; ++b)
        EXPECT_FALSE(plane().drivingButtons[size_t(b)]->active_self()) << b;
    EXPECT_TRUE(plane().drivingButtons[9]->active_self());
    EXPECT_EQ(game().lvlsIdx, 4) << "the run is credited and the next level unlocked";
}

} // namespace
} // namespace sky::test
