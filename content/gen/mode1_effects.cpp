// Each level's fire and firework groups, which its LevelManager lights one object after another:
// fireworks ahead of the finish, torches along the road that a fire volume lights, and the ring
// of fires round the start of level 4's intro.

#include "gen/levels/levels.h"
#include "gen/mode1.h"

#include <cmath>

namespace sky::content::mode1 {

namespace {

// Emission comes from the burst alone: the rate is 0, and 70 particles go out at the start of each
// 1.4 s loop. A particle lives 1.1 s, so one burst has faded before the next.
ObjectBuilder firework(const std::string& name, Json colour) {
    return ObjectBuilder(name).inactive().component("ParticleSystem", {{"looping", true},
                                                                       {"duration", 1.4},
                                                                       {"emissionRate", 0},
                                                                       {"burst", 70},
                                                                       {"startLifetime", 1.1},
                                                                       {"startSpeed", 12},
                                                                       {"spread", 180},
                                                                       {"gravity", 5},
                                                                       {"startSize", 0.45},
                                                                       {"endSize", 0.05},
                                                                       {"startColor", colour},
                                                                       {"endColor", {1, 1, 1, 0}},
                                                                       {"additive", true}});
}

// Shifts a point along the scene axes, not along the level's heading; callers turn their offsets
// first.
Json at(const std::array<float, 3>& p, float dx, float dy, float dz) {
    return {p[0] + dx, p[1] + dy, p[2] + dz};
}
// Changes the object it is given and returns the same one, so the loops name each object before
// placing it.
ObjectBuilder& place(ObjectBuilder& o, const Json& p) {
    return o.position(p[0].get<float>(), p[1].get<float>(), p[2].get<float>());
}

} // namespace

// Negative gravity keeps the particles rising. `size` sets only the start: torches (0.7) and the
// intro's blazes (1.1) both shrink to 0.1.
ObjectBuilder flame(const std::string& name, float size) {
    return ObjectBuilder(name).inactive().component("ParticleSystem",
                                                    {{"emissionRate", 40},
                                                     {"startLifetime", 0.7},
                                                     {"startSpeed", 3},
                                                     {"direction", {0, 1, 0}},
                                                     {"spread", 18},
                                                     {"gravity", -2},
                                                     {"startSize", size},
                                                     {"endSize", 0.1},
                                                     {"startColor", {1, 0.75, 0.2, 1}},
                                                     {"endColor", {0.9, 0.15, 0.05, 0}},
                                                     {"additive", true}});
}

// These are references by path, so the names must match the ones add_effects gives its objects.
Json effect_group_fields(int level) {
    const Path root = Path("Effects") / ("Level" + std::to_string(level));
    Json f = {{"endFireWorksParent", ref(root / "EndFireWorks")},
              {"fireParticlesParent", ref(root / "TrackFire")}};
    // Levels count from 0, so 3 is level 4, the only one for which add_effects builds "IntroFire".
    if (level == 3) f["level4StartFireParticlesParent"] = ref(root / "IntroFire");
    return f;
}

void add_effects(SceneBuilder& scene) {
    // Each level's fire and firework groups, lit one object after another by its LevelManager.
    ObjectBuilder effects("Effects");
    // One colour per firework: the loop below indexes this with k, so its count of 6 must not
    // exceed the entries here.
    const Json colours[] = {{1, 0.3, 0.3, 1}, {0.3, 0.8, 1, 1}, {1, 0.85, 0.3, 1},
                            {0.5, 1, 0.4, 1}, {0.9, 0.4, 1, 1}, {1, 0.6, 0.2, 1}};
    for (int i = 0; i < levels::level_count; ++i) {
        const std::array<float, 3> f = finish_of(i);
        ObjectBuilder works("EndFireWorks");
        for (int k = 0; k < 6; ++k) {
            ObjectBuilder w = firework("FireWork" + std::to_string(k), colours[k]);
            // Ahead of the finish, where the car runs out and the camera looks.
            const float yaw = spawn_yaw(i) * 3.14159265f / 180;
            // Even k goes left, odd k right, each further out and further ahead: k = 0 is 10 m
            // left and 30 m ahead, k = 5 is 20 m right and 70 m ahead.
            const float side = (k % 2 ? 1.0f : -1.0f) * (10 + 2.0f * float(k));
            const float ahead = 30 + 8.0f * float(k);
            // Turns side and ahead by the start heading: at yaw 0 ahead is +Z and right is +X, at
            // yaw 90 ahead is +X and right is -Z. Heights repeat as 8, 11 and 14 m.
            works.child(place(w, at(f, side * std::cos(yaw) + ahead * std::sin(yaw),
                                    8 + 3.0f * float(k % 3),
                                    -side * std::sin(yaw) + ahead * std::cos(yaw))));
        }
        ObjectBuilder track("TrackFire");
        for (int k = 0; k < 8; ++k) {
            // Integer division pairs the torches: k = 0 and 1 get t = 0.2, k = 6 and 7 get 0.8, so
            // none stands at the spawn or the finish.
            const float t = float(k / 2 + 1) / 5;
            ObjectBuilder torch = flame("Fire" + std::to_string(k), 0.7f);
            const Json p = near_spawn(i, k % 2 ? 9.5f : -9.5f, 0.5f, 0);
            // Only x and z move towards the finish's middle; the height stays 0.5 m above the
            // spawn point. The sideways offset shrinks with t, from 7.6 m at 0.2 to 1.9 m at 0.8.
            const Json q = {p[0].get<float>() + t * (f[0] - p[0].get<float>()), p[1],
                            p[2].get<float>() + t * (f[2] - p[2].get<float>())};
            track.child(place(torch, q));
        }
        ObjectBuilder level("Level" + std::to_string(i));
        level.child(works).child(track);
        if (i == 3) {
            ObjectBuilder ring("IntroFire");
            for (int k = 0; k < 10; ++k) {
                ObjectBuilder blaze = flame("Fire" + std::to_string(k), 1.1f);
                // Two rows of five, 10 m to either side; k / 2 drops the remainder, so the pairs
                // stand at -10, -2, 6, 14 and 22 m along the start heading, the first two behind
                // the spawn point.
                ring.child(place(
                    blaze, near_spawn(3, k % 2 ? 10.0f : -10.0f, 0.5f, -10 + 8.0f * float(k / 2))));
            }
            level.child(ring);
        }
        effects.child(level);
    }
    scene.object(effects);
}

} // namespace sky::content::mode1
