#pragma once
// The spaceship's scripted flight and its hazards: the level-25 ship flying off on its own, the
// asteroids it blows up, the victory volume it reports, and objects that ride along with it.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/reflect.h"

namespace sky {
class Transform;
} // namespace sky

namespace sky::spaceship {

/// Flies its ship on its own to a target pose: it turns towards the target's rotation at once
/// and sets off towards its position one second of game time later.
class SpaceShipMoveToSpace : public Component {
    SKY_COMPONENT(SpaceShipMoveToSpace)
public:
    Ref<Transform> PositionB; ///< the target pose
    float speed = 0;          ///< largest move per frame, in world units (not scaled by dt)
    bool rotated = false;     ///< the first frame has run and MoveToPos is scheduled
    bool canMove = false;     ///< travel has begun

    /// Lets the ship travel; run once, one second after its first frame.
    void MoveToPos();
    /// Every frame: eases the rotation towards PositionB's by 2 × dt, schedules MoveToPos on
    /// the first frame, and once travelling moves by at most speed towards PositionB.
    void update() override;

    static void declare(TypeBuilder<SpaceShipMoveToSpace>& t);
};

/// On an object that blows up asteroids: each one entering its volume becomes an explosion,
/// and the object itself goes 2.5 seconds after its first hit.
class TriggerDetectorAsteriod : public Component {
    SKY_COMPONENT(TriggerDetectorAsteriod)
public:
    TemplateRef asteriodDestruction; ///< the explosion left where an asteroid was

    void on_trigger_enter(Collider& other) override;

    static void declare(TypeBuilder<TriggerDetectorAsteriod>& t);
};

/// On the ship: reaching the "VictoryTrigger" volume sets the dispatcher's victoryTrigger.
class TriggerDetectorForSpaceShip : public Component {
    SKY_COMPONENT(TriggerDetectorForSpaceShip)
public:
    void on_trigger_enter(Collider& other) override;

    static void declare(TypeBuilder<TriggerDetectorForSpaceShip>& t);
};

/// Keeps its object on the ship's position every frame; its rotation is left alone.
class MoveWithSpaceShip : public Component {
    SKY_COMPONENT(MoveWithSpaceShip)
public:
    Ref<Transform> spaceShipPosition; ///< the ship followed

    void update() override;

    static void declare(TypeBuilder<MoveWithSpaceShip>& t);
};

} // namespace sky::spaceship
