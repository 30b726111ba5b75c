/*
 * Builds one level's track piece by piece and turns it into a LevelLayout. A Track is constructed
 * with its start straight, lay() reads a recipe string and calls one method per piece, and
 * finish() adds the last straight, settles the speeds and hands over the objects. Each piece
 * starts at the running frame at_, adds its meshes, volumes, coins and props, records driving line
 * points, and moves at_ to its own end through arrive(). Two running values size the jumps and
 * loop run-ups: reach_, the speed in m/s a car can have at at_, and since_checkpoint_, the metres
 * laid since the last checkpoint. The order of pieces therefore matters, and finish() comes last.
 */
#include "gen/levels/pieces.h"

#include "platform/render/mesh.h"

#include <algorithm>
#include <cassert>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

namespace sky::content::levels {

namespace {

constexpr float g = 9.81f;
constexpr float pieces_pi = 3.14159265f;
// Multiplying by this turns degrees into radians. Frame::yaw and the recipe's angles are in
// degrees, while the trigonometry and the `bank` of banked_speed() are in radians.
constexpr float deg = pieces_pi / 180;
/// How fast a car gains speed on the flat, m/s² (well under what the slowest car manages).
constexpr float pull = 2.2f;
/// How hard the line brakes before a slower piece, m/s².
constexpr float braking = 3.0f;
/// Sideways grip the line asks of a car in a flat curve, in g.
constexpr float curve_grip = 0.5f;
// A rail is 0.8 m wide, so a centre 0.4 m beyond the road's edge puts its inner face exactly on
// that edge and leaves the full road width free.
constexpr float rail_offset = road_width / 2 + 0.4f;
constexpr float ramp_length = 30;
constexpr float pillar_spacing = 40;
/// How far v²/r at a loop's top must beat g, in g.
constexpr float loop_margin = 2;

// The line's speeds (speeds_, line_top_speed) are in km/h; reach_ and the physics formulas are in
// m/s. Convert whenever a value crosses from one group to the other.
float kmh(float ms) {
    return ms * 3.6f;
}
float ms(float kmh) {
    return kmh / 3.6f;
}

Json piece_looks(const std::string& mesh, float sx, float sy, float sz, const Json& material) {
    return {{"mesh", mesh}, {"size", nums(sx, sy, sz)}, {"material", material}};
}

// Only the yaw goes into the object's rotation. A frame carries no pitch or roll, so sloping
// pieces get their slope from the mesh and sloping volumes stay upright boxes.
ObjectBuilder posed(const std::string& name, const Frame& f) {
    ObjectBuilder o(name);
    o.position(f.x, f.y, f.z).rotation(0, f.yaw, 0);
    return o;
}

/// The speed a car may hold in a curve of radius `r` banked `bank` radians into the turn, km/h:
/// the bank carries part of the turn, the tyres the rest.
float banked_speed(float r, float bank) {
    // This is v² = g r (k + t) / (1 - k t), with k the grip and t the tangent of the bank. For r =
    // 100 a flat curve gives sqrt(981 * 0.5) = 22.1 m/s, about 80 km/h; a 15 degree bank gives
    // 29.5 m/s, about 106 km/h, before the cap. The divisor reaches zero at t = 2, so the bank has
    // to stay under about 63 degrees.
    const float t = std::tan(bank);
    return std::min(line_top_speed,
                    kmh(std::sqrt(g * r * (curve_grip + t) / (1 - curve_grip * t))));
}

/// How far a car leaving a lip pitched `angle` at `v` m/s flies before it is `drop` metres
/// below the lip.
float flight_distance(float v, float angle, float drop) {
    const float vy = v * std::sin(angle), vx = v * std::cos(angle);
    // The later root of vy t - g t² / 2 = -drop, which is the moment the car comes down. At 20 m/s
    // off a lip of 4 m in 30 (7.6 degrees) with a drop of 1 m, t is 0.80 s and the distance about
    // 15.8 m.
    const float t = (vy + std::sqrt(vy * vy + 2 * g * drop)) / g;
    return vx * t;
}

// The counter is shared by all kinds of piece, so names are unique across the track but the
// numbers of one kind have gaps. It is raised before use, so the caller's counter afterwards
// equals the number in the name.
std::string piece_name(const char* what, int& serial) {
    return std::string(what) + std::to_string(++serial);
}

} // namespace

const Looks& looks_of(Theme theme) {
    static const Looks classic{"Road",   "RoadArrows", "Ramp", "Barrier",
                               "Pillar", "Checker",    "Coin"};
    static const Looks challenging{"DuskRoad",   "RoadArrows", "DuskRamp", "DuskBarrier",
                                   "DuskPillar", "Checker",    "Metal"};
    static const Looks scifi{"SciFiRoad",   "SciFiRoad", "SciFiRamp", "SciFiRail",
                             "SciFiPillar", "SciFiGlow", "SciFiHull"};
    switch (theme) {
    case Theme::challenging:
        return challenging;
    case Theme::scifi:
        return scifi;
    // Korva has no set of its own and gets the classic one.
    default:
        return classic;
    }
}

Looks looks_of(Theme theme, int level) {
    // A copy, so the repainting below leaves the shared static set of the theme as it is.
    Looks l = looks_of(theme);
    if (level <= 0) return l;
    // A paint a level: the theme's own first, then others in turn.
    struct Paint {
        const char* color;
        const char* emission;
    };
    static const Paint classic[] = {{nullptr, nullptr},
                                    {"#e5463a", nullptr},
                                    {"#3b78d8", nullptr},
                                    {"#f0b83a", nullptr},
                                    {"#45a85c", nullptr}};
    static const Paint challenging[] = {
        {nullptr, nullptr}, {"#e8862e", nullptr}, {"#8c5bd6", nullptr}, {"#d9c94a", nullptr}};
    static const Paint scifi[] = {{nullptr, nullptr},
                                  {"#ff5ad6", "#6a1a58"},
                                  {"#86ff5e", "#2a6a1c"},
                                  {"#ffb347", "#6a4010"},
                                  {"#8f80ff", "#2c2470"}};
    const Paint* paints = classic;
    size_t count = std::size(classic);
    if (theme == Theme::challenging) paints = challenging, count = std::size(challenging);
    if (theme == Theme::scifi) paints = scifi, count = std::size(scifi);
    // Stepping by 3 makes neighbouring levels differ: with five paints, levels 1 to 5 take entries
    // 3, 1, 4, 2, 0. The step reaches every entry only while the count is not a multiple of 3;
    // with six paints only entries 0 and 3 would ever come up.
    const Paint& p = paints[size_t(level * 3) % count];
    // An entry without a colour stands for the theme's own paint, so the set is returned as it is.
    if (!p.color) return l;
    // The material becomes an object that names the old one as its base and overrides the colour.
    // Emission is added to the rail only; the accent gets just the colour.
    Json rail = {{"base", l.rail}, {"color", p.color}};
    if (p.emission) rail["emission"] = p.emission;
    l.rail = rail;
    l.accent = {{"base", l.accent}, {"color", p.color}};
    return l;
}

// Goes through the shortest decimal text that reads back as the same float, so 0.6f is written as
// 0.6 and not as 0.6000000238418579, which a plain cast to double would give. to_chars writes no
// terminating zero, hence the string built from the exact range.
double num(float v) {
    char buf[32];
    const auto end = std::to_chars(buf, buf + sizeof buf, v).ptr;
    return std::strtod(std::string(buf, end).c_str(), nullptr);
}

Json nums(float a, float b, float c) {
    return Json::array({num(a), num(b), num(c)});
}

Json list(const std::vector<float>& values) {
    Json out = Json::array();
    for (float v : values)
        out.push_back(num(v));
    return out;
}

// Moves in the frame's own axes: `along` down the road, `side` to its right, `up` along the
// world's Y. At yaw 0 these are +Z, +X and +Y; at yaw 90, along is +X and side is -Z. The yaw is
// kept, so offsets can be chained.
Frame Frame::offset(float along, float side, float up) const {
    const float s = std::sin(yaw * deg), c = std::cos(yaw * deg);
    return {x + along * s + side * c, y + up, z + along * c - side * s, yaw};
}

Json collider_mesh(const std::string& kind, float sx, float sy, float sz,
                   const std::vector<float>& params) {
    MeshSpec shape;
    shape.kind = kind;
    shape.size = {sx, sy, sz};
    // A mesh takes four parameters; values past the fourth are ignored.
    for (size_t i = 0; i < params.size() && i < 4; ++i)
        shape.params[static_cast<int>(i)] = params[i];
    auto mesh = generate_mesh(shape);
    if (!mesh.ok()) throw std::runtime_error("track piece '" + kind + "': " + mesh.error().message);
    // The drawn mesh repeats a corner for every face that meets there; the collider needs each
    // corner once.
    std::map<std::tuple<long, long, long>, int> seen;
    // Triangles are a flat list of indices into `vertices`, three to a triangle, in the order of
    // the drawn mesh, so the winding of the faces is kept.
    Json vertices = Json::array(), triangles = Json::array();
    for (uint32_t index : mesh.value().indices) {
        const Vec3 p = mesh.value().vertices[index].position;
        // Corners are matched on a grid of 1 mm, since positions computed for different faces may
        // differ in their last bits. Corners that round to the same millimetre become one.
        const auto key = std::make_tuple(std::lround(p.x * 1000), std::lround(p.y * 1000),
                                         std::lround(p.z * 1000));
        // The map's size before the insertion is the number of corners already written, so it is
        // the index the new corner gets in `vertices`. For a corner seen before, nothing is
        // inserted and it->second is its old index.
        auto [it, added] = seen.try_emplace(key, static_cast<int>(seen.size()));
        if (added)
            vertices.push_back({std::round(p.x * 1000) / 1000, std::round(p.y * 1000) / 1000,
                                std::round(p.z * 1000) / 1000});
        triangles.push_back(it->second);
    }
    return {{"vertices", vertices}, {"triangles", triangles}};
}

Track::Track(int level, Theme theme, Frame start)
    : level_(level), theme_(theme), looks_(looks_of(theme, level)), at_(start) {
    // The start straight: the car stands 10 m in, the first checkpoint is 30 m in.
    const float length = 60;
    track_.child(piece("Start", at_, "road", road_width, road_thickness, length, {},
                       looks_.road_arrows, true));
    rails(at_, length);
    pillars(at_, length);
    // Points run from 0 to 50 m and leave out 60. Each piece records its own start and stops short
    // of its end, because the next piece, or finish(), records that spot as its first point; a
    // point there would double it.
    for (float d = 0; d < length; d += 10)
        point(at_.offset(d, 0), line_top_speed);
    // The checkpoint has to come before arrive(): it sets since_checkpoint_ to 0, and arrive()
    // then adds the straight's whole length.
    checkpoint(at_.offset(30, 0));
    coins(at_.offset(38, 0), 16, 8);
    arrive(at_.offset(length, 0), length);
}

// `at` is the middle of the piece's starting edge, on the driving surface. With `solid_box` the
// collider is a plain box, which suits flat straights; every other shape gets a mesh collider made
// from the same kind, size and parameters as the drawn mesh, so the two agree.
ObjectBuilder Track::piece(const std::string& name, const Frame& at, const std::string& kind,
                           float sx, float sy, float sz, const std::vector<float>& params,
                           const std::string& material, bool solid_box) const {
    ObjectBuilder o = posed(name, at);
    Json look = piece_looks(kind, sx, sy, sz, material);
    if (!params.empty()) {
        std::vector<float> four = params;
        // The renderer gets all four parameters, with zeros for the ones not given.
        four.resize(4, 0);
        look["params"] = list(four);
    }
    o.component("MeshRenderer", look);
    if (solid_box)
        o.component("BoxCollider",
                    {{"size", nums(sx, sy, sz)}, {"center", nums(0, -sy / 2, sz / 2)}});
    else
        o.component("MeshCollider", {{"mesh", collider_mesh(kind, sx, sy, sz, params)}});
    return o;
}

// The four lists run in parallel, index for index, and finish() writes them out side by side.
// Adding points only through here keeps them the same length. The speed is a wish in km/h that
// finish() may lower, never raise.
void Track::point(const Frame& f, float kmh_, bool boost, bool airborne) {
    points_.push_back(f);
    speeds_.push_back(kmh_);
    boost_.push_back(boost ? 1 : 0);
    airborne_.push_back(airborne ? 1 : 0);
}

// The speed in m/s after `distance` more metres: the least of the limit, what the car gains from
// reach_ at `pull`, and what it gains from rest since the last checkpoint. With a checkpoint just
// behind and 100 m to go, the last is sqrt(2 * 2.2 * 100) = 21 m/s, however fast the car came in.
// Call it before arrive(), or the piece's length is counted twice.
float Track::reach(float distance, float limit_kmh) const {
    // A car put back at the last checkpoint starts from rest: it must still make it.
    const float from_rest = std::sqrt(2 * pull * (since_checkpoint_ + distance));
    return std::min({ms(limit_kmh), std::sqrt(reach_ * reach_ + 2 * pull * distance), from_rest});
}

void Track::arrive(const Frame& end, float length) {
    at_ = end;
    length_ += length;
    since_checkpoint_ += length;
}

// Only straights and loops ask for this, so a long run of hills, curves and jumps gets its
// checkpoint at the next one of those. That puts a restarted car on level, straight road.
void Track::checkpoint_if_due() {
    if (since_checkpoint_ >= 150) checkpoint(at_.offset(6, 0));
}

// A checkpoint volume across the road and its gate. The car is put back at the volume's pose,
// heading down the road.
void Track::checkpoint(const Frame& at) {
    // The volume and its gate share one number, counted apart from the names that use serial_.
    const std::string n = std::to_string(++checkpoints_);
    volumes_.child(volume("CheckPoint" + n, "CheckPoint", at, road_width, 4, 2));
    // The posts stand just outside the road. They are 0.6 m wide, so a banner of 2x + 0.6 ends
    // flush with their outer faces. Nothing here has a collider; the gate is only for show.
    const float x = road_width / 2 + 0.6f;
    track_.child(
        posed("Gate" + n, at)
            .child(ObjectBuilder("PostLeft")
                       .position(-x, 2.5f, 0)
                       .component("MeshRenderer", piece_looks("box", 0.6f, 5, 0.6f, "Metal")))
            .child(ObjectBuilder("PostRight")
                       .position(x, 2.5f, 0)
                       .component("MeshRenderer", piece_looks("box", 0.6f, 5, 0.6f, "Metal")))
            .child(ObjectBuilder("Banner")
                       .position(0, 5.2f, 0)
                       .component("MeshRenderer",
                                  piece_looks("box", 2 * x + 0.6f, 0.8f, 0.3f, looks_.gate))));
    since_checkpoint_ = 0;
}

void Track::coins(const Frame& from, float length, float spacing) {
    // The end is included, so a length of 0 gives one coin and a negative length gives none. A
    // length of 16 with spacing 8 gives three, at 0, 8 and 16 m.
    for (float d = 0; d <= length; d += spacing) {
        const Frame c = from.offset(d, 0, 1);
        coins_.child(
            posed("Coin" + std::to_string(++coin_count_), c)
                .tag("Coins")
                .component("BoxCollider", {{"size", nums(1.5, 1.5, 0.6)}, {"isTrigger", true}})
                .component("MeshRenderer", piece_looks("coin", 1, 1, 0.15f, "Coin")));
    }
}

void Track::rails(const Frame& from, float length) {
    for (const float side : {-rail_offset, rail_offset}) {
        // Boxes are centred on their position, hence the frame at half the length, raised by half
        // of the rail's 1 m height.
        const Frame mid = from.offset(length / 2, side, 0.5f);
        track_.child(
            posed(piece_name("Rail", serial_), mid)
                .component("BoxCollider", {{"size", nums(0.8, 1, length)}})
                .component("MeshRenderer", piece_looks("box", 0.8f, 1, length, looks_.rail)));
    }
}

void Track::pillars(const Frame& from, float length) {
    // Counted afresh for each piece: 20, 60, 100 m and so on, so a piece of 20 m or less gets
    // none. Callers pass the lowest end of a slope, which keeps pillars from poking through the
    // road.
    for (float d = pillar_spacing / 2; d < length; d += pillar_spacing) {
        const Frame f = from.offset(d, 0);
        // From the ground at y = 0 to the underside of the road. Where that is less than 2 m there
        // is no pillar, and no Sci-Fi props either.
        const float h = f.y - road_thickness;
        if (h < 2) continue;
        props_.child(
            ObjectBuilder(piece_name("Pillar", serial_))
                .position(f.x, h / 2, f.z)
                .component("MeshRenderer", piece_looks("cylinder", 2.5f, h, 2.5f, looks_.pillar)));
        if (theme_ == Theme::scifi) scifi_props(f);
    }
}

// Sci-Fi tracks run past glowing bands round their pillars, and now and then a ring turning
// slowly beside the road or a spire with a light on top.
void Track::scifi_props(const Frame& at) {
    props_.child(ObjectBuilder(piece_name("Band", serial_))
                     .position(at.x, at.y - road_thickness - 2, at.z)
                     .component("MeshRenderer", {{"mesh", "cylinder"},
                                                 {"size", nums(2.9, 0.4, 2.9)},
                                                 {"castShadows", false},
                                                 {"material", "SciFiGlow"}}));
    // The number just given to the band picks the prop and its side, so the same recipe always
    // comes out the same. Band 9 gets a ring on the right, band 10 a spire on the left, band 11
    // nothing. Any change that takes one name more or fewer earlier in the track reshuffles all of
    // these after it.
    const int k = serial_ % 3;
    const float side = (serial_ % 2 ? 1.0f : -1.0f) * (road_width / 2 + 14);
    if (k == 0) {
        const Frame ring = at.offset(0, side, 6);
        props_.child(
            ObjectBuilder(piece_name("Ring", serial_))
                .position(ring.x, ring.y, ring.z)
                .rotation(90, at.yaw, 0)
                .component("MeshRenderer", {{"mesh", "cylinder"},
                                            {"size", nums(12, 0.5, 12)},
                                            {"params", {24, 0, 0, 0}},
                                            {"material", "SciFiRamp"}})
                .component("SimpleRotator", {{"rotationSpeed", 10}, {"direction", nums(0, 3, 0)}}));
    } else if (k == 1) {
        const Frame spire = at.offset(0, side, 0);
        const float h = spire.y + 14;
        props_.child(ObjectBuilder(piece_name("Spire", serial_))
                         .position(spire.x, h / 2, spire.z)
                         .component("MeshRenderer", piece_looks("cone", 3, h, 3, "SciFiHull")));
        props_.child(ObjectBuilder(piece_name("Beacon", serial_))
                         .position(spire.x, h + 0.8f, spire.z)
                         .component("MeshRenderer", {{"mesh", "sphere"},
                                                     {"size", nums(1.6, 1.6, 1.6)},
                                                     {"castShadows", false},
                                                     {"material", "SciFiGlow"}}));
    }
}

ObjectBuilder Track::volume(const std::string& name, const std::string& tag, const Frame& at,
                            float sx, float sy, float sz, float up) const {
    return posed(name, at.offset(0, 0, up))
        .tag(tag)
        .component("BoxCollider", {{"size", nums(sx, sy, sz)}, {"isTrigger", true}});
}

// Asking for a name that was never marked is a mistake in the level's data, so it throws instead
// of falling back to some default pose.
const Frame& Track::marked(const std::string& name) const {
    auto it = marks_.find(name);
    if (it == marks_.end()) throw std::logic_error("level has no mark '" + name + "'");
    return it->second;
}

void Track::mark(const std::string& name) {
    // A mark is the end of whatever has been laid so far. Marking the same name again moves it.
    marks_[name] = at_;
}

void Track::straight(float length, bool boost) {
    // Comes first because it places the checkpoint at the start of this straight and resets the
    // count that reach() reads below.
    checkpoint_if_due();
    track_.child(piece(piece_name("Road", serial_), at_, "road", road_width, road_thickness, length,
                       {}, boost ? looks_.road_arrows : looks_.road, true));
    rails(at_, length);
    pillars(at_, length);
    // The boost stops 80 m before the end: a 200 m boosted straight has it on the points from 0 to
    // 110 m, and one of 80 m or less has none. The `length - 1` drops a point that would all but
    // coincide with the next piece's first.
    for (float d = 0; d < length - 1; d += 10)
        point(at_.offset(d, 0), line_top_speed, boost && d + 80 < length);
    // A run of coins in the middle of the straight.
    const float run = std::min(length - 20, 35.0f);
    coins(at_.offset((length - run) / 2, 0), run, 7);
    reach_ = reach(length, line_top_speed);
    arrive(at_.offset(length, 0), length);
}

void Track::hill(float length, float rise) {
    const std::vector<float> params = {road_thickness};
    const float r = std::fabs(rise);
    if (rise > 0) {
        track_.child(piece(piece_name("Climb", serial_), at_, "ramp", road_width, r, length, params,
                           looks_.road));
    } else {
        // Drawn from its low end, turned round.
        Frame low = at_.offset(length, 0, rise);
        low.yaw += 180;
        track_.child(piece(piece_name("Drop", serial_), low, "ramp", road_width, r, length, params,
                           looks_.road));
    }
    for (float d = 0; d < length - 1; d += 10)
        point(at_.offset(d, 0, rise * d / length), line_top_speed);
    // A single coin, 8 m in, at the height of the slope there.
    coins(at_.offset(8, 0, rise * 8 / length), 0, 10);
    // Measured from the lower end, whichever way the hill goes, so pillars stay under the road.
    pillars(at_.offset(0, 0, std::min(0.0f, rise)), length);
    // A hill is credited with only 70% of the speed gain of a flat road of the same length, so
    // what follows it is sized for a slower car.
    reach_ = reach(length * 0.7f, line_top_speed);
    arrive(at_.offset(length, 0, rise), length);
}

// A ramp up to a lip, a gap, and a landing that slopes back down to the road's height. The gap
// is as wide as a car a good deal slower than the line's speed still clears, and the landing
// long enough for a car at full speed, so a car holding the line lands on it with room to spare.
void Track::jump(char stunt, float rise) {
    const float angle = std::atan(rise / ramp_length);
    // The speed the car is counted on having at the lip, in m/s, with 5% held back. It is above
    // zero even after a stop, because reach() counts the 30 m of the ramp itself; the flight below
    // divides by it.
    const float launch = reach(ramp_length, line_top_speed) * 0.95f;
    // The share of the launch speed that must still clear the gap. A lower share makes a narrower
    // gap and a more forgiving jump: Classic lets a car be 30% too slow, Challenging 22%, the
    // other themes 16%.
    const float margin = theme_ == Theme::classic       ? 0.7f
                         : theme_ == Theme::challenging ? 0.78f
                                                        : 0.84f;
    // The landing starts a metre below the lip; the car's nose is 2 m ahead of its middle.
    const float gap = std::clamp(flight_distance(launch * margin, angle, 1) - 2.5f, 5.0f, 30.0f);
    // The far case: 10% above the line's top speed, falling all the way to the foot of the
    // landing. The landing reaches at least 12 m beyond that spot.
    const float longest = flight_distance(std::max(launch, ms(line_top_speed)) * 1.1f, angle, rise);
    const float landing = std::max(36.0f, longest - gap + 12);

    const std::vector<float> params = {road_thickness};
    const Frame lip = at_.offset(ramp_length, 0, rise);
    track_.child(piece(piece_name("Ramp", serial_), at_, "ramp", road_width, rise, ramp_length,
                       params, looks_.ramp));
    pillars(at_, ramp_length);
    Frame land_low = lip.offset(gap + landing, 0, -rise);
    // The landing begins 1 m below the lip and falls the rest of the way to the height of at_, so
    // the rise has to be more than 1 m for it to slope down at all.
    const float land_drop = rise - 1;
    {
        // Built from its low end like a descending hill. Only the copy is turned; land_low keeps
        // the driving direction, since it becomes at_ at the end.
        Frame turned = land_low;
        turned.yaw += 180;
        track_.child(piece(piece_name("Landing", serial_), turned, "ramp", road_width, land_drop,
                           landing, params, looks_.ramp));
    }
    pillars(lip.offset(gap, 0, -1 - land_drop), landing);

    for (float d = 0; d < ramp_length - 1; d += 10)
        point(at_.offset(d, 0, rise * d / ramp_length), line_top_speed);
    // Over the gap the line follows the flight of a car leaving the lip at the launch speed.
    const float vy = launch * std::sin(angle), vx = launch * std::cos(angle);
    // The height above the lip at `d` metres past it: the ballistic path, but never under the
    // landing's surface, which is taken as 1 m below the lip all along the gap.
    auto flight = [&](float d) {
        const float t = d / vx;
        return std::max(-1.0f - land_drop * std::max(0.0f, d - gap) / landing,
                        vy * t - g * t * t / 2);
    };
    point(lip, line_top_speed);
    for (int k = 1; k <= 3; ++k) {
        const float d = gap * float(k) / 4;
        point(lip.offset(d, 0, flight(d)), line_top_speed, false, true);
        coins_.child(
            posed("Coin" + std::to_string(++coin_count_), lip.offset(d, 0, flight(d) + 1))
                .tag("Coins")
                .component("BoxCollider", {{"size", nums(1.5, 1.5, 0.6)}, {"isTrigger", true}})
                .component("MeshRenderer", piece_looks("coin", 1, 1, 0.15f, "Coin")));
    }
    // The first landing point is marked airborne as well, so the marked stretch covers the whole
    // gap up to the landing's edge.
    for (float d = 0; d < landing - 1; d += 10)
        point(lip.offset(gap + d, 0, -1 - land_drop * d / landing), line_top_speed, false, d < 1);

    // The stunt over the gap, and the pad that holds the car down as it lands.
    const char* tag = stunt == 'j'   ? "Jump"
                      : stunt == 'f' ? "FwdFlip"
                      : stunt == 's' ? "SideFlipTrigger"
                                     : nullptr;
    if (tag)
        volumes_.child(volume(piece_name(tag, serial_), tag, lip.offset(gap / 2, 0), road_width, 8,
                              gap + 10, 2));
    volumes_.child(volume(piece_name("LandingPad", serial_), "Ground",
                          lip.offset(gap + landing / 2, 0, -1 - land_drop / 2), road_width, 5,
                          landing, 1));
    // The flag waits through any pieces in between until a jump uses it up, so a D in the recipe
    // applies to the next jump, however far on.
    if (drag_next_landing_) {
        volumes_.child(volume(piece_name("DragStrip", serial_), "DragTrigger",
                              land_low.offset(4, 0), road_width, 4, 6, 1.5f)
                           .child(ObjectBuilder("Look")
                                      .position(0, -1.45f, 0)
                                      .component("MeshRenderer", piece_looks("quad", road_width, 1,
                                                                             6, "Checker"))));
        // The strip stops a car that bounces on it: assume the next piece starts from rest.
        reach_ = 0;
        drag_next_landing_ = false;
    } else {
        // A jump neither gains nor loses speed in this reckoning; the next piece starts from the
        // launch speed.
        reach_ = launch;
    }
    arrive(land_low, ramp_length + gap + landing);
}

void Track::curve(float radius, float degrees, float bank) {
    // Positive degrees turn right, negative ones left. The angle must not be zero, since points on
    // the arc divide by `turn`.
    const float sign = degrees > 0 ? 1.0f : -1.0f;
    const float turn = std::fabs(degrees) * deg;
    // The road's roll at a share `u` of the turn, and how far that lifts its centre (it rolls
    // about its inner edge, as the mesh does).
    auto roll = [&](float u) { return bank * deg * curve_bank_share(u); };
    auto lift = [&](float u) { return road_width / 2 * std::sin(roll(u)); };
    // A tight curve gets a volume ahead of it: centred 8 m before the curve and 12 m deep, it runs
    // from 14 m to 2 m before the road starts to bend.
    if (radius < 80)
        volumes_.child(volume(piece_name("SpeedLimiter", serial_), "SharpTurnSpeedLimiter",
                              at_.offset(-8, 0), road_width, 4, 12));
    // A banked road also twists, so it is cut finer: 90 degrees make 30 segments banked and 18
    // flat.
    const int segments = bank != 0 ? std::max(16, int(std::fabs(degrees) / 3))
                                   : std::max(8, int(std::fabs(degrees) / 5));
    std::vector<float> params = {radius, degrees, float(segments)};
    if (bank != 0) params.push_back(bank);
    track_.child(piece(piece_name(bank != 0 ? "Banked" : "Curve", serial_), at_, "curve",
                       road_width, road_thickness, 1, params, looks_.road));
    // A point on the arc `rho` from the curve's centre, `a` radians round, on the road's level
    // centre line there.
    auto on_arc = [&](float rho, float a) {
        Frame f =
            at_.offset(rho * std::sin(a), sign * (radius - rho * std::cos(a)), lift(a / turn));
        f.yaw = at_.yaw + sign * a / deg;
        return f;
    };
    const float arc = radius * turn;
    const int steps = std::max(2, int(arc / 8));
    for (int k = 0; k < steps; ++k) {
        const float u = float(k) / float(steps);
        // The speed follows the roll at each point, so where the bank is still building up the
        // line is slower than where it is full.
        point(on_arc(radius, turn * u), banked_speed(radius, roll(u)));
    }
    for (float d = 10; d < arc - 4; d += 18)
        coins_.child(
            posed("Coin" + std::to_string(++coin_count_),
                  on_arc(radius, d / radius).offset(0, 0, 1))
                .tag("Coins")
                .component("BoxCollider", {{"size", nums(1.5, 1.5, 0.6)}, {"isTrigger", true}})
                .component("MeshRenderer", piece_looks("coin", 1, 1, 0.15f, "Coin")));
    // Rails in short straight pieces round both edges, each at its edge's height: the inner
    // edge stays level, the outer one rises with the bank.
    const int rail_steps = std::max(4, int(arc / 10));
    for (const float side : {-1.0f, 1.0f}) {
        // The inner side is the right one in a right turn and the left one in a left turn.
        const bool inner = sign * side > 0;
        for (int k = 0; k < rail_steps; ++k) {
            const float a0 = turn * float(k) / float(rail_steps),
                        a1 = turn * float(k + 1) / float(rail_steps);
            const float u = (a0 + a1) / 2 / turn;
            // Tilting the road shortens its half width seen from above by the cosine of the roll;
            // the rail keeps its 0.4 m beyond that edge.
            const float edge = road_width / 2 * std::cos(roll(u)) + rail_offset - road_width / 2;
            const float rho = radius - sign * side * edge;
            Frame mid = on_arc(rho, (a0 + a1) / 2);
            // The road pivots on its inner edge, so the outer edge rises by the full width times
            // the sine of the roll, twice the lift of the centre.
            mid.y = at_.y + (inner ? 0 : 2 * lift(u));
            // The straight line between the two ends of this share of the arc, plus 0.4 m so that
            // neighbouring rails overlap and leave no gap at the joints.
            const float chord = 2 * rho * std::sin((a1 - a0) / 2) + 0.4f;
            track_.child(
                posed(piece_name("Rail", serial_), mid.offset(0, 0, 0.5f))
                    .component("BoxCollider", {{"size", nums(0.8, 1, chord)}})
                    .component("MeshRenderer", piece_looks("box", 0.8f, 1, chord, looks_.rail)));
        }
    }
    for (float d = pillar_spacing / 2; d < arc; d += pillar_spacing) {
        const Frame f = on_arc(radius, d / radius);
        // Taken from the height of the curve's start, not from the lifted centre line, so the
        // pillar ends at the unbanked road.
        const float h = at_.y - road_thickness;
        props_.child(
            ObjectBuilder(piece_name("Pillar", serial_))
                .position(f.x, h / 2, f.z)
                .component("MeshRenderer", piece_looks("cylinder", 2.5f, h, 2.5f, looks_.pillar)));
    }
    // Even a banked curve lets a car out at no more than the flat curve's speed, so the jump or
    // loop after it is sized for the slower case. A car that comes in slower keeps its speed, as
    // curves add none.
    reach_ = std::min(reach_, ms(banked_speed(radius, 0)));
    Frame end = on_arc(radius, turn);
    // The road leaves a curve at the height it came in, so the next piece joins on whatever the
    // bank was.
    end.y = at_.y;
    arrive(end, arc);
}

void Track::loop(float radius) {
    // Over the top the car keeps to the road while v²/r there beats g with a margin; on the way
    // up it trades v² for 4 g r of height. The line enters at its top speed, which every car of
    // the garage can hold.
    const float entry = ms(line_top_speed);
    // The car needs v² of at least (4 + 2) g r at the bottom. An entry of 40 m/s would allow 1600
    // / 58.86 = 27.18 m, and a radius of 0 or less then picks 27 m, the widest rounded down to
    // half a metre.
    const float widest = entry * entry / ((4 + loop_margin) * g);
    if (radius <= 0) radius = std::floor(widest * 2) / 2;
    if (radius > widest || radius < 6)
        throw std::logic_error("level " + std::to_string(level_) + ": a loop of radius " +
                               std::to_string(radius) + " m wants a radius from " + "6 to " +
                               std::to_string(widest) + " m");
    // The run-up: long enough, on the boost, for a car to reach the entry speed from where it
    // comes in, and from rest at the last checkpoint.
    checkpoint_if_due();
    const float want = entry * 0.98f;
    // Distance from v² = v0² + 2 a d, for both cars. With a wanted 39.2 m/s, a car arriving at 20
    // m/s needs 258 m; one restarting from a checkpoint 60 m back needs 349 - 60 = 289 m. The
    // larger wins, and rounding up with a spare 10 m makes a straight of 300 m.
    const float need = std::max((want * want - reach_ * reach_) / (2 * pull),
                                want * want / (2 * pull) - since_checkpoint_);
    if (need > 0) straight(std::ceil(need / 10 + 1) * 10, true);

    const float shift = loop_shift;
    // About one segment for every 0.6 m of the circle, within 48 to 512.
    const int segments = std::clamp(int(2 * pieces_pi * radius / 0.6f), 48, 512);
    track_.child(piece(piece_name("Loop", serial_), at_, "loop", loop_width, road_thickness, 1,
                       {radius, shift, float(segments)}, looks_.road));
    const float round = 2 * pieces_pi * radius;
    const int steps = int(std::ceil(round / 3.5f));
    for (int k = 0; k < steps; ++k) {
        const float u = float(k) / float(steps), a = 2 * pieces_pi * u;
        // The circle stands upright on at_, and the line drifts sideways by `shift` in step with
        // the angle, so the way out passes beside the way in.
        point(at_.offset(radius * std::sin(a), shift * u, radius - radius * std::cos(a)),
              line_top_speed);
    }
    // Coins round the top, where only a car that keeps its speed takes them.
    for (const float a : {0.8f * pieces_pi, pieces_pi, 1.2f * pieces_pi}) {
        const float u = a / (2 * pieces_pi);
        // Near the top the inside of the loop is below the road, so the coin goes 1 m down instead
        // of up.
        Frame c = at_.offset(radius * std::sin(a), shift * u, radius - radius * std::cos(a) - 1);
        coins_.child(
            posed("Coin" + std::to_string(++coin_count_), c)
                .tag("Coins")
                .component("BoxCollider", {{"size", nums(1.5, 1.5, 0.6)}, {"isTrigger", true}})
                .component("MeshRenderer", piece_looks("coin", 1, 1, 0.15f, "Coin")));
    }
    // Two legs under the loop's sides, where it is highest off the ground beside the road.
    for (const float side : {-1.0f, 1.0f}) {
        const Frame f = at_.offset(0, shift / 2 + side * (loop_width / 2 + 2), 0);
        // The leg reaches from the ground at y = 0 to the height of the loop's top.
        const float h = f.y + 2 * radius;
        props_.child(
            ObjectBuilder(piece_name("LoopLeg", serial_))
                .position(f.x, h / 2, f.z)
                .component("MeshRenderer", piece_looks("cylinder", 1.2f, h, 1.2f, looks_.pillar)));
    }
    // The loop costs a tenth of the speed in the reckoning for the next piece.
    reach_ *= 0.9f;
    // The exit is level with the entry and only `shift` to the side of it, while the length
    // counted is the full way round.
    arrive(at_.offset(0, shift), round);
}

void Track::swinging_blocks(float length) {
    // Saved before straight() moves at_ to the far end; the blocks are placed from the near one.
    const Frame from = at_;
    straight(length, false);
    int k = 0;
    // On 100 m of road the blocks stand at 20, 45 and 70 m, on the left, the right and the left
    // again, each with a higher Xspeed than the one before.
    for (float d = 20; d < length - 10; d += 25, ++k) {
        const float side = (k % 2 ? 1.0f : -1.0f) * 5.8f;
        // The parent takes the road's pose, so the block's own position is in the road's axes:
        // sideways, and up by half its height to stand on the surface.
        props_.child(posed(piece_name("Swing", serial_), from.offset(d, 0))
                         .child(ObjectBuilder("Block")
                                    .position(side, 0.9f, 0)
                                    .component("Rigidbody", {{"mass", 500}, {"isKinematic", true}})
                                    .component("BoxCollider", {{"size", nums(1.4, 1.8, 1.4)}})
                                    .component("MeshRenderer",
                                               piece_looks("box", 1.4f, 1.8f, 1.4f, looks_.rail))
                                    .component("LeftRightMove",
                                               {{"delta", 1.5}, {"Xspeed", 1.6f + 0.2f * k}})));
    }
}

void Track::sliding_blocks(float length) {
    const Frame from = at_;
    straight(length, false);
    int k = 0;
    // The last block starts at least 30 m before the end; 100 m of road get two, at 10 and 40 m.
    for (float d = 10; d < length - 30; d += 30, ++k) {
        const float side = (k % 2 ? 1.0f : -1.0f) * 5.8f;
        props_.child(
            posed(piece_name("Slider", serial_), from.offset(d, side, 0.9f))
                .component("Rigidbody", {{"mass", 500}, {"isKinematic", true}})
                .component("BoxCollider", {{"size", nums(1.4, 1.8, 2.5)}})
                .component("MeshRenderer", piece_looks("box", 1.4f, 1.8f, 2.5f, looks_.accent))
                .component("LinearMovemnt", {{"movementDirections", 4},
                                             {"movementSpeed", 5 + k % 3},
                                             {"distanceToTravel", 18}}));
    }
    // Blades turning high over the road: something to duck under.
    props_.child(posed(piece_name("BladePost", serial_), from.offset(length / 2, -rail_offset, 3))
                     .component("MeshRenderer", piece_looks("cylinder", 0.5f, 6, 0.5f, "Metal")));
    // The blade sits at the top of the 6 m post. Neither has a collider.
    props_.child(posed(piece_name("Blade", serial_), from.offset(length / 2, -rail_offset, 6))
                     .component("MeshRenderer", piece_looks("box", 22, 0.3f, 0.8f, looks_.accent))
                     .component("AutoRotate", {{"RotationSpeed", nums(0, 60, 0)}}));
}

// Reads the recipe from left to right, one letter and its numbers at a time. Pieces are laid as
// they are read, so a bad recipe throws with the earlier ones already in the track. Only spaces
// may part the pieces; other white space between them counts as an unknown piece.
void Track::lay(const std::string& recipe) {
    size_t i = 0;
    // Reads a number at `i` and moves `i` past it. strtof takes signs and fractions, so "-90" and
    // "12.5" both work.
    auto number = [&]() {
        char* end = nullptr;
        const float v = std::strtof(recipe.c_str() + i, &end);
        if (end == recipe.c_str() + i)
            throw std::logic_error("level " + std::to_string(level_) +
                                   ": a number is missing at '" + recipe.substr(i) + "'");
        i = size_t(end - recipe.c_str());
        return v;
    };
    while (i < recipe.size()) {
        const char c = recipe[i++];
        switch (c) {
        case ' ':
            break;
        case 'S':
            straight(number());
            break;
        case 'B':
            straight(number(), true);
            break;
        case 'O':
            swinging_blocks(number());
            break;
        case 'X':
            sliding_blocks(number());
            break;
        case 'D':
            drag_next_landing_ = true;
            break;
        case 'H': {
            const float length = number();
            if (i >= recipe.size() || recipe[i++] != '/')
                throw std::logic_error("a hill is H<length>/<rise>");
            // The length is read into its own variable first, because the order in which a call's
            // arguments are evaluated is not fixed and both would move `i`.
            hill(length, number());
            break;
        }
        case 'R':
        case 'C': {
            const float radius = number();
            if (i >= recipe.size() || recipe[i++] != '/')
                throw std::logic_error(std::string("a curve is ") + c + "<radius>/<degrees>");
            const float degrees = number();
            float bank = 0;
            if (c == 'C') {
                // Tighter curves bank more: radius 100 gives 15 degrees, radius 40 is held at 28
                // and radius 200 at 8. A third number, as in "C100/90/12", replaces this and is
                // used as given. R curves stay flat.
                bank = std::clamp(1500 / radius, 8.0f, 28.0f);
                if (i < recipe.size() && recipe[i] == '/') {
                    ++i;
                    bank = number();
                }
            }
            curve(radius, degrees, bank);
            break;
        }
        case 'L': {
            const bool sized =
                i < recipe.size() && std::isdigit(static_cast<unsigned char>(recipe[i]));
            // A bare L passes 0, which makes loop() take the widest radius the entry speed allows.
            // A radius must begin with a digit to be seen as one.
            loop(sized ? number() : 0);
            break;
        }
        case 'J': {
            const char stunt = recipe[i++];
            const bool steeper =
                i < recipe.size() && std::isdigit(static_cast<unsigned char>(recipe[i]));
            // "Jf6" is a jump with the FwdFlip volume and a rise of 6 m; without a number the rise
            // is 4 m.
            jump(stunt, steeper ? number() : 4);
            break;
        }
        case '@': {
            // The name runs to the next space or the end of the recipe, so its letters are not
            // taken for pieces.
            const size_t end = recipe.find(' ', i);
            mark(recipe.substr(i, end == std::string::npos ? std::string::npos : end - i));
            i = end == std::string::npos ? recipe.size() : end;
            break;
        }
        default:
            throw std::logic_error("level " + std::to_string(level_) + ": unknown piece '" +
                                   std::string(1, c) + "'");
        }
    }
}

// Call it once, after the last lay(): it moves the track's objects into the result and leaves the
// Track without them.
LevelLayout Track::finish(bool finish_line) {
    LevelLayout out;
    // The finish straight: "End" sets off the applause and the fireworks, the finish line
    // completes the level, and a wall stops the car after it.
    const float length = 130;
    // Laid whether one is due or not, so a car that fails on the last straight restarts on it.
    checkpoint(at_.offset(6, 0));
    const Frame from = at_;
    track_.child(piece("FinishStraight", from, "road", road_width, road_thickness, length, {},
                       looks_.road, true));
    rails(from, length);
    pillars(from, length);
    for (float d = 0; d <= length - 10; d += 10)
        point(from.offset(d, 0), d < 80 ? line_top_speed : 30);
    coins(from.offset(14, 0), 21, 7);
    volumes_.child(volume("End", "End", from.offset(40, 0), road_width, 6, 4));
    // Without a finish line only the trigger is left out; the gate is still drawn.
    if (finish_line)
        volumes_.child(volume("Finish", "LevelComplete", from.offset(75, 0), road_width, 6, 3));
    track_.child(
        posed("FinishGate", from.offset(75, 0))
            .child(ObjectBuilder("PostLeft")
                       .position(-rail_offset - 0.2f, 3, 0)
                       .component("MeshRenderer", piece_looks("box", 0.8f, 6, 0.8f, "Metal")))
            .child(ObjectBuilder("PostRight")
                       .position(rail_offset + 0.2f, 3, 0)
                       .component("MeshRenderer", piece_looks("box", 0.8f, 6, 0.8f, "Metal")))
            .child(ObjectBuilder("Banner")
                       .position(0, 6.3f, 0)
                       .component("MeshRenderer", piece_looks("box", 2 * rail_offset + 1.2f, 1.4f,
                                                              0.4f, "Finish"))));
    track_.child(posed("EndWall", from.offset(length - 1, 0, 1.5f))
                     .component("BoxCollider", {{"size", nums(road_width, 3, 1)}})
                     .component("MeshRenderer", piece_looks("box", road_width, 3, 1, looks_.rail)));
    arrive(from.offset(length, 0), length);

    // Fireworks round the finish line, lit one after another when the car enters "End".
    ObjectBuilder fireworks("FireWorks");
    for (int k = 0; k < 4; ++k) {
        const Frame f =
            from.offset(70 + 6 * float(k % 2), (k < 2 ? -1.0f : 1.0f) * (rail_offset + 3), 1);
        fireworks.child(ObjectBuilder("FireWork" + std::to_string(k))
                            .inactive()
                            .position(f.x, f.y, f.z)
                            .component("ParticleSystem", {{"emissionRate", 60},
                                                          {"startLifetime", 1.4},
                                                          {"startSpeed", 14},
                                                          {"direction", nums(0, 1, 0)},
                                                          {"spread", 25},
                                                          {"gravity", 6},
                                                          {"startSize", 0.5},
                                                          {"endSize", 0.1},
                                                          {"startColor", {1, 0.85, 0.3, 1}},
                                                          {"endColor", {1, 0.2, 0.6, 0}},
                                                          {"additive", true},
                                                          {"maxParticles", 200}}));
    }
    // The path must match the name of the object built above and the level's place in the scene.
    out.manager_fields["endFireWorksParent"] = ref(level_path(level_) / "FireWorks");

    // The speeds: brake in time for every slower point ahead.
    for (size_t i = points_.size() - 1; i-- > 0;) {
        const Frame& a = points_[i];
        const Frame& b = points_[i + 1];
        const float d = std::hypot(b.x - a.x, b.y - a.y, b.z - a.z);
        const float v = ms(speeds_[i + 1]);
        speeds_[i] = std::min(speeds_[i], kmh(std::sqrt(v * v + 2 * braking * d)));
    }

    // One fall volume under the whole track, its top 10 m below the lowest road.
    float x0 = 1e9f, x1 = -1e9f, z0 = 1e9f, z1 = -1e9f, y0 = 1e9f;
    Json points = Json::array();
    for (const Frame& p : points_) {
        x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
        z0 = std::min(z0, p.z), z1 = std::max(z1, p.z);
        y0 = std::min(y0, p.y);
        points.push_back(nums(p.x, p.y, p.z));
    }
    const float margin = 120;
    volumes_.child(ObjectBuilder("Fall")
                       .tag("LevelFailed")
                       .position((x0 + x1) / 2, y0 - 14, (z0 + z1) / 2)
                       .component("BoxCollider",
                                  {{"size", nums(x1 - x0 + 2 * margin, 8, z1 - z0 + 2 * margin)},
                                   {"isTrigger", true}}));

    const Frame spawn = points_.front().offset(30, 0, 0.6f);
    out.spawn = {spawn.x, spawn.y, spawn.z, spawn.yaw};
    // The first point is the frame the track started from. The camera stands 12 m behind it, 10 m
    // to the left and 7 m up; turned 24 degrees to the right, it looks across the road's centre
    // about 10 m past the start.
    const Frame cam = points_.front().offset(-12, -10, 7);
    out.start_camera = {cam.x, cam.y, cam.z, cam.yaw + 24};
    out.start_camera_pitch = 16;

    out.objects.push_back(std::move(track_));
    out.objects.push_back(std::move(volumes_));
    out.objects.push_back(std::move(coins_));
    out.objects.push_back(std::move(props_));
    out.objects.push_back(std::move(fireworks));
    for (ObjectBuilder& o : extra_)
        out.objects.push_back(std::move(o));
    // The four arrays are read by the same index. The points are in the level object's space, like
    // the pieces they were recorded from.
    out.objects.push_back(ObjectBuilder("Line").component("CentreLine", {{"points", points},
                                                                         {"speeds", list(speeds_)},
                                                                         {"boost", boost_},
                                                                         {"airborne", airborne_}}));
    return out;
}

} // namespace sky::content::levels
