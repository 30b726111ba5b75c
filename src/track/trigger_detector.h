#pragma once
// The track trigger dispatcher on the player vehicle. Every tagged volume the car drives into or
// out of comes through here: coins, the finish, stunts with slow motion, checkpoints, falls that
// respawn the car, short motion-control stretches and the set pieces of the levels. The level
// controller reads and writes its run state (coins, lives, the checkpoint, the intro's motion
// flags), and the follow camera reacts to its flags.
//
//   trigger_detector.cpp              fields and operations as scenes and the driver see them,
//                                     start-up, and the helpers the other files share
//   trigger_detector_dispatch.cpp     the entry and exit tables and the core rows (coins, the
//                                     finish, stunts, fire, the intro rig)
//   trigger_detector_set_pieces.cpp   planes, helicopters, balls, the rotation adjuster stretches,
//                                     the plane swap and the spaceship pick-up
//   trigger_detector_checkpoints.cpp  checkpoints, falls and respawn, the motion-control volumes
//   trigger_detector_motion.cpp       the after-frame work the motion flags and slow motion drive
//   trigger_detector_camera.cpp       the follow camera's reactions to the flags
//
// Main thread only. Every wait is game time, so it lasts longer in slow motion.

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/math.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky {
class Animator;
class CarController;
class Collider;
class DrivingButton;
class FollowCamera;
class ParticleSystem;
class Rigidbody;
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::level {
class LevelManager;
}

namespace sky::track {

/// A pose the car can be put back at.
struct CheckpointPose {
    Vec3 position;
    Quat rotation;
};

class TriggerDetector : public Component {
    SKY_COMPONENT(TriggerDetector)
public:
    /// The dispatcher of the current player vehicle; set when it is created.
    static Ref<TriggerDetector> instance;

    // ---- the vehicle (taken from the vehicle itself at start) ----
    Ref<CarController> Player;                       ///< the vehicle's controller
    Ref<Rigidbody> Rb;                               ///< the vehicle's body
    Ref<GameObject> carChild;                        ///< child 0: the visible body, animated
    Ref<GameObject> carChildSpaceShipPickPointLvl25; ///< child 4: where a spaceship picks it up

    // ---- run state ----
    int coinsCollected = 0; ///< coins taken in this run; never reset within a scene
    int lives = 3;          ///< automatic respawns left
    bool once = false;      ///< the level failure has been asked for; never cleared in a scene
    /// Where the car is put back: the last checkpoint's position and rotation. Empty until the
    /// first checkpoint of the run.
    std::optional<Vec3> checkPoint;
    std::optional<Quat> vehicleRotation;

    // ---- motion flags, carried out after every frame ----
    bool not_Bounce = false;        ///< the car touched ground: its rise is cancelled
    bool yandxVelocityZero = false; ///< while the car rises, its sideways and upward motion stops
    bool drag = false;              ///< while the car rises, all its motion stops
    bool sharpTurn = false;         ///< the speed limiter holds the brake above 100
    bool turnAround = false;        ///< the car is pushed backwards every frame
    bool isReduceTimeScale = false; ///< slow motion is asked for

    // ---- camera views, read by the follow camera ----
    bool fwdFlip = false; ///< a jump or forward flip: the camera pulls back and aside
    bool fokerPlaneCamView = false, stealthCamViewLeft = false, stealthCamViewUp = false;
    bool fighterPlaneCamView = false, dualFokerTrigger = false, CarRotation = false;

    // ---- scene data ----
    Ref<ParticleSystem> coinCollection; ///< the burst played where a coin was taken
    /// The brake button the speed limiter holds down; empty: the scene's "Brake" driving button.
    Ref<DrivingButton> brakeBtn;
    Ref<GameObject> pauseBtn;        ///< hidden from a checkpoint until 1 s after leaving it
    Ref<GameObject> checkPointImage; ///< the checkpoint banner, with an animator
    Ref<Text> livesText;             ///< the respawns left, shown during a respawn
    Ref<GameObject> circularBarImageLives;
    Ref<GameObject> HorizentalBarImageLives;    ///< with an animator
    std::vector<Ref<GameObject>> trailRenderer; ///< boost trails; 0 and 1 show while boosting
    Ref<GameObject> spaceShipCylinderLevel25;   ///< the spaceship's beam
    Ref<GameObject> spaceShipLevel25;           ///< the spaceship that takes the car away
    Ref<GameObject> planeComponents, AIplane1, AIplane2; ///< the plane swap's objects
    bool victoryTrigger = false;                         ///< set by the spaceship's victory volume

    /// Records a checkpoint volume the car entered: its world pose is the pose the car is given
    /// when it is put back (the car's own pose is not used).
    void record_checkpoint(const Transform& volume);
    /// The pose of the last checkpoint of this run, or none before the first one.
    std::optional<CheckpointPose> checkpoint() const;

    /// The rows for a volume entered and left, by the volume's tag (exact and case-sensitive;
    /// a tag without a row does nothing). The trigger callbacks call these.
    void OnTriggerEnter(Collider& volume);
    void OnTriggerExit(Collider& volume);

    // ---- timed sequences and delayed calls, by name ----
    Sequence CheckPoint();     ///< the banner for 1 s
    Sequence PauseBtnTrue();   ///< the pause button back 1 s after a checkpoint is left
    Sequence VehicleRespawn(); ///< the lives display, then the car back at the checkpoint
    Sequence SpaceShipSpawning();
    Sequence SpaceShipRotating();
    void EndNot_bounce();
    void EndVelocityZero();
    void SharpTurn();

    void awake() override;
    void start() override;
    void late_update() override;
    void on_trigger_enter(Collider& other) override { OnTriggerEnter(other); }
    void on_trigger_exit(Collider& other) override { OnTriggerExit(other); }

    static void declare(TypeBuilder<TriggerDetector>& t);

private:
    using Row = void (TriggerDetector::*)(Collider&);
    struct TagRow {
        std::string_view tag;
        Row row;
    };
    static const std::vector<TagRow>& entry_rows();
    static const std::vector<TagRow>& exit_rows();

    // Core rows at entry.
    void Coins(Collider& v);
    void LevelComplete(Collider& v);
    void End(Collider& v);
    void Jump(Collider& v);
    void FwdFlipEnter(Collider& v);
    void SideFlipTrigger(Collider& v);
    void Fire(Collider& v);
    void UserControlOn(Collider& v);
    void Effects(Collider& v);
    // Core rows at exit.
    void FwdFlipExit(Collider& v);
    void SideFlipExit(Collider& v);
    void JumpExit(Collider& v);
    void EndExit(Collider& v);

    // Set-piece rows.
    void FighterPlane(Collider& v);
    void FighterPlaneTriggerLevel1(Collider& v);
    void DualFokerTrigger(Collider& v);
    void FokerPlane(Collider& v);
    void MesPlaneTriggerLevel9(Collider& v);
    void MesPlaneTriggerLevel11(Collider& v);
    void StealthCamViewUp(Collider& v);
    void StealthCamViewLeft(Collider& v);
    void StealthTriggerLevel7(Collider& v);
    void StealthSpawn(Collider& v);
    void HeliBackDoor(Collider& v);
    void BallMovementTrigger(Collider& v);
    void RotateAdjustmentOn(Collider& v);
    void RotateAdjustmentOff(Collider& v);
    void PlaneComponentsOn(Collider& v);
    void SpaceShipTrigger(Collider& v);
    void SelectedCarHide(Collider& v);
    void FighterPlaneExit(Collider& v);
    void FokerPlaneExit(Collider& v);
    void StealthCamViewLeftExit(Collider& v);
    void StealthCamViewUpExit(Collider& v);
    void DualFokerExit(Collider& v);
    void SlowMotionEnds(Collider& v); ///< the Mes level-9 and fighter level-1 exits
    void FighterPlaneTriggerLevel7Exit(Collider& v);
    void MesPlaneTriggerLevel11Exit(Collider& v);
    void RotateAdjustmentOffExit(Collider& v);

    // Checkpoint, fall and motion-control rows.
    void CheckPointEnter(Collider& v);
    void CheckPoint1(Collider& v);
    void CheckPointExit(Collider& v);
    void LevelFailed(Collider& v);
    void Ground(Collider& v);
    void DragTrigger(Collider& v);
    void SharpTurnSpeedLimiter(Collider& v);

    // Helpers the rows share.
    int level_index() const;
    level::LevelManager& level_manager() const; ///< the current level's
    void set_boost(bool on) const;              ///< the boost controller's flag
    void reset_body_animation() const;
    static void disable_volume(Collider& v);
    /// Switches the component named `type` on `obj`. A type the game does not have yet is
    /// logged and skipped, so the rest of the row goes on; an object without one stops the row.
    void set_component_enabled(GameObject& obj, std::string_view type, bool on) const;

    // The follow camera's adjustments, per frame.
    void camera_before_place(FollowCamera& cam) const;
    void camera_after_place(FollowCamera& cam) const;
    HookHandle camera_hook_;
};

/// The animator of `obj`; an object without one is a missing reference.
Animator& animator_of(const GameObject& obj);

} // namespace sky::track
