#pragma once
// Tells whether an object or one of its parents moved since the last look. The transforms' pose
// stamps say at once that nothing changed; when one did, their own positions, rotations and
// scales are compared with the copies of the last look (no matrices), so that a write of the same
// value is no move.

#include "platform/core/game_object.h"

#include <cassert>
#include <cstdint>
#include <vector>

namespace sky {

/// One round of looks by many watches in a row while no transform changes (the static colliders
/// of a physics step). The colliders of a level share their parents (the level, its groups): a
/// transform looked at once in the round is not compared again in it.
class PoseRound {
public:
    /// Starts the next round; what the last one found is forgotten.
    void next() { round_ = Transform::next_pose_round(); }
    uint64_t round() const { return round_; }

private:
    uint64_t round_ = Transform::next_pose_round();
};

class PoseWatch {
public:
    /// True the first time and whenever the chain moved (or changed) since the last call. A watch
    /// watches one object.
    bool moved(const GameObject& obj) { return moved(obj, watched(obj).pose_stamp()); }
    /// The same, as one look of `round`.
    bool moved(const GameObject& obj, PoseRound& round) {
        return moved(obj, watched(obj).pose_stamp(round.round()));
    }
    void forget() {
        chain_.clear();
        stamp_ = 0;
        unsteady_ = false;
        transform_ = nullptr;
    }

private:
    struct Level {
        const Transform* t; // compared, never followed: the transform may be gone
        Vec3 position, scale;
        Quat rotation;
        bool operator==(const Level& o) const {
            return t == o.t && position == o.position && scale == o.scale && rotation == o.rotation;
        }
    };

    // The object's transform, kept: a look that finds no change then reads nothing of the object.
    const Transform& watched(const GameObject& obj) {
        if (!transform_) transform_ = &obj.transform();
        assert(transform_ == &obj.transform() && "a pose watch watches one object");
        return *transform_;
    }

    bool moved(const GameObject& obj, uint64_t stamp) {
        // The same stamp is the same bits; a NaN, unequal to itself, moves at every look.
        if (stamp == stamp_ && !chain_.empty() && !unsteady_) return false;
        stamp_ = stamp;
        return look(obj);
    }

    bool look(const GameObject& obj) {
        bool changed = false;
        unsteady_ = false;
        size_t i = 0;
        for (const GameObject* o = &obj; o; o = o->parent(), ++i) {
            const Transform& t = o->transform();
            const Level now{&t, t.local_position, t.local_scale, t.local_rotation};
            if (!(now == now)) unsteady_ = true;
            if (i < chain_.size()) {
                if (chain_[i] == now) continue;
                chain_[i] = now;
            } else {
                chain_.push_back(now);
            }
            changed = true;
        }
        if (i != chain_.size()) {
            chain_.resize(i);
            changed = true;
        }
        return changed;
    }

    const Transform* transform_ = nullptr;
    uint64_t stamp_ = 0;    ///< the transform's stamp at the last look
    bool unsteady_ = false; ///< the last look met a NaN
    std::vector<Level> chain_;
};

} // namespace sky
