#pragma once
// The track pieces the levels are made of. A `Track` lays pieces one after another from a start
// pose, like a toy track: each piece starts where the last one ended, heading the same way. It
// writes the pieces' objects (road, colliders that are the drawn triangles, rails, pillars),
// their tagged volumes and coins, and at the same time the level's `CentreLine`, so the line
// always runs down the middle of the road that was built, with the speed a car should hold
// there, where boosting is safe and where the car is meant to be in the air.
//
// A level is written as a recipe, a line of tokens, each one piece:
//   S<len>          straight road
//   B<len>          long straight that is safe to boost on (its first part)
//   H<len>/<rise>   a hill: road that climbs (or, with a negative rise, drops) over len
//   J<s>[<rise>]    a ramp, a gap and a landing; s is the stunt over the gap: j "Jump",
//                   f "FwdFlip", s "SideFlipTrigger", n none. The gap is sized for the speed
//                   the line holds on the ramp. An optional rise makes the ramp steeper (4 m).
//   D               the next jump's landing ends on a "DragTrigger" strip (else "Ground"); the
//                   strip stops a bouncing car, so a long straight should follow
//   R<radius>/<deg> a flat curve; positive degrees turn right, negative left. Before a sharp
//                   one a "SharpTurnSpeedLimiter" volume warns the car
//   C<radius>/<deg>[/<bank>]  a banked curve: the road rolls into the turn about its inner
//                   edge, by `bank` degrees (8 to 28, more the tighter it is, unless given),
//                   eased in and out over the ends; the line rises with the road's centre and
//                   holds the speed the bank allows
//   L[<radius>]     a vertical loop that comes down loop_shift to the right of where it went
//                   up, so the road clears itself; its radius (unless given) is the widest a car
//                   entering at the line's top speed goes over the top of with margin. A boost
//                   straight before it is laid when needed, long enough for a car to reach that
//                   speed from rest at the last checkpoint. No level lays one yet: the loop is a
//                   circle, and a circle that a car clears at the top presses it into the road
//                   at the bottom with 6 g or more, past what its springs carry, so the car's
//                   body strikes the road where the loop begins
//   O<len>          straight with blocks swinging in and out at both edges of the road
//   X<len>          straight with blocks sliding along its edges
//   @<name>         marks the pose here as <name> (for a level's own volumes and set pieces)
// A start straight with the first checkpoint comes first, and the finish straight ("End",
// "LevelComplete", a wall) last, without being written. Checkpoints fall on straights, one
// every stretch; one "LevelFailed" volume lies under the whole track.

#include "gen/levels/levels.h"

#include <map>
#include <string>
#include <vector>

namespace sky::content::levels {

/// The slowest car's top speed less a margin, km/h: no line asks for more.
inline constexpr float line_top_speed = 88;
inline constexpr float road_width = 16;
inline constexpr float road_thickness = 1;
/// A loop's road is narrower than the rest, and comes down this far to the right.
inline constexpr float loop_width = 10;
inline constexpr float loop_shift = 16;

/// What a theme's track is drawn with (material names, or a material and what it changes).
struct Looks {
    std::string road, road_arrows, ramp;
    Json rail, pillar, gate, accent;
};
const Looks& looks_of(Theme theme);
/// The theme's looks with level `level`'s own paint on the rails and the moving blocks.
Looks looks_of(Theme theme, int level);

/// A point and heading on the road's centre, on its surface.
struct Frame {
    float x = 0, y = 0, z = 0;
    float yaw = 0; ///< degrees about +Y; 0 heads along +Z
    /// The point `along` metres ahead, `side` metres to the right (+x of the piece), `up` above.
    Frame offset(float along, float side, float up = 0) const;
};

class Track {
public:
    Track(int level, Theme theme, Frame start);

    // ---- pieces (see the recipe tokens above) ----
    void straight(float length, bool boost = false);
    void hill(float length, float rise);
    void jump(char stunt, float rise = 4);
    void curve(float radius, float degrees, float bank = 0);
    void loop(float radius = 0);
    void swinging_blocks(float length);
    void sliding_blocks(float length);
    void mark(const std::string& name);
    /// Lays every token of `recipe` (see above); a token it cannot read is a programming error.
    void lay(const std::string& recipe);

    /// A tagged trigger volume `size` big, centred `up` above `at`'s road, turned with it.
    ObjectBuilder volume(const std::string& name, const std::string& tag, const Frame& at, float sx,
                         float sy, float sz, float up = 2) const;
    /// Adds `o` to the level object's children.
    void add(ObjectBuilder o) { extra_.push_back(std::move(o)); }
    const Frame& marked(const std::string& name) const;
    const Frame& cursor() const { return at_; }
    /// Metres of line laid so far.
    float length() const { return length_; }
    /// The line's points in driving order (for the rival car's path).
    const std::vector<Frame>& line() const { return points_; }

    /// Ends the track with the finish straight and returns the level's objects, its spawn pose
    /// and its `LevelManager` fields for the finish fireworks. Without `finish_line` the straight
    /// has no "LevelComplete" volume: something else ends the level there.
    LevelLayout finish(bool finish_line = true);

private:
    void point(const Frame& f, float kmh, bool boost = false, bool airborne = false);
    void checkpoint_if_due();
    void checkpoint(const Frame& at);
    void coins(const Frame& from, float length, float spacing);
    void rails(const Frame& from, float length);
    void pillars(const Frame& from, float length);
    void scifi_props(const Frame& at);
    void arrive(const Frame& end, float length);
    ObjectBuilder piece(const std::string& name, const Frame& at, const std::string& kind, float sx,
                        float sy, float sz, const std::vector<float>& params,
                        const std::string& material, bool solid_box = false) const;
    /// The fastest speed (m/s) a car can have reached `distance` metres on from the last
    /// piece's reachable speed, and from rest at the last checkpoint; kept as pieces are laid.
    float reach(float distance, float limit_kmh) const;

    int level_;
    Theme theme_;
    Looks looks_;
    Frame at_;
    float length_ = 0, since_checkpoint_ = 0;
    float reach_ = 0; ///< m/s a car can have reached at the cursor
    int serial_ = 0, checkpoints_ = 0, coin_count_ = 0;
    bool drag_next_landing_ = false;
    ObjectBuilder track_{"Track"}, volumes_{"Volumes"}, coins_{"Coins"}, props_{"Props"};
    std::vector<ObjectBuilder> extra_;
    std::vector<Frame> points_;
    std::vector<float> speeds_;
    std::vector<int> boost_, airborne_;
    std::map<std::string, Frame> marks_;
};

/// A number for scene data: the shortest decimal that reads back as the same float.
double num(float v);
/// Three numbers, and a list of them, for scene data.
Json nums(float a, float b, float c);
Json list(const std::vector<float>& values);

/// The triangles of a generated mesh shape, as a MeshCollider's "mesh" field: the collider of a
/// piece is exactly what the renderer draws for the same shape.
Json collider_mesh(const std::string& kind, float sx, float sy, float sz,
                   const std::vector<float>& params);

} // namespace sky::content::levels
