#include "gen/test_track.h"

#include "gen/cars/cars.h"
#include "gen/label.h"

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

ObjectBuilder coin(const std::string& name, float x, float z) {
    return volume(name, "Coins", x, track::deck + 1, z, 1, 1, 1)
        .component("MeshRenderer", looks("coin", {1, 1, 0.15}, "Coin"));
}

// `count` coins in a line along the road from z0, `spacing` apart, numbered on from `next`.
void coin_line(ObjectBuilder& parent, int& next, float x, float z0, int count, float spacing) {
    for (int i = 0; i < count; ++i)
        parent.child(coin("Coin" + std::to_string(++next), x, z0 + spacing * float(i)));
}

// An animator state that turns its object once about one axis over `seconds`.
Json turn_state(const std::string& name, P full_turn, float seconds) {
    return {{"name", name},
            {"length", seconds},
            {"curves",
             {{{"property", "localRotation"},
               {"interpolation", "smooth"},
               {"keys", {{0, 0, 0, 0}, {seconds, full_turn.x, full_turn.y, full_turn.z}}}}}}};
}

// An animator state that pops its object in: scale from 0.6 through 1.15 to 1.
Json pop_state(const std::string& name) {
    return {{"name", name},
            {"length", 0.35},
            {"curves",
             {{{"property", "localScale"},
               {"interpolation", "smooth"},
               {"keys", {{0, 0.6}, {0.2, 1.15}, {0.35, 1}}}}}}};
}

// A UI element: a rectangle anchored at (ax, ay) (fractions of its parent) with its pivot there
// too, (x, y) canvas units from that point, w × h units big.
ObjectBuilder ui(const std::string& name, float ax, float ay, float x, float y, float w, float h) {
    return ObjectBuilder(name).position(x, y, 0).component(
        "UiRect",
        {{"anchorMin", {ax, ay}}, {"anchorMax", {ax, ay}}, {"pivot", {ax, ay}}, {"size", {w, h}}});
}

ObjectBuilder label(const Label& text, float size) {
    Json fields = text.fields();
    fields["fontSize"] = size;
    fields["color"] = {1, 1, 1, 1};
    fields["shrinkToFit"] = true;
    return ObjectBuilder("Label").component("Text", fields);
}

// A picture that shows but takes no pointer presses, so the buttons under it keep working.
Json picture(Json fields) {
    fields["raycastTarget"] = false;
    return fields;
}

// The HUD: speed and coins at the top left, the boost bar at the top, the pause button at the
// top right, the driving buttons at the bottom corners (steering left, gas, brake and boost
// right, a ring round the boost button showing the bar again), and what the track code shows
// for a moment: the lives left after a fall, the checkpoint banner, the speed-warp streaks of a
// boost, and the pause panel.
ObjectBuilder hud() {
    const Json panel = {{"color", {0, 0, 0, 0.55}}};
    const Json round = {{"sprite", "circle"}, {"color", {1, 1, 1, 0.35}}};
    const Json boost_blue = {0.35, 0.8, 1, 0.95};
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
          Role{"Brake", 1, -184, 32, 130, "track.brake", 24},
          Role{"Gas", 1, -32, 32, 130, "track.gas", 30},
          Role{"NoS", 1, -42, 184, 110, "track.nos", 26}})
        controls.child(ui(r.name, r.ax, 0, r.x, r.y, r.size, r.size)
                           .component("Image", round)
                           .component("DrivingButton")
                           .child(label(r.text, r.font)));

    ObjectBuilder pause_panel("PausePanel");
    pause_panel
        .component("UiRect", {{"anchorMin", {0, 0}}, {"anchorMax", {1, 1}}, {"size", {0, 0}}})
        .component("Image", {{"color", {0, 0, 0, 0.45}}})
        .child(ui("Title", 0.5f, 0.5f, 0, 40, 600, 90).child(label("track.paused", 72)))
        .child(ui("Hint", 0.5f, 0.5f, 0, -40, 900, 40).child(label("track.paused_hint", 26)));

    // The lives left after a fall: a bar that slides in, a ring, and the number in the ring.
    ObjectBuilder lives = ui("Lives", 0.5f, 0.5f, 0, 150, 420, 120);
    lives
        .child(ui("Bar", 0.5f, 0.5f, 0, 0, 420, 64)
                   .inactive()
                   .component("Image", picture({{"color", {0.1, 0.1, 0.12, 0.75}}}))
                   .disabled_component("Animator", {{"states", {pop_state("Show")}}})
                   .child(ui("Caption", 0, 0.5f, 24, 0, 260, 50).child(label("track.lives", 36))))
        .child(ui("Circle", 0.5f, 0.5f, 130, 0, 110, 110)
                   .inactive()
                   .component("Image",
                              picture({{"sprite", "circle"}, {"color", {0.95, 0.3, 0.25, 0.95}}})))
        .child(ui("Count", 0.5f, 0.5f, 130, 0, 110, 110)
                   .disabled_component("Text", {{"text", "3"},
                                                {"fontSize", 60},
                                                {"color", {1, 1, 1, 1}},
                                                {"alignment", "center"}}));

    ObjectBuilder canvas("Canvas");
    canvas
        .component("Canvas")
        // First, so it lies under everything else.
        .child(ui("SpeedWarp", 0.5f, 0.5f, 0, 0, 1280, 720)
                   .inactive()
                   .component("Image",
                              picture({{"sprite", "stripes"}, {"color", {0.75, 0.9, 1, 0.09}}})))
        .child(ui("Speed", 0, 1, 24, -24, 280, 84)
                   .component("Image", panel)
                   .child(label(Label("track.speed", {"0"}), 46)))
        .child(ui("Coins", 0, 1, 24, -120, 200, 64)
                   .component("Image", panel)
                   .child(ui("Icon", 0, 0.5f, 12, 0, 44, 44)
                              .component("Image", picture({{"sprite", "circle"},
                                                           {"color", {1, 0.8, 0.15, 1}}})))
                   .child(ui("Count", 0, 0.5f, 64, 0, 120, 56).child(label("0", 40))))
        .child(ui("BoostBar", 0.5f, 1, 0, -30, 360, 30)
                   .component("Image", picture(panel))
                   .child(ui("Fill", 0, 0.5f, 4, 0, 352, 22)
                              .component("Image", picture({{"color", boost_blue},
                                                           {"fillMethod", "horizontal"},
                                                           {"fillAmount", 1}}))))
        // Round the boost button, under it.
        .child(ui("BoostRing", 1, 0, -32, 174, 130, 130)
                   .component("Image", picture({{"sprite", "circle"},
                                                {"color", boost_blue},
                                                {"fillMethod", "radial"},
                                                {"fillAmount", 1}})))
        .child(controls)
        .child(lives)
        .child(ui("CheckPointBanner", 0.5f, 1, 0, -150, 520, 80)
                   .inactive()
                   .component("Image", picture({{"color", {0.15, 0.65, 0.3, 0.9}}}))
                   .disabled_component("Animator", {{"states", {pop_state("Show")}}})
                   .child(label("track.checkpoint", 48)))
        .child(pause_panel)
        // Last, so it sits on top of the pause panel and takes the click that resumes.
        .child(ui("Pause", 1, 1, -24, -24, 84, 84)
                   .component("Image", panel)
                   .component("Button", {{"onClick", {binding("HUD", "TestDrive", "PauseBtn")}}})
                   .child(label(Label::sign("II"), 44)));
    return canvas;
}

// The sound manager with its effects (the track code plays the coin, stunt, checkpoint and
// finish sounds), its four music tracks and the two volume sliders it reads (hidden: the test
// track has no settings panel), and the two boost sounds.
ObjectBuilder sounds() {
    struct Effect {
        const char* field;
        const char* name;
        const char* clip;
    };
    ObjectBuilder sound("Sound");
    Json fields = Json::object();
    for (const Effect e :
         {Effect{"coinCollectionSound", "Coin", "Coin"}, Effect{"wowSound", "Wow", "StuntCheer"},
          Effect{"crowdApplauseSound", "Crowd", "Crowd"}, Effect{"winSound", "Win", "Win"},
          Effect{"threeSound", "Three", "Three"}, Effect{"twoSound", "Two", "Two"},
          Effect{"oneSound", "One", "One"}, Effect{"goSound", "Go", "Go"},
          Effect{"heliSound", "Heli", "Helicopter"}, Effect{"stealthSound", "Stealth", "Stealth"},
          Effect{"checkPointSound", "CheckPoint", "Checkpoint"},
          Effect{"fireParticleSound", "Fire", "Fire"}, Effect{"LEDSound", "LED", "LED"},
          Effect{"fireCrackerSound", "FireCracker", "Firecracker"},
          Effect{"level25EndindCutSceneSound", "Ending", "Ending"}}) {
        sound.child(ObjectBuilder(e.name).component("AudioSource", {{"clip", e.clip}}));
        fields[e.field] = ref(Path("Sound") / e.name);
    }
    std::vector<Path> tracks;
    for (int i = 0; i < 4; ++i) {
        const std::string name = "Track" + std::to_string(i);
        sound.child(ObjectBuilder(name).component(
            "AudioSource", {{"clip", "Music" + std::to_string(i + 1)}, {"loop", true}}));
        tracks.push_back(Path("Sound") / name);
    }
    fields["gamePlaySounds"] = refs(tracks);
    for (const char* slider : {"SoundSlider", "MusicSlider"}) {
        sound.child(ObjectBuilder(slider).inactive().component("Slider", {{"value", 0.6}}));
        fields[slider == std::string("SoundSlider") ? "sound_slider" : "music_slider"] =
            ref(Path("Sound") / slider);
    }
    sound.child(ObjectBuilder("BoostStart").component("AudioSource", {{"clip", "Boost"}}));
    sound.child(ObjectBuilder("BoostLoop")
                    .component("AudioSource", {{"clip", "BoostLoop"}, {"loop", true}}));
    return sound.component("SoundManager", fields);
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
    // The body's stunt animations, played by the track code while the car flies a stunt; the
    // physics body keeps its own motion.
    car.child(ObjectBuilder("Body")
                  .layer(track::car_layer)
                  .component("MeshRenderer", looks("car_body", {1.8, 1.25, 4.2}, "CarPaint"))
                  .disabled_component("Animator", {{"states",
                                                    {turn_state("Rotation", {0, 360, 0}, 1.2f),
                                                     turn_state("FwdFlip", {360, 0, 0}, 1.0f),
                                                     turn_state("SideFlip", {0, 0, 360}, 1.0f)}}}));
    for (size_t i = 0; i < wheel_at.size(); ++i)
        car.child(ObjectBuilder(wheel_names[i])
                      .layer(track::car_layer)
                      .position(wheel_at[i].x, -0.3f, wheel_at[i].z)
                      .component("MeshRenderer", looks("wheel", {0.32, 0.7, 0.7}, "Tyre")));
    // The first garage car's engine, tyres, wind and landings.
    car.child(cars::car_sounds(0, Path(name)));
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
    pieces.child(gate("CheckPointGate", first_checkpoint, "Checker"))
        .child(gate("CheckPointGate2", second_checkpoint, "Checker"))
        .child(gate("CheckPointGate3", run_out_checkpoint, "Checkpoint"))
        .child(gate("FinishGate", finish, "Finish"));
    scene.object(pieces);

    // Volumes the game's track code reacts to, by tag. Down the middle: the checkpoints, coins,
    // the ground pad, the stunt over the ramp and the gap, the fall zones and the finish. The
    // right lane holds what a player steers into: the boost pad, the camera stretch, the side
    // flip, the speed limiter and the drag strip; a car driving straight down the middle keeps
    // clear of them.
    const float road = 2 * half_width;
    const float lane = half_width - right_lane; // the right lane's width
    const float lane_x = right_lane + lane / 2;
    ObjectBuilder volumes("Volumes");
    volumes.child(volume("CheckPoint", "CheckPoint", 0, deck + 2, first_checkpoint, road, 4, 2))
        .child(volume("CheckPoint2", "CheckPoint", 0, deck + 2, second_checkpoint, road, 4, 2))
        // After the landing: the car comes back here, without the banner.
        .child(volume("CheckPoint3", "CheckPoint1", 0, deck + 2, run_out_checkpoint, road, 4, 2));
    // Coins: a line down the middle, one either side further on, and one after the landing.
    int coins = 0;
    coin_line(volumes, coins, 0, 100, 3, 10);
    coin_line(volumes, coins, -4, 150, 5, 10);
    coin_line(volumes, coins, 4, 150, 5, 10);
    coin_line(volumes, coins, 0, 545, 5, 10);
    volumes
        // A pad lying on the road: the wheels roll over it as over the road.
        .child(volume("Pad", "Ground", 0, deck + 0.1f, 200, road, 0.3f, 4)
                   .child(ObjectBuilder("Look")
                              .position(0, -0.09f, 0)
                              .component("MeshRenderer", looks("quad", {road, 1, 4}, "Checker"))))
        // The stunt: a spin over the ramp's lip, then a forward flip over the rest of the gap.
        .child(volume("Jump", "Jump", 0, lip + 3, ramp_end, road, 6, 20))
        .child(volume("FwdFlip", "FwdFlip", 0, lip + 3, ramp_end + 16, road, 6, 8))
        // The right lane. The boost pad: the boost runs while the car is over it, in slow
        // motion with the camera raised.
        .child(volume("BoostPad", "StealthCamViewUp", lane_x, deck + 2, boost_pad, lane, 4, 40))
        // A stretch where the camera swings back and out to the side.
        .child(volume("CameraView", "StealthCamViewLeft", lane_x, deck + 2, 360, lane, 4, 30))
        .child(volume("SideFlip", "SideFlipTrigger", lane_x, deck + 2, 530, lane, 4, 10))
        .child(volume("SpeedLimiter", "SharpTurnSpeedLimiter", lane_x, deck + 2, 560, lane, 4, 20))
        .child(volume("Drag", "DragTrigger", lane_x, deck + 2, 620, lane, 4, 10))
        .child(volume("Finish", "LevelComplete", 0, deck + 2, finish, road, 4, 2))
        // One fall zone under the whole track, the gap too, its top 6 m below the road: a car
        // that falls short of the landing or off a side is in it within about a second. One
        // volume on every way down, as each entry costs a life and the car keeps falling for
        // 1.5 s before it is put back: a second zone below the first would cost a second life.
        .child(volume("Fall", "LevelFailed", 0, deck - 11, (end - 20) / 2, 400, 10, end + 400));
    scene.object(volumes);

    // Props that move and take no part in the physics: a sign spinning over the left rail,
    // chevrons running along the boost pad, a banner swinging above it, and two fans by the
    // landing that turn in step.
    ObjectBuilder props("Props");
    props
        .child(ObjectBuilder("SignPost")
                   .position(-half_width - 0.5f, deck + 3, 270)
                   .component("MeshRenderer", looks("cylinder", {0.3, 4, 0.3}, "Metal")))
        .child(ObjectBuilder("SpinningSign")
                   .position(-half_width - 0.5f, deck + 5.5f, 270)
                   .component("MeshRenderer", looks("box", {4, 1.6, 0.2}, "Finish"))
                   .component("SimpleRotator", {{"rotationSpeed", 10}, {"direction", {0, 9, 0}}}))
        .child(ObjectBuilder("BoostChevrons")
                   .position(lane_x, deck + 0.02f, boost_pad)
                   .component("MeshRenderer", {{"mesh", "quad"},
                                               {"size", {lane, 1, 40}},
                                               {"castShadows", false},
                                               {"material",
                                                {{"shader", "unlit"},
                                                 {"texture", "arrows"},
                                                 {"color", {1, 1, 1, 1}},
                                                 {"tiling", {1, 8}}}}})
                   .component("UVScroller_C", {{"scrollSpeed", 1}, {"MainoffsetY", -1.5}}))
        .child(ObjectBuilder("SwingingBanner")
                   .position(lane_x, deck + 8, boost_pad)
                   .component("MeshRenderer", looks("box", {6, 1.2, 0.3}, "Checker"))
                   .component("LeftRightMove", {{"delta", 4}, {"Xspeed", 1.2}}));
    for (int i = 0; i < 2; ++i)
        props
            .child(
                ObjectBuilder("FanTower" + std::to_string(i + 1))
                    .position(half_width + 4, (deck + 4) / 2, landing_start + 10 + 25 * float(i))
                    .component("MeshRenderer", looks("cylinder", {0.8, deck + 4, 0.8}, "Pillar")))
            .child(ObjectBuilder("Fan" + std::to_string(i + 1))
                       .position(half_width + 4, deck + 4, landing_start + 9.4f + 25 * float(i))
                       .component("MeshRenderer", looks("box", {0.4, 7, 0.2}, "Metal"))
                       .component("AutoRotate", {{"RotationSpeed", {0, 0, 90}}}));
    scene.object(props);

    // A wall of crates across the run-out for the car to drive into: fifteen in a row, so a car
    // anywhere across the road meets at least two. Each stands taller than the car's body, so a
    // boosted car, which moves most of a crate's depth in a step, meets their sides and knocks
    // them away instead of riding up over them.
    ObjectBuilder crates("Crates");
    const int crate_count = 15;
    const float crate_width = 1.0f, crate_gap = 0.07f, crate_height = 1.4f;
    for (int i = 0; i < crate_count; ++i)
        crates.child(
            ObjectBuilder("Crate" + std::to_string(i + 1))
                .position((float(i) - (crate_count - 1) / 2.0f) * (crate_width + crate_gap),
                          deck + crate_height / 2, 600)
                .component("Rigidbody", {{"mass", 40}})
                .component("BoxCollider", {{"size", {crate_width, crate_height, crate_height}}})
                .component("MeshRenderer",
                           looks("box", {crate_width, crate_height, crate_height}, "Crate")));
    scene.object(crates);

    // The player's car: the track dispatcher, boost trails at the rear corners and a flame that
    // shows while it boosts.
    ObjectBuilder car = test_car("Car", 0, deck + 0.6f, 0);
    car.component("TriggerDetector",
                  {{"coinCollection", ref("CoinBurst")},
                   {"brakeBtn", ref("Canvas/Controls/Brake")},
                   {"pauseBtn", ref("Canvas/Pause")},
                   {"checkPointImage", ref("Canvas/CheckPointBanner")},
                   {"livesText", ref("Canvas/Lives/Count")},
                   {"circularBarImageLives", ref("Canvas/Lives/Circle")},
                   {"HorizentalBarImageLives", ref("Canvas/Lives/Bar")},
                   {"trailRenderer", refs({"Car/TrailLeft", "Car/TrailRight"})}});
    for (const float side : {-1.0f, 1.0f})
        car.child(ObjectBuilder(side < 0 ? "TrailLeft" : "TrailRight")
                      .inactive()
                      .layer(car_layer)
                      .position(0.75f * side, 0.35f, -2.1f)
                      .component("TrailRenderer", {{"time", 0.5}, {"startWidth", 0.3}}));
    car.child(ObjectBuilder("Flame")
                  .layer(car_layer)
                  .position(0, 0.45f, -2.2f)
                  .component("BoostParticleEffect", {{"particles", ref("Car/Flame/Particles")}})
                  .child(ObjectBuilder("Particles")
                             .inactive()
                             .layer(car_layer)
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
    scene.object(car);
    // The burst where a coin was taken; the track code moves it there and plays it.
    scene.object(ObjectBuilder("CoinBurst")
                     .component("ParticleSystem", {{"playOnAwake", false},
                                                   {"looping", false},
                                                   {"duration", 0.1},
                                                   {"emissionRate", 0},
                                                   {"burst", 24},
                                                   {"startLifetime", 0.5},
                                                   {"startSpeed", 4},
                                                   {"spread", 80},
                                                   {"gravity", 6},
                                                   {"startSize", 0.25},
                                                   {"endSize", 0.05},
                                                   {"startColor", {1, 0.85, 0.2, 1}},
                                                   {"endColor", {1, 0.6, 0.1, 0}}}));
    scene.templ(test_car("Car", 0, 0, 0));
    scene.object(ObjectBuilder("FollowCamera").component("FollowCamera", {{"target", ref("Car")}}));

    scene.object(hud());
    scene.object(sounds());
    scene.object(ObjectBuilder("Boost").component(
        "BoostController", {{"boostFillImage", refs({"Canvas/BoostBar/Fill", "Canvas/BoostRing"})},
                            {"speedWarpEffect", ref("Canvas/SpeedWarp")},
                            {"initialBoostSFX", ref("Sound/BoostStart")},
                            {"blentBoostSFX", ref("Sound/BoostLoop")},
                            {"mobileButtons", ref("Canvas/Controls")},
                            {"currentCar", ref("Car")}}));
    scene.object(
        ObjectBuilder("HUD").component("TestDrive", {{"speedText", ref("Canvas/Speed/Label")},
                                                     {"coinsText", ref("Canvas/Coins/Count/Label")},
                                                     {"pausePanel", ref("Canvas/PausePanel")}}));
}

} // namespace sky::content
