#pragma once
// A level's effects controller, one on each level object. It holds the level's effect groups
// (track fire, finish fire, finish fireworks, the fire of the level-4 intro) and lights or puts
// out a group one object after another, with a short pause and a sound per object. It also holds
// the level's set pieces, which the track switches on at their triggers.
//
// Only the current level object is active in a played level, so the controller that wakes is the
// current level's: `instance`.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/sequence.h"

#include <vector>

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::audio {
class SoundManager;
}

namespace sky::level {

class LevelManager : public Component {
    SKY_COMPONENT(LevelManager)
public:
    /// The controller that woke last: the current level's.
    static Ref<LevelManager> instance;

    // Set pieces of this level, switched on by the track.
    Ref<GameObject> dualFoker1, dualFoker2, stealthlvl5, stealthsecondlvl5, stealth, fighterPlane1,
        fighterPlane2, fokerPlane, StealthLvl7, helilLvl7, fighterPlane1lvl8, fighterPlane2lvl8,
        heliLvl9, mesPlane1Lvl9, mesPlane1Lvl11, mesPlane2Lvl11;
    std::vector<Ref<GameObject>> balls;
    Ref<GameObject> fighterPlane1Lvl1, fighterPlane2Lvl1, stealthLvl1;

    // The effect groups: each list is built at start from its parent's children. A level without
    // a group leaves its parent empty.
    std::vector<Ref<GameObject>> fireParticles;
    Ref<GameObject> fireParticlesParent;
    std::vector<Ref<GameObject>> endFireParticles;
    Ref<GameObject> endFireParticlesParent;
    std::vector<Ref<GameObject>> level4StartFireParticles;
    Ref<GameObject> level4StartFireParticlesParent;
    std::vector<Ref<GameObject>> endFireWorks;
    Ref<GameObject> endFireWorksParent;

    // Each group starts at most once per level.
    bool isCalledFireParticles = false;
    bool isCalledEndFireWorks = false;
    bool isCalledEndFireParticles = false;
    bool isCalledLevel4StartFireParticles = false;

    void awake() override;
    void start() override;

    /// Lights the track fire group (once per level).
    void CallFireParticles();
    /// Lights the finish fire group (once per level).
    void CallEndFireParticles();
    /// Fires the finish fireworks (once per level).
    void CallEndFireWorks();
    /// Lights the level-4 intro fire group (once per level).
    void CallLevel4StartFireParticles();
    /// Puts the level-4 intro fire group out again.
    void CallLevel4StartFireParticlesEnd();

    Sequence OnFireParticles();
    Sequence OnEndFireParticles();
    Sequence OnEndFireWorks();
    Sequence Level4StartingFireParticles();
    Sequence Level4StartingFireParticlesEnding();

    static void declare(TypeBuilder<LevelManager>& t);

private:
    /// Switches the group's objects one by one, `delay` seconds of game time apart, with a sound
    /// after each pause; the parent's children are counted again before each object.
    Sequence switch_group(std::vector<Ref<GameObject>>& group, const Ref<GameObject>& parent,
                          bool on, double delay, void (audio::SoundManager::*sound)());
    void call_once(bool& called, const char* sequence);
};

} // namespace sky::level
