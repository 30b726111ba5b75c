#include "gen/test_track.h"

#include <array>
#include <cmath>
#include <vector>

namespace sky::content {

namespace {

struct P {
    float x, y, z;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
P cross(P a, P b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
float dot(P a, P b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// A closed slab of triangles in the piece's own axes, every face turned outwards.
class Mesh {
public:
    int vertex(P p) {
        vertices_.push_back(Json::array({p.x, p.y, p.z}));
        points_.push_back(p);
        return static_cast<int>(points_.size()) - 1;
    }
    // Two triangles over the corners a, b, c, d (in order round the face), facing `out`.
    void quad(int a, int b, int c, int d, P out) {
        const P n = cross(points_[b] - points_[a], points_[c] - points_[a]);
        if (dot(n, out) < 0) std::swap(b, d);
        for (int i : {a, b, c, a, c, d})
            triangles_.push_back(i);
    }
    Json json() const { return Json{{"vertices", vertices_}, {"triangles", triangles_}}; }

private:
    Json vertices_ = Json::array();
    Json triangles_ = Json::array();
    std::vector<P> points_;
};

// A straight road slab from z0 (top at y0) to z1 (top at y1), 1 m thick, in axes whose origin
// is the start of the piece on its centre line.
Json slab(float length, float rise, float half_width, float thickness = 1) {
    Mesh m;
    const float h = half_width;
    const int tl0 = m.vertex({-h, 0, 0}), tr0 = m.vertex({h, 0, 0});
    const int tl1 = m.vertex({-h, rise, length}), tr1 = m.vertex({h, rise, length});
    const int bl0 = m.vertex({-h, -thickness, 0}), br0 = m.vertex({h, -thickness, 0});
    const int bl1 = m.vertex({-h, rise - thickness, length}),
              br1 = m.vertex({h, rise - thickness, length});
    m.quad(tl0, tl1, tr1, tr0, {0, 1, 0});  // the road
    m.quad(bl0, br0, br1, bl1, {0, -1, 0}); // underneath
    m.quad(tl0, bl0, bl1, tl1, {-1, 0, 0}); // left side
    m.quad(tr0, tr1, br1, br0, {1, 0, 0});  // right side
    m.quad(tl0, tr0, br0, bl0, {0, 0, -1}); // front edge
    m.quad(tl1, bl1, br1, tr1, {0, 0, 1});  // back edge
    return m.json();
}

ObjectBuilder piece(const std::string& name, float z0, float y0, float z1, float y1) {
    return ObjectBuilder(name).position(0, y0, z0).component(
        "MeshCollider", {{"mesh", slab(z1 - z0, y1 - y0, track::half_width)}});
}

ObjectBuilder wall(const std::string& name, float x, float y, float z, float sx, float sy,
                   float sz) {
    return ObjectBuilder(name).position(x, y, z).component("BoxCollider", {{"size", {sx, sy, sz}}});
}

ObjectBuilder volume(const std::string& name, const std::string& tag, float x, float y, float z,
                     float sx, float sy, float sz) {
    return ObjectBuilder(name).tag(tag).position(x, y, z).component(
        "BoxCollider", {{"size", {sx, sy, sz}}, {"isTrigger", true}});
}

// The wheels hang at the corners of a 1.7 m × 2.7 m footprint, level with the car's origin.
const std::array<P, 4> wheel_at = {P{-0.85f, 0, 1.35f}, P{0.85f, 0, 1.35f}, P{0.85f, 0, -1.35f},
                                   P{-0.85f, 0, -1.35f}};
const std::array<const char*, 4> wheel_names = {"WheelFL", "WheelFR", "WheelRR", "WheelRL"};

} // namespace

ObjectBuilder test_car(const std::string& name, float x, float y, float z) {
    ObjectBuilder car(name);
    car.layer(track::car_layer).position(x, y, z);
    Json positions = Json::array();
    Json wheels = Json::array();
    for (size_t i = 0; i < wheel_at.size(); ++i) {
        positions.push_back({wheel_at[i].x, wheel_at[i].y, wheel_at[i].z});
        wheels.push_back(name + "/" + wheel_names[i]);
    }
    car.component("Rigidbody", {{"mass", 1200}, {"drag", 0.01}, {"angularDrag", 0.5}})
        .component("BoxCollider", {{"size", {1.8, 0.7, 4.2}}, {"center", {0, 0.35, 0}}})
        .component("CarController", {{"topSpeed", 120},
                                     {"acceleration", 60},
                                     {"handling", 25},
                                     {"brake", 10},
                                     {"downForce", 25},
                                     {"wheelPositions", positions},
                                     {"wheelRadius", 0.35},
                                     {"suspensionLength", 0.3},
                                     {"wheels", wheels}});
    car.child(ObjectBuilder("Body").layer(track::car_layer).position(0, 0.35f, 0));
    for (size_t i = 0; i < wheel_at.size(); ++i)
        car.child(ObjectBuilder(wheel_names[i])
                      .layer(track::car_layer)
                      .position(wheel_at[i].x, -0.3f, wheel_at[i].z));
    return car;
}

void add_test_track(SceneBuilder& scene) {
    using namespace track;
    const float lip = deck + ramp_rise;
    ObjectBuilder pieces("Track");
    pieces.child(piece("Straight", -20, deck, straight_end, deck))
        .child(piece("Ramp", straight_end, deck, ramp_end, lip))
        .child(piece("Landing", landing_start, deck + landing_drop, landing_flat, deck))
        .child(piece("RunOut", landing_flat, deck, end, deck))
        // Rails along both sides of the straight and the run-out, and a wall at the end.
        .child(wall("RailLeft", -half_width - 0.5f, deck + 0.5f, (straight_end - 20) / 2, 1, 1,
                    straight_end + 20))
        .child(wall("RailRight", half_width + 0.5f, deck + 0.5f, (straight_end - 20) / 2, 1, 1,
                    straight_end + 20))
        .child(wall("RunOutLeft", -half_width - 0.5f, deck + 0.5f, (landing_flat + end) / 2, 1, 1,
                    end - landing_flat))
        .child(wall("RunOutRight", half_width + 0.5f, deck + 0.5f, (landing_flat + end) / 2, 1, 1,
                    end - landing_flat))
        .child(wall("EndWall", 0, deck + 1.5f, end - 0.5f, 2 * half_width, 3, 1));
    scene.object(pieces);

    // Volumes the game's track code reacts to, by tag; a car drives through all of them.
    ObjectBuilder volumes("Volumes");
    volumes.child(volume("CheckPoint", "CheckPoint", 0, deck + 2, 20, 2 * half_width, 4, 2))
        .child(volume("Coin1", "Coins", 0, deck + 1, 100, 1, 1, 1))
        .child(volume("Coin2", "Coins", 0, deck + 1, 110, 1, 1, 1))
        .child(volume("Coin3", "Coins", 0, deck + 1, 120, 1, 1, 1))
        // A pad lying on the road: the wheels roll over it as over the road.
        .child(volume("Pad", "Ground", 0, deck + 0.1f, 200, 2 * half_width, 0.3f, 4))
        .child(volume("Jump", "Jump", 0, lip + 3, ramp_end, 2 * half_width, 6, 20))
        .child(volume("Finish", "LevelComplete", 0, deck + 2, 650, 2 * half_width, 4, 2))
        // Below everything: whatever falls off the track ends here.
        .child(volume("Fall", "LevelFailed", 0, 0, (end - 20) / 2, 400, 10, end + 400));
    scene.object(volumes);

    // A wall of crates across the run-out, two high, for the car to drive into.
    ObjectBuilder crates("Crates");
    int n = 0;
    for (int layer = 0; layer < 2; ++layer)
        for (int i = 0; i < 8 - layer; ++i)
            crates.child(
                ObjectBuilder("Crate" + std::to_string(++n))
                    .position(-7 + 2 * float(i) + float(layer), deck + 0.5f + float(layer), 600)
                    .component("Rigidbody", {{"mass", 40}})
                    .component("BoxCollider", {{"size", {1.8, 1, 1}}}));
    scene.object(crates);

    scene.object(test_car("Car", 0, deck + 0.6f, 0));
    scene.templ(test_car("Car", 0, 0, 0));
    scene.object(ObjectBuilder("FollowCamera").component("FollowCamera", {{"target", "Car"}}));

    ObjectBuilder controls("Controls");
    controls.component("DrivingControls");
    for (const char* role : {"Gas", "Brake", "NoS", "Left", "Right"})
        controls.child(ObjectBuilder(role).component("DrivingButton"));
    scene.object(ObjectBuilder("Canvas").child(controls));
}

} // namespace sky::content
