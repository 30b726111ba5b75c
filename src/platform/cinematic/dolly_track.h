#pragma once
// A dolly track: a path through points (given in the track object's own space, so moving the
// track moves the path). With `smooth` the path is a curve through every point, else straight
// lines; a looped path runs from the last point back to the first.
//
// A place on the path is a path position in one of three units: "path" (point index: 1.5 is
// halfway from point 1 to point 2), "distance" (world units along the path from point 0), or
// "normalized" (the fraction of that distance: 0 at the start, 1 at the end).

#include "platform/core/component.h"
#include "platform/core/math.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

enum class PathUnits { path, distance, normalized };

class DollyTrack : public Component {
    SKY_COMPONENT(DollyTrack)
public:
    std::vector<Vec3> points; ///< in the track object's space
    bool looped = false;
    bool smooth = true;

    /// Straight or curved pieces between points: points - 1, or points when looped.
    int segment_count() const;
    /// The end of the path in `units` (the start is 0).
    float max_position(PathUnits units) const;
    /// `pos` within the path: wrapped round a looped path, clamped to the ends of an open one.
    float standardize(float pos, PathUnits units) const;
    /// Length in world units.
    float length() const;
    /// Converts a position between units.
    float convert(float pos, PathUnits from, PathUnits to) const;

    /// World position at a path position.
    Vec3 position_at(float pos, PathUnits units = PathUnits::path) const;
    /// World rotation facing along the path there (up: the track object's up).
    Quat rotation_at(float pos, PathUnits units = PathUnits::path) const;

    static void declare(TypeBuilder<DollyTrack>& t);

private:
    Vec3 local_at(float u) const; // u in path units, standardized
    Vec3 local_tangent(float u) const;
    /// Cumulative world length at each table sample. Kept between calls: a cart asks for it
    /// several times a frame, and it is made again only when the points, their kind or the
    /// track's place in the world changed.
    const std::vector<float>& distances() const;

    struct Table {
        std::vector<float> d;
        std::vector<Vec3> points;
        bool looped = false, smooth = true;
        Mat4 world{0.0f};
        bool made = false;
    };
    mutable Table table_;
};

} // namespace sky
