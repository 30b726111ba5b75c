/*
 * Switches groups of effect objects on or off one object at a time, with a sound after each. At
 * start the children of each group's parent are gathered into a list; the Call methods then start
 * sequences by name, and all of these run through one shared loop, switch_group(). A flag per
 * group lets its switching on start only once, while the switching off of the level 4 fire has no
 * such guard. Other code reaches the manager through the static instance, which is set in awake(),
 * and the lists must be filled before a sequence runs.
 */
#include "level/level_manager.h"

#include "audio/sound_manager.h"
#include "platform/core/reflect.h"

#include <string>

namespace sky::level {

Ref<LevelManager> LevelManager::instance;

// The strings are the names that count at run time: the Call methods start their sequences by
// these op names, so renaming one means changing the literal there as well.
void LevelManager::declare(TypeBuilder<LevelManager>& t) {
    t.field("dualFoker1", &LevelManager::dualFoker1)
        .field("dualFoker2", &LevelManager::dualFoker2)
        .field("stealthlvl5", &LevelManager::stealthlvl5)
        .field("stealthsecondlvl5", &LevelManager::stealthsecondlvl5)
        .field("stealth", &LevelManager::stealth)
        .field("fighterPlane1", &LevelManager::fighterPlane1)
        .field("fighterPlane2", &LevelManager::fighterPlane2)
        .field("fokerPlane", &LevelManager::fokerPlane)
        .field("StealthLvl7", &LevelManager::StealthLvl7)
        .field("helilLvl7", &LevelManager::helilLvl7)
        .field("fighterPlane1lvl8", &LevelManager::fighterPlane1lvl8)
        .field("fighterPlane2lvl8", &LevelManager::fighterPlane2lvl8)
        .field("heliLvl9", &LevelManager::heliLvl9)
        .field("mesPlane1Lvl9", &LevelManager::mesPlane1Lvl9)
        .field("mesPlane1Lvl11", &LevelManager::mesPlane1Lvl11)
        .field("mesPlane2Lvl11", &LevelManager::mesPlane2Lvl11)
        .field("balls", &LevelManager::balls)
        .field("fighterPlane1Lvl1", &LevelManager::fighterPlane1Lvl1)
        .field("fighterPlane2Lvl1", &LevelManager::fighterPlane2Lvl1)
        .field("stealthLvl1", &LevelManager::stealthLvl1)
        .field("fireParticles", &LevelManager::fireParticles)
        .field("fireParticlesParent", &LevelManager::fireParticlesParent)
        .field("endFireParticles", &LevelManager::endFireParticles)
        .field("endFireParticlesParent", &LevelManager::endFireParticlesParent)
        .field("level4StartFireParticles", &LevelManager::level4StartFireParticles)
        .field("level4StartFireParticlesParent", &LevelManager::level4StartFireParticlesParent)
        .field("endFireWorks", &LevelManager::endFireWorks)
        .field("endFireWorksParent", &LevelManager::endFireWorksParent)
        .field("isCalledFireParticles", &LevelManager::isCalledFireParticles)
        .field("isCalledEndFireWorks", &LevelManager::isCalledEndFireWorks)
        .field("isCalledEndFireParticles", &LevelManager::isCalledEndFireParticles)
        .field("isCalledLevel4StartFireParticles", &LevelManager::isCalledLevel4StartFireParticles)
        .op("CallFireParticles", &LevelManager::CallFireParticles)
        .op("CallEndFireParticles", &LevelManager::CallEndFireParticles)
        .op("CallEndFireWorks", &LevelManager::CallEndFireWorks)
        .op("CallLevel4StartFireParticles", &LevelManager::CallLevel4StartFireParticles)
        .op("CallLevel4StartFireParticlesEnd", &LevelManager::CallLevel4StartFireParticlesEnd)
        .op("OnFireParticles", &LevelManager::OnFireParticles)
        .op("OnEndFireParticles", &LevelManager::OnEndFireParticles)
        .op("OnEndFireWorks", &LevelManager::OnEndFireWorks)
        .op("Level4StartingFireParticles", &LevelManager::Level4StartingFireParticles)
        .op("Level4StartingFireParticlesEnding", &LevelManager::Level4StartingFireParticlesEnding);
}

// The latest manager to wake replaces any earlier one as the shared instance.
void LevelManager::awake() {
    instance = this;
}

namespace {
// Takes direct children only, in hierarchy order, which is therefore the order in which the
// effects light up. The list is a snapshot and does not follow later changes to the parent.
std::vector<Ref<GameObject>> children_of(const GameObject& parent) {
    std::vector<Ref<GameObject>> list;
    list.reserve(parent.child_count());
    for (size_t i = 0; i < parent.child_count(); ++i)
        list.emplace_back(parent.child(i));
    return list;
}

// Treats an unset parent as an empty group and reads the live count, not the size of the gathered
// list.
size_t child_count(const Ref<GameObject>& parent) {
    const GameObject* p = parent.get();
    return p ? p->child_count() : 0;
}
} // namespace

// A parent that is set replaces whatever its list held before. Without a parent the list stays as
// it was but goes unused, since switch_group() counts the parent's children.
void LevelManager::start() {
    if (GameObject* p = fireParticlesParent.get()) fireParticles = children_of(*p);
    if (GameObject* p = endFireParticlesParent.get()) endFireParticles = children_of(*p);
    if (GameObject* p = endFireWorksParent.get()) endFireWorks = children_of(*p);
    if (GameObject* p = level4StartFireParticlesParent.get())
        level4StartFireParticles = children_of(*p);
}

// The flag is set only after the start has gone through, so a start that throws can be tried
// again. Nothing here clears it, and as a registered field it can also be true from the outset,
// which blocks the effect altogether.
void LevelManager::call_once(bool& called, const char* sequence) {
    if (called) return;
    start_sequence(std::string_view(sequence));
    called = true;
}

void LevelManager::CallFireParticles() {
    call_once(isCalledFireParticles, "OnFireParticles");
}

void LevelManager::CallEndFireParticles() {
    call_once(isCalledEndFireParticles, "OnEndFireParticles");
}

void LevelManager::CallEndFireWorks() {
    call_once(isCalledEndFireWorks, "OnEndFireWorks");
}

void LevelManager::CallLevel4StartFireParticles() {
    call_once(isCalledLevel4StartFireParticles, "Level4StartingFireParticles");
}

// Starts a new sequence on every call: a second call would go through the objects again and repeat
// the sounds even if they are already off.
void LevelManager::CallLevel4StartFireParticlesEnd() {
    start_sequence(std::string_view("Level4StartingFireParticlesEnding"));
}

// Each object is switched first and its sound follows after the delay, so 8 objects at 0.5 seconds
// take about 4 seconds. The list and the parent are held by reference across the waits; callers
// must pass members of this manager, not locals. The sound is a member pointer so that one loop
// serves both effects.
Sequence LevelManager::switch_group(std::vector<Ref<GameObject>>& group,
                                    const Ref<GameObject>& parent, bool on, double delay,
                                    void (audio::SoundManager::*sound)()) {
    // A level without the group (no parent) has nothing to switch.
    for (size_t i = 0; i < child_count(parent); ++i) {
        // The count is read anew on each pass, but the list dates from start(). With 3 objects
        // listed and 4 children now, the first three are switched and the fourth pass throws
        // instead of reading past the end.
        if (i >= group.size())
            throw MissingReference("missing reference: the effect group has no object " +
                                   std::to_string(i));
        group[i]->set_active(on);
        co_await wait(delay);
        // Fetched after the wait, so no reference to the sound manager is kept while the sequence
        // is suspended.
        audio::SoundManager& sounds = *audio::SoundManager::instance;
        (sounds.*sound)();
    }
    // For an empty group this is the only suspension, so the sequence still lasts into the next
    // frame.
    co_await next_frame();
}

// Not a coroutine itself: it passes on the sequence that switch_group() creates, as do the four
// below. At 0.01 seconds a step, 20 objects need about 0.2 seconds, against 2 at the 0.1 of the
// end effects.
Sequence LevelManager::OnFireParticles() {
    return switch_group(fireParticles, fireParticlesParent, true, 0.01,
                        &audio::SoundManager::PlayFireParticleSound);
}

Sequence LevelManager::OnEndFireParticles() {
    return switch_group(endFireParticles, endFireParticlesParent, true, 0.1,
                        &audio::SoundManager::PlayFireParticleSound);
}

Sequence LevelManager::OnEndFireWorks() {
    return switch_group(endFireWorks, endFireWorksParent, true, 0.1,
                        &audio::SoundManager::PlayFireCrackerSound);
}

// The slow step of 0.5 seconds is matched by the sequence that puts the fire out; changing only
// one of them would make the burning time differ from object to object.
Sequence LevelManager::Level4StartingFireParticles() {
    return switch_group(level4StartFireParticles, level4StartFireParticlesParent, true, 0.5,
                        &audio::SoundManager::PlayFireCrackerSound);
}

// Runs over the same list in the same order, so what was lit first goes out first, with the same
// sound for each object. The flag for lighting stays set, so CallLevel4StartFireParticles() does
// not light the fire again.
Sequence LevelManager::Level4StartingFireParticlesEnding() {
    return switch_group(level4StartFireParticles, level4StartFireParticlesParent, false, 0.5,
                        &audio::SoundManager::PlayFireCrackerSound);
}

} // namespace sky::level
