#pragma once
// The game's math conventions on top of GLM.
//
// Axes: +X right, +Y up, +Z forward. Angles the game writes are degrees; Euler angles apply Z
// first, then X, then Y (roll, pitch, yaw), so a positive Y angle turns forward towards right and a
// positive X angle pitches forward downwards.

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace sky {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

/// Colour with alpha, each 0..1.
struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    bool operator==(const Color&) const = default;
};

namespace math {

inline constexpr Vec3 right{1, 0, 0};
inline constexpr Vec3 up{0, 1, 0};
inline constexpr Vec3 forward{0, 0, 1};

/// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat euler(const Vec3& degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3{x, y, z});
}
/// Euler angles in degrees of a rotation, each in [0, 360).
Vec3 to_euler(const Quat& q);
/// Rotation of `degrees` about `axis` (need not be normalised; a zero axis gives identity).
Quat angle_axis(float degrees, const Vec3& axis);
/// Rotation whose forward is `forward` and whose up is as close to `up` as possible.
Quat look_rotation(const Vec3& forward, const Vec3& up = math::up);

/// Moves `current` towards `target` by at most `max_delta`, never past it.
float move_towards(float current, float target, float max_delta);
Vec3 move_towards(const Vec3& current, const Vec3& target, float max_delta);
/// Rotates `from` towards `to` by at most `max_degrees`.
Quat rotate_towards(const Quat& from, const Quat& to, float max_degrees);
/// Shortest signed difference between two angles in degrees, in (-180, 180].
float delta_angle(float from, float to);
/// Interpolates angles by the short way; t is clamped to 0..1.
float lerp_angle(float a, float b, float t);
/// Angle in degrees between two rotations.
float angle(const Quat& a, const Quat& b);
float clamp01(float v);
float lerp(float a, float b, float t); ///< t clamped to 0..1
float inverse_lerp(float a, float b, float v);

} // namespace math
} // namespace sky
