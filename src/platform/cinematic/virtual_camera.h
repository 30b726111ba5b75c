#pragma once
// Virtual cameras: camera placements that take over the main camera. Of the live virtual cameras
// (enabled, on active objects) the one with the highest priority drives it, the latest enabled
// winning a tie; when none is live, the follow camera drives it.
//
// The hand-over is in two places. A CameraBrain on the main camera object moves that object to
// the winning shot after the frame's updates and sets the field of view of the camera there
// (any component on it with a number field "fieldOfView"), restoring it when no virtual camera is
// live any more. Whatever else moves the main camera (the follow camera) asks
// cinematic::live_shot() first and leaves the camera alone while one is live.

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/core/math.h"

#include <optional>

namespace sky {

template <typename T> class TypeBuilder;

class VirtualCamera;

/// Where a virtual camera puts the main camera.
struct CameraShot {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60; ///< vertical, degrees
    const VirtualCamera* camera = nullptr;
};

/// How a follow offset turns with the followed object.
enum class FollowSpace {
    world, ///< the offset is in world axes
    yaw,   ///< turned by the target's heading only, so flips and rolls do not spin the camera
    full,  ///< turned by the target's whole rotation
};

class VirtualCamera : public Component {
    SKY_COMPONENT(VirtualCamera)
public:
    int priority = 10;
    Ref<Transform> follow;       ///< empty: the camera stays where its object is
    Ref<Transform> lookAt;       ///< empty: it keeps its object's rotation
    float fieldOfView = 60;      ///< the lens, vertical degrees
    Vec3 followOffset{0, 3, -8}; ///< from the followed object to the camera
    FollowSpace followSpace = FollowSpace::yaw;
    Vec3 lookAtOffset{0, 0, 0}; ///< added to the looked-at object's position, world axes

    /// Where this camera puts the main camera now (from its targets, or its own object).
    CameraShot shot() const;
    /// It drives the main camera now.
    bool is_live() const { return live() == this; }

    /// The live virtual camera with the highest priority, or nullptr.
    static VirtualCamera* live();

    void on_enable() override;
    void on_disable() override;
    /// Moves its own object to its shot, so the object shows where the camera is.
    void late_update() override;

    static void declare(TypeBuilder<VirtualCamera>& t);

private:
    uint64_t enabled_order_ = 0;
};

/// Put on the main camera object: moves it to the live virtual camera's shot.
class CameraBrain : public Component {
    SKY_COMPONENT(CameraBrain)
public:
    // Read-only state, for the driver and tests.
    bool live = false;          ///< a virtual camera drives the main camera
    Ref<GameObject> liveCamera; ///< its object
    float fieldOfView = 60;     ///< the field of view it set

    void late_update() override;
    void on_disable() override;

    static void declare(TypeBuilder<CameraBrain>& t);

private:
    void set_lens(float fov);
    std::optional<float> own_fov_; // the camera's field of view before a virtual camera took it
};

namespace cinematic {
/// The shot of the live virtual camera, or nullopt when the follow camera has the main camera.
std::optional<CameraShot> live_shot();
} // namespace cinematic

} // namespace sky
