#include "platform/physics/ray_prune.h"

#include <BulletCollision/CollisionShapes/btBoxShape.h>
#include <algorithm>
#include <cmath>

namespace sky::physics_detail {

btScalar box_ray_slack(const btVector3& half_extents, btScalar ray_length) {
    const btScalar longest = std::max({half_extents.x(), half_extents.y(), half_extents.z()});
    return btScalar(0.25) + 2 * ray_length + btScalar(0.05) * longest;
}

bool ray_surely_misses_box(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                           const btVector3& to, btScalar ray_length, btScalar fraction) {
    const btVector3 half = box.getHalfExtentsWithMargin();
    const btScalar slack = box_ray_slack(half, ray_length);
    // The ray in the box's own axes, against the box grown by the slack on every side: a ray
    // that misses the grown box stays farther than the slack from the box itself.
    const btVector3 a = pose.invXform(from);
    const btVector3 d = pose.invXform(to) - a;
    btScalar lo = 0, hi = fraction;
    for (int i = 0; i < 3; ++i) {
        const btScalar e = half[i] + slack;
        if (d[i] == 0) {
            if (std::abs(a[i]) > e) return true;
            continue;
        }
        btScalar t0 = (-e - a[i]) / d[i];
        btScalar t1 = (e - a[i]) / d[i];
        if (t0 > t1) std::swap(t0, t1);
        lo = std::max(lo, t0);
        hi = std::min(hi, t1);
    }
    // Written so that anything not a number keeps the box for Bullet's own test.
    return lo > hi;
}

} // namespace sky::physics_detail
