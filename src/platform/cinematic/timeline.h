#pragma once
// A timeline: timed actions from scene data, played from the start whenever its object becomes
// active (or on Play), by game time unless `unscaledTime`. Deactivating the object stops it.
//
// Scene data, field `actions` (any order; equal times run in list order):
//   { "time": 0,  "activate": "Intro/Cam1" }
//   { "time": 4,  "deactivate": "Intro/Cam1" }
//   { "time": 4,  "enable": { "target": "Car", "component": "DollyCart" } }   also "disable"
//   { "time": 6,  "play": { "target": "Countdown", "state": "3Anim" } }      enables the animator
//   { "time": 10, "call": { "target": "Game", "component": "GameManager", "op": "DollyTrackOff" } }
// An action is due once the timeline's time has reached its own; the time counts from the frame
// after the start, so actions at 0 run in the first update after it.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>
#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

struct TimelineAction {
    enum class Kind { activate, deactivate, enable, disable, play, call };
    float time = 0;
    Kind kind = Kind::activate;
    Ref<GameObject> target;              ///< activate, deactivate, enable, disable, play
    const TypeInfo* component = nullptr; ///< enable, disable
    std::string state;                   ///< play
    Binding call;                        ///< call
};

class Timeline : public Component {
    SKY_COMPONENT(Timeline)
public:
    bool playOnEnable = true;
    bool unscaledTime = false;
    bool loop = false;
    float duration = -1; ///< seconds; below 0: the time of the last action
    std::vector<TimelineAction> actions;
    // Read-only state, for the driver and tests.
    bool playing = false;
    bool finished = false;
    float time = 0;     ///< seconds since the start of this run
    int actionsRun = 0; ///< actions run in this run

    /// Plays from the start (an inactive timeline starts when it becomes active).
    void Play();
    void Stop();
    float end_time() const;

    void on_enable() override;
    void on_disable() override;
    void update() override;

    static void declare(TypeBuilder<Timeline>& t);

private:
    double now() const;
    void restart();
    void run(const TimelineAction& a);
    double started_at_ = 0;
    std::vector<size_t> order_; // actions by time
    size_t next_ = 0;
    uint64_t runs_ = 0;
    bool pending_ = false; // Play was asked while inactive
};

} // namespace sky
