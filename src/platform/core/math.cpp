/*
 * Converts between quaternions, Euler degrees and directions, and moves scalars, vectors, angles
 * and rotations by bounded steps or fractions. The functions keep no state. Angles go in and come
 * out in degrees, and radians appear only inside, next to the GLM calls.
 */
#include "platform/core/math.h"

#include <algorithm>
#include <cmath>

namespace sky::math {

Quat euler(const Vec3& d) {
    const Vec3 r = glm::radians(d);
    const Quat qx = glm::angleAxis(r.x, right);
    const Quat qy = glm::angleAxis(r.y, up);
    const Quat qz = glm::angleAxis(r.z, forward);
    return qy * qx * qz; // Z applied first, Y last
}

static float wrap360(float a) {
    a = std::fmod(a, 360.0f);
    if (a < 0) a += 360.0f;
    // A tiny negative input such as -1e-9 rounds to exactly 360 after the addition, so it is
    // folded to 0.
    if (a >= 360.0f) a -= 360.0f;
    return a;
}

Vec3 to_euler(const Quat& qin) {
    const Quat q = glm::normalize(qin);
    const glm::mat3 m = glm::mat3_cast(q);
    // For R = Ry * Rx * Rz: m[2][1] (column 2, row 1) = -sin(x).
    const float sx = std::clamp(-m[2][1], -1.0f, 1.0f);
    float x = std::asin(sx);
    float y, z;
    if (std::abs(sx) < 0.99999f) {
        y = std::atan2(m[2][0], m[2][2]);
        z = std::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put everything in y.
        y = std::atan2(-m[0][2], m[0][0]);
        // Y and Z turn about the same axis here, so only their combination can be recovered.
        z = 0;
    }
    return {wrap360(glm::degrees(x)), wrap360(glm::degrees(y)), wrap360(glm::degrees(z))};
}

Quat angle_axis(float degrees, const Vec3& axis) {
    const float len = glm::length(axis);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    return glm::angleAxis(glm::radians(degrees), axis / len);
}

Quat look_rotation(const Vec3& fwd, const Vec3& upv) {
    const float len = glm::length(fwd);
    if (len < 1e-12f) return Quat(1, 0, 0, 0);
    const Vec3 f = fwd / len;
    Vec3 r = glm::cross(upv, f);
    if (glm::length(r) < 1e-6f) {
        // forward parallel to up: pick any right axis
        r = glm::cross(std::abs(f.y) < 0.9f ? up : right, f);
    }
    r = glm::normalize(r);
    const Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: where right, up, forward go
    return glm::normalize(glm::quat_cast(m));
}

float move_towards(float current, float target, float max_delta) {
    if (std::abs(target - current) <= max_delta) return target;
    return current + (target > current ? max_delta : -max_delta);
}

Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta) {
    const Vec3 d = target - current;
    const float dist = glm::length(d);
    if (dist <= max_delta || dist == 0.0f) return target;
    return current + d / dist * max_delta;
}

float angle(const Quat& a, const Quat& b) {
    // q and -q are the same rotation, hence the abs; the cap at 1 keeps rounding from making acos
    // return NaN.
    const float d = std::min(std::abs(glm::dot(glm::normalize(a), glm::normalize(b))), 1.0f);
    return glm::degrees(2.0f * std::acos(d));
}

Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees) {
    const float a = angle(from, to);
    if (a <= max_degrees || a == 0.0f) return to;
    // For rotations 90 degrees apart and a limit of 30, t is 1/3.
    return glm::slerp(from, to, std::min(1.0f, max_degrees / a));
}

float delta_angle(float from, float to) {
    // From 350 to 10, fmod gives -340 and the result is 20; from 180 to 0 it gives -180, which
    // becomes 180.
    float d = std::fmod(to - from, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d <= -180.0f) d += 360.0f;
    return d;
}

float clamp01(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}

float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

float lerp_angle(float a, float b, float t) {
    // The result is not wrapped: halfway from 350 to 10 is 360.
    return a + delta_angle(a, b) * clamp01(t);
}

float inverse_lerp(float a, float b, float v) {
    return a == b ? 0.0f : clamp01((v - a) / (b - a));
}

} // namespace sky::math
