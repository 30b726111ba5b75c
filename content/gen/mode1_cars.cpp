// The player's cars in the gameplay scene: the garage's cars with what the track puts on them.

#include "gen/cars/cars.h"
#include "gen/mode1.h"

namespace sky::content::mode1 {

// Car `i` of the garage with what the track puts on the player's car: the dispatcher, the intro
// rides (dolly cart, helicopter ride, the lift into the spaceship), the rotation adjuster, boost
// trails and flame, the intro rig (child 3) and the spaceship's pick-up point (child 4).
ObjectBuilder player_car(int i) {
    const Path path = car_path(i);
    ObjectBuilder car = cars::gameplay_car(i, path.str().substr(5), path);
    car.inactive()
        .component("TriggerDetector",
                   {{"coinCollection", ref("CoinBurst")},
                    {"brakeBtn", ref(hud::controls / "Brake")},
                    {"pauseBtn", ref(hud::pause_btn)},
                    {"checkPointImage", ref(hud::checkpoint)},
                    {"livesText", ref(hud::lives_text)},
                    {"circularBarImageLives", ref(hud::lives_circle)},
                    {"HorizentalBarImageLives", ref(hud::lives_bar)},
                    {"trailRenderer", refs({path / "TrailLeft", path / "TrailRight"})},
                    {"spaceShipCylinderLevel25", ref(spawn_path(24) / "Beam")},
                    {"spaceShipLevel25", ref(spawn_path(24) / "SpaceShip")},
                    {"planeComponents", ref(levels::level_path(45) / "PlaneComponents")},
                    {"AIplane1", ref(levels::level_path(45) / "AIplane1")},
                    {"AIplane2", ref(levels::level_path(45) / "AIplane2")}})
        .disabled_component("DollyCart", {{"speed", 6}, {"alignToPath", true}})
        .disabled_component("MoveWith",
                            {{"heliPosition", ref(spawn_path(1) / "HeliCutSceneDollyCart/Hook")}})
        .disabled_component("RotationAdjuster",
                            {{"layerMask", 1}, {"raycastRange", 6}, {"lerpSpeed", 4}})
        .disabled_component("MoveUpwards", {{"speed", 3}});
    // Child 3: the intro rig, a crane hook on its cable that lets go of the car and is drawn up.
    const Json steel = {{"base", "Metal"}, {"color", "#3a3f47"}};
    car.child(ObjectBuilder("IntroRig")
                  .inactive()
                  .layer(cars::car_layer)
                  .position(0, 1.4f, 0)
                  .disabled_component(
                      "Animator",
                      {{"states",
                        {{{"name", "Release"},
                          {"length", 3},
                          {"curves",
                           {{{"property", "localPosition"},
                             {"interpolation", "smooth"},
                             {"keys", {{0, 0, 1.4, 0}, {0.6, 0, 1.6, 0}, {3, 0, 14, 0}}}}}}}}},
                       {"defaultState", "Release"}})
                  .child(ObjectBuilder("Cable")
                             .layer(cars::car_layer)
                             .position(0, 4.5f, 0)
                             .component("MeshRenderer", {{"mesh", "cylinder"},
                                                         {"size", {0.06, 8.5, 0.06}},
                                                         {"material", steel}}))
                  .child(ObjectBuilder("Hook")
                             .layer(cars::car_layer)
                             .component("MeshRenderer", {{"mesh", "box"},
                                                         {"size", {1.6, 0.2, 0.5}},
                                                         {"material", steel}})));
    // Child 4: where the spaceship's fighter flies to, over the roof.
    car.child(ObjectBuilder("PickPoint").position(0, 6, 0));
    for (const float side : {-1.0f, 1.0f})
        car.child(ObjectBuilder(side < 0 ? "TrailLeft" : "TrailRight")
                      .inactive()
                      .layer(cars::car_layer)
                      .position(0.75f * side, 0.35f, -2.1f)
                      .component("TrailRenderer", {{"time", 0.5}, {"startWidth", 0.3}}));
    car.child(
        ObjectBuilder("Flame")
            .layer(cars::car_layer)
            .position(0, 0.45f, -2.2f)
            .component("BoostParticleEffect", {{"particles", ref(path / "Flame" / "Particles")}})
            .child(ObjectBuilder("Particles")
                       .inactive()
                       .layer(cars::car_layer)
                       .component("ParticleSystem", {{"emissionRate", 80},
                                                     {"startLifetime", 0.25},
                                                     {"startSpeed", 6},
                                                     {"direction", {0, 0, -1}},
                                                     {"spread", 12},
                                                     {"startSize", 0.35},
                                                     {"endSize", 0.05},
                                                     {"startColor", {1, 0.7, 0.2, 1}},
                                                     {"endColor", {1, 0.2, 0.05, 0}},
                                                     {"additive", true}})));
    return car;
}

} // namespace sky::content::mode1
