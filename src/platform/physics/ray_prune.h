#pragma once
// Which boxes a ray surely passes. The broadphase hands a ray every collider whose bounding box
// it crosses; a long box turned about its height (a wall along a bend of the road) has a bounding
// box far wider than itself, and Bullet's ray test against a box (a convex cast) is the dearest
// part of a wheel's ray. A box that the ray passes by more than Bullet's own slack is left out
// before that test; every other one goes to it, so hits, fractions and normals stay Bullet's.

#include <LinearMath/btTransform.h>

class btBoxShape;

namespace sky::physics_detail {

/// How far from a box a ray of `ray_length` may pass and still be reported as hitting it by
/// Bullet's convex cast. That cast can stop short of convergence (out of iterations, or on a
/// simplex too flat to go on) and then reports a point on one of the box's face planes, off the
/// face: on random boxes and rays such spurious hits lie up to about a sixth of this away.
btScalar box_ray_slack(const btVector3& half_extents, btScalar ray_length);

/// True when the ray from `from` to `to` (of length `ray_length`), over the first `fraction` of
/// it, passes the box at `pose` by more than `box_ray_slack`: Bullet's test could not report it.
bool ray_surely_misses_box(const btBoxShape& box, const btTransform& pose, const btVector3& from,
                           const btVector3& to, btScalar ray_length, btScalar fraction);

} // namespace sky::physics_detail
