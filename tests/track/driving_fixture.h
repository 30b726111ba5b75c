#pragma once
// A level being driven with the game's driving HUD: the gameplay scene of level_scene.h with the
// car handed over, plus the on-screen driving buttons and their controls, the button additions,
// the boost controller with its two bar images, sounds and warp effect, the car's flames and the
// two boost trails.

#include "level/level_fixture.h"
#include "platform/input/input.h"
#include "platform/physics/colliders.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/image.h"
#include "platform/vehicle/driving_button.h"
#include "platform/vehicle/driving_controls.h"
#include "track/boost_controller.h"
#include "track/driving_button_additions.h"

namespace sky::test {

class DrivingFixture : public LevelFixture {
protected:
    DrivingFixture() { engine.add_system(&input_system); }
    ~DrivingFixture() override {
        engine.remove_system(&input_system);
        input().reset();
    }

    /// Plays `level` until the player has the car, then adds the driving HUD and the boost.
    void drive(int level = 5) {
        play(level);
        // The wheels' rays miss the scene's huge ground box; a road of triangles under the car.
        GameObject& road = engine.create_object("Road");
        road.set_active(false);
        road.transform().local_position =
            car().transform().position() * Vec3(1, 0, 1) + Vec3(0, 0.05f, 0);
        auto& mesh = road.add_component<MeshCollider>();
        mesh.mesh.vertices = {{-300, 0, -300}, {-300, 0, 300}, {300, 0, 300}, {300, 0, -300}};
        mesh.mesh.triangles = {0, 1, 2, 0, 2, 3};
        road.set_active(true);
        press_play();
        seconds(4);
        ASSERT_TRUE(controller().canControl);

        GameObject& hud = engine.create_object("Driving");
        hud.set_active(false);
        for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
            engine.create_object(role, &hud).add_component<DrivingButton>();
        controls = &hud.add_component<DrivingControls>();
        hud.add_component<track::DrivingButtonAdditions>();
        hud.set_active(true);

        GameObject& flame = engine.create_object("Flame", &car());
        fire = &engine.create_object("Fire", &flame);
        fire->set_active(false);
        flame.add_component<track::BoostParticleEffect>().particles = fire;

        for (int i = 0; i < 2; ++i) {
            GameObject& trail = engine.create_object("Trail" + std::to_string(i));
            trail.set_active(false);
            track().trailRenderer.emplace_back(&trail);
        }

        GameObject& o = engine.create_object("Boost");
        boost = &o.add_component<track::BoostController>();
        for (int i = 0; i < 2; ++i)
            boost->boostFillImage.emplace_back(
                &engine.create_object("Bar" + std::to_string(i), &o).add_component<ui::Image>());
        warp = &engine.create_object("Warp", &o);
        warp->set_active(false);
        boost->speedWarpEffect = warp;
        start_sound = &engine.create_object("Start", &o).add_component<AudioSource>();
        sustain = &engine.create_object("Sustain", &o).add_component<AudioSource>();
        start_sound->clip = ClipLibrary::global().find("Boost");
        sustain->clip = ClipLibrary::global().find("BoostLoop");
        start_sound->loop = sustain->loop = true; // heard for as long as a test holds boost
        ASSERT_TRUE(start_sound->clip && sustain->clip);
        boost->initialBoostSFX = start_sound;
        boost->blentBoostSFX = sustain;
        boost->mobileButtons = controls;
        step(1); // the controller starts and finds the player's car
        ASSERT_EQ(track::BoostController::bc.get(), boost);
        ASSERT_EQ(boost->currentCar.get(), &controller());
    }

    DrivingButton& button(const char* role) { return *controls->button(role); }
    float bar(int i) const { return boost->boostFillImage[i]->fill_amount(); }
    void set_bar(float v) {
        for (auto& image : boost->boostFillImage)
            image->set_fill_amount(v);
    }
    bool trails_shown() const {
        return track().trailRenderer[0]->active_self() && track().trailRenderer[1]->active_self();
    }
    /// Lifts the car `height` metres into still air, level, keeping its heading, at rest.
    void lift(float height) {
        Transform& t = car().transform();
        t.set_pose(t.position() + Vec3(0, height, 0), math::euler(0, t.euler_angles().y, 0));
        body().set_velocity(Vec3(0));
        body().set_angular_velocity(Vec3(0));
    }
    /// Runs frames until `done` holds, at most `limit`; returns how many ran.
    template <typename F> int frames_until(F done, int limit) {
        int n = 0;
        while (!done() && n < limit) {
            step(1);
            ++n;
        }
        return n;
    }

    InputSystem input_system{engine};
    DrivingControls* controls = nullptr;
    track::BoostController* boost = nullptr;
    GameObject* warp = nullptr;
    GameObject* fire = nullptr;
    AudioSource* start_sound = nullptr;
    AudioSource* sustain = nullptr;
};

} // namespace sky::test
