#pragma once
// Tells whether an object or one of its parents moved since the last look, by comparing their own
// positions, rotations and scales: no matrices, so a physics step can ask it of every collider.

#include "platform/core/game_object.h"

#include <array>
#include <cstdint>
#include <vector>

namespace sky {

/// One round of looks by many watches in a row while no transform changes (the static colliders
/// of a physics step). The colliders of a level share their parents (the level, its groups): a
/// parent that one watch found unchanged since the round before is unchanged for every watch that
/// also looked in the round before, since their copies of it were taken at the same time and are
/// equal, so it is compared once a round rather than once for each collider below it.
class PoseRound {
public:
    /// Starts the next round; what the last one found is forgotten.
    void next() {
        ++round_;
        same_.fill(nullptr);
        at_ = 0;
    }
    uint64_t round() const { return round_; }
    bool unchanged(const Transform* t) const {
        for (const Transform* s : same_)
            if (s == t) return true;
        return false;
    }
    void note_unchanged(const Transform* t) {
        same_[at_] = t;
        at_ = (at_ + 1) % same_.size();
    }

private:
    uint64_t round_ = 0;
    std::array<const Transform*, 8> same_{};
    size_t at_ = 0;
};

class PoseWatch {
public:
    /// True the first time and whenever the chain moved (or changed) since the last call.
    bool moved(const GameObject& obj) {
        round_ = 0;
        return look(obj, nullptr);
    }
    /// The same, as one look of `round`.
    bool moved(const GameObject& obj, PoseRound& round) {
        const bool fresh = round_ != 0 && round_ + 1 == round.round();
        round_ = round.round();
        return look(obj, fresh ? &round : nullptr);
    }
    void forget() {
        chain_.clear();
        round_ = 0;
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

    // `shared` is the round this watch also looked in the round before of, or nullptr.
    bool look(const GameObject& obj, PoseRound* shared) {
        bool changed = false;
        size_t i = 0;
        for (const GameObject* o = &obj; o; o = o->parent(), ++i) {
            const Transform& t = o->transform();
            if (shared && i < chain_.size() && chain_[i].t == &t && shared->unchanged(&t)) continue;
            const Level now{&t, t.local_position, t.local_scale, t.local_rotation};
            if (i < chain_.size()) {
                if (chain_[i] == now) {
                    if (shared && i > 0) shared->note_unchanged(&t);
                    continue;
                }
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

    std::vector<Level> chain_;
    uint64_t round_ = 0; ///< the round of the last look, 0 for a look outside rounds
};

} // namespace sky
