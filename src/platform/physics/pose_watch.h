#pragma once
// Tells whether an object or one of its parents moved since the last look, by comparing their own
// positions, rotations and scales: no matrices, so a physics step can ask it of every collider.

#include "platform/core/game_object.h"

#include <vector>

namespace sky {

class PoseWatch {
public:
    /// True the first time and whenever the chain moved (or changed) since the last call.
    bool moved(const GameObject& obj) {
        bool changed = false;
        size_t i = 0;
        for (const GameObject* o = &obj; o; o = o->parent(), ++i) {
            const Transform& t = o->transform();
            const Level now{&t, t.local_position, t.local_scale, t.local_rotation};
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
    void forget() { chain_.clear(); }

private:
    struct Level {
        const Transform* t; // compared, never followed: the transform may be gone
        Vec3 position, scale;
        Quat rotation;
        bool operator==(const Level& o) const {
            return t == o.t && position == o.position && scale == o.scale && rotation == o.rotation;
        }
    };
    std::vector<Level> chain_;
};

} // namespace sky
