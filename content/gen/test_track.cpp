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

Json looks(const std::string& mesh, Json size, const std::string& material) {
    return {{"mesh", mesh}, {"size", std::move(size)}, {"material", material}};
}

// A piece of road whose top runs from (z0, y0) to (z1, y1), its collider a slab 1 m thick. Flat
// pieces and rising ones draw as the renderer's road and ramp shapes; a falling one (the
// landing) draws as a ramp turned round, from its low end.
ObjectBuilder piece(const std::string& name, float z0, float y0, float z1, float y1,
                    const std::string& material) {
    const float length = z1 - z0, rise = y1 - y0;
    ObjectBuilder o(name);
    o.position(0, y0, z0).component("MeshCollider",
                                    {{"mesh", slab(length, rise, track::half_width)}});
    const float width = 2 * track::half_width;
    if (rise == 0) return o.component("MeshRenderer", looks("road", {width, 1, length}, material));
    Json l = looks("ramp", {width, std::fabs(rise), length}, material);
    l["params"] = {1, 0, 0, 0}; // 1 m thick, as the collider
    if (rise > 0) return o.component("MeshRenderer", l);
    return o.child(ObjectBuilder("Look")
                       .position(0, rise, length)
                       .rotation(0, 180, 0)
                       .component("MeshRenderer", l));
}

ObjectBuilder wall(const std::string& name, float x, float y, float z, float sx, float sy,
                   float sz) {
    return ObjectBuilder(name)
        .position(x, y, z)
        .component("BoxCollider", {{"size", {sx, sy, sz}}})
        .component("MeshRenderer", looks("box", {sx, sy, sz}, "Barrier"));
}

// Two posts and a banner across the road at z, for the volumes a player should see.
ObjectBuilder gate(const std::string& name, float z, const std::string& banner) {
    const float x = track::half_width + 0.5f;
    return ObjectBuilder(name)
        .position(0, track::deck, z)
        .child(ObjectBuilder("PostLeft")
                   .position(-x, 2.5f, 0)
                   .component("MeshRenderer", looks("box", {0.6, 5, 0.6}, "Metal")))
        .child(ObjectBuilder("PostRight")
                   .position(x, 2.5f, 0)
                   .component("MeshRenderer", looks("box", {0.6, 5, 0.6}, "Metal")))
        .child(ObjectBuilder("Banner")
                   .position(0, 5.2f, 0)
                   .component("MeshRenderer", looks("box", {2 * x + 0.6f, 1, 0.3}, banner)));
}

ObjectBuilder volume(const std::string& name, const std::string& tag, float x, float y, float z,
                     float sx, float sy, float sz) {
    return ObjectBuilder(name).tag(tag).position(x, y, z).component(
        "BoxCollider", {{"size", {sx, sy, sz}}, {"isTrigger", true}});
}

ObjectBuilder coin(const std::string& name, float z) {
    return volume(name, "Coins", 0, track::deck + 1, z, 1, 1, 1)
        .component("MeshRenderer", looks("coin", {1, 1, 0.15}, "Coin"));
}

// A UI element: a rectangle anchored at (ax, ay) (fractions of its parent) with its pivot there
// too, (x, y) canvas units from that point, w × h units big.
ObjectBuilder ui(const std::string& name, float ax, float ay, float x, float y, float w, float h) {
    return ObjectBuilder(name).position(x, y, 0).component(
        "UiRect",
        {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"pivot", {ax, ay}}, {"size", {w, h}}});
}

ObjectBuilder label(const std::string& text, float size) {
    return ObjectBuilder("Label").component(
        "Text", {{"text", text}, {"fontSize", size}, {"color", {1, 1, 1, 1}}});
}

// The HUD: speed at the top left, the pause button at the top right, the driving buttons at
// the bottom corners (steering left, gas, brake and boost right), and the pause panel.
ObjectBuilder hud() {
    const Json panel = {{"color", {0, 0, 0, 0.55}}};
    const Json round = {{"sprite", "circle"}, {"color", {1, 1, 1, 0.35}}};
    ObjectBuilder controls("Controls");
    controls.component("UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}})
        .component("DrivingControls");
    struct Role {
        const char* name;
        float ax, x, y, size;
        const char* text;
        float font;
    };
    for (const Role r :
         {Role{"Left", 0, 32, 32, 130, "<", 64}, Role{"Right", 0, 184, 32, 130, ">", 64},
          Role{"Brake", 1, -184, 32, 130, "BRAKE", 24}, Role{"Gas", 1, -32, 32, 130, "GAS", 30},
          Role{"NoS", 1, -42, 184, 110, "NOS", 26}})
        controls.child(ui(r.name, r.ax, 0, r.x, r.y, r.size, r.size)
                           .component("Image", round)
                           .component("DrivingButton")
                           .child(label(r.text, r.font)));

    ObjectBuilder pause_panel("PausePanel");
    pause_panel
        .component("UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}})
        .component("Image", {{"color", {0, 0, 0, 0.45}}})
        .child(ui("Title", 0.5f, 0.5f, 0, 40, 600, 90).child(label("PAUSED", 72)))
        .child(ui("Hint", 0.5f, 0.5f, 0, -40, 900, 40)
                   .child(label("P or the pause button resumes; R puts the car back", 26)));

    ObjectBuilder canvas("Canvas");
    canvas.component("Canvas")
        .child(ui("Speed", 0, 1, 24, -24, 280, 84)
                   .component("Image", panel)
                   .child(label("0 km/h", 46)))
        .child(controls)
        .child(pause_panel)
        // Last, so it sits on top of the pause panel and takes the click that resumes.
        .child(ui("Pause", 1, 1, -24, -24, 84, 84)
                   .component("Image", panel)
                   .component("Button", {{"onClick", {binding("HUD", "TestDrive", "PauseBtn")}}})
                   .child(label("II", 44)));
    return canvas;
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
    std::vector<Path> wheels;
    for (size_t i = 0; i < wheel_at.size(); ++i) {
        positions.push_back({wheel_at[i].x, wheel_at[i].y, wheel_at[i].z});
        wheels.push_back(Path(name) / wheel_names[i]);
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
                                     {"wheels", refs(wheels)}});
    car.child(ObjectBuilder("Body")
                  .layer(track::car_layer)
                  .component("MeshRenderer", looks("car_body", {1.8, 1.25, 4.2}, "CarPaint")));
    for (size_t i = 0; i < wheel_at.size(); ++i)
        car.child(ObjectBuilder(wheel_names[i])
                      .layer(track::car_layer)
                      .position(wheel_at[i].x, -0.3f, wheel_at[i].z)
                      .component("MeshRenderer", looks("wheel", {0.32, 0.7, 0.7}, "Tyre")));
    return car;
}

void add_test_track(SceneBuilder& scene) {
    using namespace track;
    const float lip = deck + ramp_rise;
    // The sky, the sun (its shadow map published for the lit materials) and the ground far below.
    scene.object(ObjectBuilder("Environment")
                     .component("Environment", {{"skybox", "Skybox_mat1"},
                                                {"fog", true},
                                                {"fogColor", "#c4d6ee"},
                                                {"fogDensity", 0.0022}}));
    scene.object(ObjectBuilder("Sun")
                     .rotation(42, -35, 0)
                     .component("Light", {{"shadows", true}, {"intensity", 1.05}})
                     .component("SetShadowMapAsGlobalTexture"));
    scene.object(ObjectBuilder("Ground")
                     .position(0, 0, (end - 20) / 2)
                     .component("MeshRenderer", looks("quad", {3000, 1, 3000}, "Grass")));

    ObjectBuilder pieces("Track");
    pieces.child(piece("Straight", -20, deck, straight_end, deck, "RoadArrows"))
        .child(piece("Ramp", straight_end, deck, ramp_end, lip, "Ramp"))
        .child(piece("Landing", landing_start, deck + landing_drop, landing_flat, deck, "Ramp"))
        .child(piece("RunOut", landing_flat, deck, end, deck, "Road"))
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
    // Pillars down to the ground every 50 m under the road; none under the gap.
    int pillar = 0;
    for (float z = 0; z < end; z += 50) {
        if (z > ramp_end && z < landing_start) continue;
        pieces.child(ObjectBuilder("Pillar" + std::to_string(++pillar))
                         .position(0, (deck - 1) / 2, z)
                         .component("MeshRenderer", looks("cylinder", {3, deck - 1, 3}, "Pillar")));
    }
    pieces.child(gate("CheckPointGate", 20, "Checker")).child(gate("FinishGate", 650, "Finish"));
    scene.object(pieces);

    // Volumes the game's track code reacts to, by tag; a car drives through all of them.
    ObjectBuilder volumes("Volumes");
    volumes.child(volume("CheckPoint", "CheckPoint", 0, deck + 2, 20, 2 * half_width, 4, 2))
        .child(coin("Coin1", 100))
        .child(coin("Coin2", 110))
        .child(coin("Coin3", 120))
        // A pad lying on the road: the wheels roll over it as over the road.
        .child(volume("Pad", "Ground", 0, deck + 0.1f, 200, 2 * half_width, 0.3f, 4)
                   .child(ObjectBuilder("Look")
                              .position(0, -0.09f, 0)
                              .component("MeshRenderer",
                                         looks("quad", {2 * half_width, 1, 4}, "Checker"))))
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
                    .component("BoxCollider", {{"size", {1.8, 1, 1}}})
                    .component("MeshRenderer", looks("box", {1.8, 1, 1}, "Crate")));
    scene.object(crates);

    scene.object(test_car("Car", 0, deck + 0.6f, 0));
    scene.templ(test_car("Car", 0, 0, 0));
    scene.object(ObjectBuilder("FollowCamera").component("FollowCamera", {{"target", ref("Car")}}));

    scene.object(hud());
    scene.object(
        ObjectBuilder("HUD").component("TestDrive", {{"speedText", ref("Canvas/Speed/Label")},
                                                     {"pausePanel", ref("Canvas/PausePanel")}}));
}

} // namespace sky::content
