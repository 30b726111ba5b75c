#include "gen/levels/levels.h"

#include "gen/levels/korva.h"
#include "gen/levels/pieces.h"
#include "gen/levels/ship_section.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string_view>

namespace sky::content::levels {

Theme theme_of(int index) {
    if (index <= 14) return Theme::classic;
    if (index <= 24) return Theme::challenging;
    if (index <= 44) return Theme::scifi;
    return Theme::korva;
}

namespace {

// The recipes (tokens in pieces.h). Classic levels are gentle: wide curves, a few of them
// banked a little, short jumps and hills. Challenging ones add flips, banked curves, moving
// blocks and landings that stop a bouncing car. Sci-Fi ones have steeper ramps, wider gaps,
// tight banked curves and more of everything. Each starts with a piece of its own. Marks (@name)
// are where a level's own set pieces start; the rival's levels (2, 12, 18, 30) keep to flat curves,
// which its lane follows.
constexpr std::array<std::string_view, 45> recipes = {
    // Classic
    "S100 R120/45 S80 Jn S120 R120/-45 S100",
    "S120 @fighters S120 Jf S100 C110/60 S80 Jj S100",
    "S80 H60/6 S60 H60/-6 S80 R100/-60 S100 Jj S140",
    "S80 @fire S100 R110/50 S100 Jf S80 C110/-50 S120",
    "R140/-25 S80 @stealthUp S160 R100/45 S60 @stealthSpawn S100 Jj S120",
    "H80/6 S60 @fighter S200 Js S100 C100/-60 S120",
    "S120 Jf S80 @dualFoker S160 R90/70 S100 Jj S100",
    "S100 Jj S80 @stealth7 S120 R100/-50 S20 @fighter7 S100 Jn S100",
    "Jn S80 @stealthLeft S140 R100/60 S60 @mes9 S160 Jf S100",
    "H60/-4 S80 @foker S200 C90/-60 S80 Js S80 H60/5 S40 H60/-1 S100",
    "R120/30 S80 @mes11 S160 R100/50 S80 Jj S80 R100/-80 S100",
    "H70/5 S60 @fighter S200 Jf S80 R90/-70 S60 @dualFoker S160",
    "S80 R100/40 S60 R100/-80 S60 R100/40 S100 Jj S120",
    "Jj S100 H80/8 S60 Jf S100 C90/60 S80 Js S100",
    "R110/-35 S100 Jj S100 Jf S100 C90/-60 S60 R90/60 S120 Jn S100",
    // Challenging
    "H60/-5 S100 Jf S80 C70/80 S100 S60 S120 Jj S100",
    "O120 S60 C70/-70 S100 Js5 S100 C70/70 S120",
    "C80/45 S80 DJj S160 S60 S100 C65/-90 S100 Jf S120",
    "S120 X150 R70/60 S100 Jj5 S100 R70/-60 S120",
    "Jf S100 S60 S80 S80 O120 C60/-80 S120 Jj S100",
    "R90/-30 S80 Jj5 S100 C60/90 S60 @balls S60 X120 C60/-90 S100 S60 S120",
    "R75/-40 S60 O100 DJf S160 C65/-70 S100 S80 S100 Js S120",
    "X100 S60 S80 S60 C60/60 S100 Jj5 S80 C60/-60 S120",
    "Jj5 S80 X120 Jf S100 C60/-80 S80 O100 C60/80 S100 Jj S120",
    "H70/-6 S100 Jf S100 C70/-60 S100 S80 S120 Jj5 S140",
    // Sci-Fi
    "S120 S80 S100 Jf5 S100 C55/90 S100 X120 C55/-90 S120",
    "S100 Jj5 S100 O120 C50/-80 S100 S80 S120 Js S100",
    "H80/10 S100 Jf5 S120 C55/70 S80 S80 S120",
    "C60/-50 S60 X140 C50/90 S100 Jj6 S120 C50/-90 S100 O100",
    "S80 S60 S100 Jf5 S100 C55/-70 S80 S80 S120",
    "S100 DJj5 S180 R50/80 S100 X120 Js S120",
    "Js5 S80 O120 Jf6 S100 C55/-90 S100 S80 S100 H60/8 S40 H60/-8 S100",
    "C50/60 S80 C50/-60 S100 Jj5 S100 S80 S120",
    "H60/-6 S60 X120 S80 S120 Jf5 S100 C50/90 S100 O100",
    "Jj6 S100 Js5 S100 C55/-80 S100 S80 S60 C55/60 S140",
    "O100 H80/10 S40 Jf6 S120 C50/70 S100 X120 C50/-70 S80 S80 S120",
    "C65/-40 S80 S80 S120 O120 C55/90 S100 Jj5 S80 S80 S120",
    "X100 Jf5 S100 S80 S100 C50/-90 S80 X120 Jj5 S80 S80 S120",
    "H70/8 S60 O100 C50/80 S100 DJf6 S180 S80 S120",
    "Js5 S100 C55/-60 S80 C55/60 S100 S80 S100 Jj6 S80 S80 S120",
    "C70/30 S60 X120 Jj5 S100 S80 S100 C50/90 S100 S80 S80 O120",
    "S80 S100 Jf6 S100 C50/-90 S100 H60/8 S40 Jj5 S80 S80 S120",
    "H60/-8 S60 O120 S80 S120 Js6 S100 C50/80 S100 S80 S60 X100",
    "Jj6 S100 C50/-80 S100 S80 S100 Jf6 S120 C50/80 S80 S80 S60 O100",
    "C60/40 S60 S80 S100 X120 Jf6 S100 C50/90 S80 C50/-90 S100 S80 S60 Jj6 S140",
};

/// Where level `index` starts: its deck's height and its heading. The first level and the ship
/// level keep the plain start their set pieces were laid out round; the rest differ level by
/// level, so the land, the sun and the sky meet each start from its own side.
Frame start_of(int index) {
    if (index == 0 || index == ship_level) return {0, 20, 0, 0};
    const float deck = 16 + 4.5f * float((index * 7) % 6);
    const float yaw = 15 * float((index * 5) % 13 - 6);
    return {0, deck, 0, yaw};
}

/// Levels with the computer-driven rival car.
constexpr std::array<int, 4> rival_levels = {2, 12, 18, 30};

Json looks(const std::string& mesh, float sx, float sy, float sz, const std::string& material) {
    return {{"mesh", mesh}, {"size", nums(sx, sy, sz)}, {"material", material}};
}

ObjectBuilder at(const std::string& name, const Frame& f) {
    ObjectBuilder o(name);
    o.position(f.x, f.y, f.z).rotation(0, f.yaw, 0);
    return o;
}

// A plane: fuselage, wings and tail fin, nose along +Z.
ObjectBuilder plane_look(const std::string& paint, float span) {
    return ObjectBuilder("Look")
        .child(
            ObjectBuilder("Fuselage").component("MeshRenderer", looks("box", 1.4f, 1.2f, 8, paint)))
        .child(ObjectBuilder("Nose")
                   .position(0, 0, 4.6f)
                   .rotation(90, 0, 0)
                   .component("MeshRenderer", looks("cone", 1.3f, 1.6f, 1.3f, paint)))
        .child(ObjectBuilder("Wings")
                   .position(0, 0, 0.5f)
                   .component("MeshRenderer", looks("box", span, 0.2f, 2.4f, paint)))
        .child(ObjectBuilder("Tail")
                   .position(0, 1, -3.4f)
                   .component("MeshRenderer", looks("box", 0.2f, 1.8f, 1.4f, paint)))
        .child(ObjectBuilder("TailWings")
                   .position(0, 0.2f, -3.4f)
                   .component("MeshRenderer", looks("box", 4, 0.15f, 1.2f, paint)))
        .child(ObjectBuilder("Canopy")
                   .position(0, 0.7f, 1.5f)
                   .component("MeshRenderer", looks("sphere", 0.9f, 0.6f, 2, "Glass")));
}

ObjectBuilder heli_look(const std::string& paint) {
    return ObjectBuilder("Look")
        .child(
            ObjectBuilder("Cabin").component("MeshRenderer", looks("sphere", 2.6f, 2.4f, 4, paint)))
        .child(ObjectBuilder("Boom")
                   .position(0, 0.3f, -4)
                   .component("MeshRenderer", looks("box", 0.5f, 0.5f, 5, paint)))
        .child(ObjectBuilder("Mast")
                   .position(0, 1.5f, 0)
                   .component("MeshRenderer", looks("cylinder", 0.3f, 0.8f, 0.3f, "Metal")))
        .child(
            ObjectBuilder("Rotor")
                .position(0, 1.9f, 0)
                .component("MeshRenderer", looks("box", 10, 0.1f, 0.5f, "Metal"))
                .component("SimpleRotator", {{"rotationSpeed", 10}, {"direction", nums(0, 90, 0)}}))
        .child(ObjectBuilder("TailRotor")
                   .position(0.35f, 0.4f, -6.4f)
                   .component("MeshRenderer", looks("box", 0.1f, 2, 0.3f, "Metal"))
                   .component("SimpleRotator",
                              {{"rotationSpeed", 10}, {"direction", nums(120, 0, 0)}}));
}

/// A set piece that waits, switched off, until its volume switches it on; then it flies along
/// its own nose, `speed` m/s, and starts over after `distance`.
ObjectBuilder flyer(const std::string& name, const Frame& from, ObjectBuilder look, float speed,
                    float distance) {
    return at(name, from)
        .inactive()
        .child(std::move(look))
        .component(
            "LinearMovemnt",
            {{"movementDirections", 4}, {"movementSpeed", speed}, {"distanceToTravel", distance}});
}

struct SetPieces {
    int level;
    Track& track;
    ObjectBuilder group{"SetPieces"};
    Json& fields;

    Path path(const std::string& name) const { return level_path(level) / "SetPieces" / name; }
    /// A flyer under "SetPieces", its `LevelManager` field pointing at it.
    void add(const std::string& field, ObjectBuilder o) {
        fields[field] = ref(path(o.name()));
        group.child(std::move(o));
    }
    /// A volume across the road `along` metres after the mark, with `tag`.
    void trigger(const std::string& mark, const std::string& tag, float along = 10,
                 float length = 20) {
        track.add(
            track.volume(tag, tag, track.marked(mark).offset(along, 0), road_width, 6, length));
    }
    /// Two planes that come from behind the car high on either side and overtake it.
    void pair(const std::string& mark, const std::string& field1, const std::string& field2,
              const std::string& paint, float height = 18) {
        const Frame m = track.marked(mark);
        add(field1, flyer(field1, m.offset(-80, -14, height), plane_look(paint, 9), 60, 500));
        add(field2, flyer(field2, m.offset(-95, 14, height + 4), plane_look(paint, 9), 60, 500));
    }
    /// One plane that crosses the track ahead of the car, from left to right.
    void crossing(const std::string& mark, const std::string& field, const std::string& paint,
                  float ahead = 110, float height = 14) {
        Frame from = track.marked(mark).offset(ahead, -150, height);
        from.yaw += 90;
        add(field, flyer(field, from, plane_look(paint, 11), 45, 300));
    }
    void heli(const std::string& mark, const std::string& field, float ahead = 70) {
        Frame from = track.marked(mark).offset(ahead, 22, 16);
        from.yaw += 180;
        add(field, flyer(field, from, heli_look("CarPaintYellow"), 8, 60));
    }
};

// Fire pots along a stretch of road, lit one after another when the car drives into "Fire".
ObjectBuilder fire_group(const std::string& name, const Frame& from, int count, float spacing,
                         float side) {
    ObjectBuilder g(name);
    for (int k = 0; k < count; ++k) {
        const Frame f = from.offset(spacing * float(k), (k % 2 ? 1.0f : -1.0f) * side, 0.5f);
        g.child(ObjectBuilder(name + std::to_string(k))
                    .inactive()
                    .position(f.x, f.y, f.z)
                    .child(ObjectBuilder("Pot").component("MeshRenderer",
                                                          looks("cylinder", 1, 1, 1, "Metal")))
                    .child(ObjectBuilder("Flames")
                               .position(0, 0.6f, 0)
                               .component("ParticleSystem", {{"emissionRate", 40},
                                                             {"startLifetime", 0.7},
                                                             {"startSpeed", 3},
                                                             {"direction", nums(0, 1, 0)},
                                                             {"spread", 15},
                                                             {"startSize", 0.9},
                                                             {"endSize", 0.2},
                                                             {"startColor", {1, 0.7, 0.2, 1}},
                                                             {"endColor", {1, 0.15, 0.05, 0}},
                                                             {"additive", true},
                                                             {"maxParticles", 60}})));
    }
    return g;
}

void add_set_pieces(int index, Track& track, Json& fields) {
    SetPieces s{index, track, ObjectBuilder("SetPieces"), fields};
    const Path level = level_path(index);
    switch (index) {
    case 1:
        s.trigger("fighters", "FighterPlaneTriggerLevel1");
        s.pair("fighters", "fighterPlane1Lvl1", "fighterPlane2Lvl1", "Metal");
        // The forward flip over the first gap shows the stealth plane.
        s.add("stealth",
              flyer("Stealth", track.marked("fighters").offset(40, -160, 22).offset(0, 0, 0),
                    plane_look("Tyre", 14), 55, 400));
        break;
    case 3: {
        s.trigger("fire", "Fire");
        track.add(
            fire_group("TrackFire", track.marked("fire").offset(30, 0), 8, 12, road_width / 2 + 2));
        fields["fireParticlesParent"] = ref(level / "TrackFire");
        // The ring of fire round the start that the intro lights.
        track.add(
            fire_group("IntroFire", track.line().front().offset(4, 0), 10, 6, road_width / 2 + 2));
        fields["level4StartFireParticlesParent"] = ref(level / "IntroFire");
        break;
    }
    case 4:
        s.trigger("stealthUp", "StealthCamViewUp", 10, 30);
        s.crossing("stealthUp", "stealthlvl5", "Tyre");
        s.trigger("stealthSpawn", "StealthSpawn");
        s.crossing("stealthSpawn", "stealthsecondlvl5", "Tyre", 90, 18);
        break;
    case 5:
    case 11:
        s.trigger("fighter", "FighterPlane", 10, 30);
        s.pair("fighter", "fighterPlane1", "fighterPlane2", "Metal");
        if (index == 11) {
            s.trigger("dualFoker", "DualFokerTrigger");
            s.pair("dualFoker", "dualFoker1", "dualFoker2", "CarPaint", 14);
        }
        break;
    case 6:
        // The forward flip over the first gap brings the helicopter.
        s.add("helilLvl7", flyer("Heli", track.line().front().offset(260, 25, 16),
                                 heli_look("CarPaint"), 6, 60));
        s.trigger("dualFoker", "DualFokerTrigger");
        s.pair("dualFoker", "dualFoker1", "dualFoker2", "CarPaint", 14);
        break;
    case 7:
        // The first jump brings the two fighters.
        s.add("fighterPlane1lvl8", flyer("Fighter1", track.line().front().offset(40, -14, 20),
                                         plane_look("Metal", 9), 60, 500));
        s.add("fighterPlane2lvl8", flyer("Fighter2", track.line().front().offset(25, 14, 24),
                                         plane_look("Metal", 9), 60, 500));
        s.trigger("stealth7", "StealthTriggerLevel7");
        s.crossing("stealth7", "StealthLvl7", "Tyre");
        s.trigger("fighter7", "FighterPlaneTriggerLevel7");
        break;
    case 8:
        s.trigger("stealthLeft", "StealthCamViewLeft", 10, 30);
        s.heli("stealthLeft", "heliLvl9");
        s.trigger("mes9", "MesPlaneTriggerLevel9");
        s.crossing("mes9", "mesPlane1Lvl9", "CarPaintBlue");
        break;
    case 9:
        s.trigger("foker", "FokerPlane", 10, 30);
        s.crossing("foker", "fokerPlane", "CarPaint", 90, 12);
        break;
    case 10:
        s.trigger("mes11", "MesPlaneTriggerLevel11");
        s.pair("mes11", "mesPlane1Lvl11", "mesPlane2Lvl11", "CarPaintBlue");
        break;
    case 20: {
        // Boulders on a shelf beside the road, let go as the car passes.
        s.trigger("balls", "BallMovementTrigger");
        Json balls = Json::array();
        ObjectBuilder shelf =
            at("BallShelf", track.marked("balls").offset(30, road_width / 2 + 8, 4));
        // Tilted away from the road: the balls roll off the far edge and drop to the ground.
        const Frame m = track.marked("balls");
        shelf.rotation(0, m.yaw, -12)
            .component("BoxCollider", {{"size", nums(6, 0.5f, 30)}})
            .component("MeshRenderer", looks("box", 6, 0.5f, 30, "DuskPillar"));
        for (int k = 0; k < 4; ++k) {
            const Frame f = track.marked("balls").offset(20 + 7 * float(k), road_width / 2 + 8, 6);
            const std::string name = "Ball" + std::to_string(k);
            s.group.child(at(name, f)
                              .component("Rigidbody", {{"mass", 300}, {"isKinematic", true}})
                              .component("SphereCollider", {{"radius", 1.5}})
                              .component("MeshRenderer", looks("sphere", 3, 3, 3, "DuskRamp")));
            balls.push_back(ref(s.path(name)));
        }
        fields["balls"] = balls;
        track.add(std::move(shelf));
        break;
    }
    default:
        return;
    }
    track.add(std::move(s.group));
}

// The rival: a car body on wheels that runs the level's line in the right lane, without physics,
// and comes back down the left lane.
void add_rival(int index, Track& track) {
    ObjectBuilder path("RivalPath");
    std::vector<Path> waypoints;
    const auto& line = track.line();
    int n = 0;
    auto waypoint = [&](const Frame& f, float side) {
        const Frame p = f.offset(0, side, 0.35f);
        const std::string name = "P" + std::to_string(n++);
        path.child(ObjectBuilder(name).position(p.x, p.y, p.z));
        waypoints.push_back(level_path(index) / "RivalPath" / name);
    };
    for (size_t i = 0; i < line.size(); i += 2)
        waypoint(line[i], 4);
    for (size_t i = line.size(); i-- > 0;)
        if (i % 2 == 0) {
            Frame back = line[i];
            back.yaw += 180;
            waypoint(back, 4);
        }
    const Frame start = line[2].offset(0, 4, 0.35f);
    ObjectBuilder rival = at("Rival", start);
    rival.child(ObjectBuilder("Body").component(
        "MeshRenderer", looks("car_body", 1.8f, 1.2f, 4.2f, "CarPaintBlue")));
    for (const auto& [x, z] :
         {std::pair{-0.85f, 1.35f}, {0.85f, 1.35f}, {0.85f, -1.35f}, {-0.85f, -1.35f}})
        rival.child(ObjectBuilder("Wheel")
                        .position(x, 0.05f, z)
                        .component("MeshRenderer", looks("wheel", 0.32f, 0.7f, 0.7f, "Tyre")));
    rival.component(
        "DummyMotion",
        {{"index_", 2}, {"speed", 1100}, {"tolerance", 1.5}, {"wayPoint", refs(waypoints)}});
    track.add(std::move(path));
    track.add(std::move(rival));
}

// Level 24 ends with a spaceship picking the car up: past the finish line a volume calls the
// ship, and high above the run-out the volume the rising car reaches hides it.
void add_spaceship_ending(Track& track, std::vector<std::pair<std::string, Pose>>& marks) {
    const Frame finish = track.marked("finish");
    track.add(track.volume("SpaceShipTrigger", "SpaceShipTrigger", finish.offset(100, 0),
                           road_width, 6, 10));
    track.add(
        track.volume("SelectedCarHide", "SelectedCarHide", finish.offset(95, 0), 60, 6, 80, 32));
    const Frame stop = finish.offset(112, 0);
    marks.push_back({"SpaceShipPickUp", {stop.x, stop.y, stop.z, stop.yaw}});
    // The pad the ship lands its beam on.
    track.add(at("PickUpPad", stop.offset(0, 0, 0.03f))
                  .component("MeshRenderer", {{"mesh", "cylinder"},
                                              {"size", nums(9, 0.05, 9)},
                                              {"castShadows", false},
                                              {"material", "SciFiGlow"}}));
}

} // namespace

LevelLayout level_layout(int index) {
    if (index < 0 || index >= level_count - 1) return korva_layout();
    Track track(index, theme_of(index), start_of(index));
    track.lay(std::string(recipes[size_t(index)]));
    track.mark("finish");
    Json fields = Json::object();
    std::vector<std::pair<std::string, Pose>> marks;
    add_set_pieces(index, track, fields);
    if (std::find(rival_levels.begin(), rival_levels.end(), index) != rival_levels.end())
        add_rival(index, track);
    if (index == 24) add_spaceship_ending(track, marks);
    if (index == ship_level) add_ship_section(track, fields);
    LevelLayout out = track.finish(index != ship_level);
    out.manager_fields.update(fields);
    out.marks = std::move(marks);
    return out;
}

} // namespace sky::content::levels
