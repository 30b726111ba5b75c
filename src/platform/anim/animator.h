#pragma once
// Animators: named states of keyframed curves that move an object and its children (local
// position, rotation, scale) or fade UI (alpha); UI scale is the local scale of a UI element.
//
// A state plays from its start when asked by name, or when the animator runs without one (its
// default state). It advances by game time (or real time) while the animator is enabled and its
// object active, and writes its pose after the frame's updates and sequence steps. A state that
// does not loop holds its last pose, then moves on to its `next` state if it names one. Rebind
// puts every animated property back to its rest pose (as it was when the animator first bound to
// its objects) and starts over at the default state.
//
// Scene data, field `states`:
//   [ { "name": "3Anim", "length": 1, "loop": false, "speed": 1, "next": "",
//       "curves": [ { "path": "", "property": "localScale", "interpolation": "smooth",
//                     "keys": [[0, 0.2], [0.3, 1.2], [1, 1]] },
//                   { "path": "Label", "property": "alpha", "keys": [[0, 1], [1, 0]] } ],
//       "events": [ { "time": 1, "call": { "target": "Game", "component": "GameManager",
//                                          "op": "StartRace" } } ] } ]
// A key is [time, value...]: three values for "localPosition", "localRotation" (Euler degrees,
// interpolated per angle, so a key of 360 makes a full turn) and "localScale" (or one value for a
// uniform scale), one for "alpha". `path` names a child ("Body/Wheel"; empty: the animator's own
// object). "alpha" fades a UiGroup on the target, or else every Graphic on it. `length` defaults
// to the last key or event. Interpolation is "linear" (default), "smooth" or "step".

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/math.h"

#include <string>
#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

enum class AnimProperty { localPosition, localRotation, localScale, alpha };
enum class AnimInterpolation { linear, smooth, step };

struct AnimKey {
    float time = 0;
    Vec3 value{0, 0, 0}; ///< alpha uses x
};

struct AnimCurve {
    std::string path; ///< child path from the animator's object; empty: the object itself
    AnimProperty property = AnimProperty::localPosition;
    AnimInterpolation interpolation = AnimInterpolation::linear;
    std::vector<AnimKey> keys; ///< by time, at least one

    /// The value at `t`: the first key before it, the last key after it.
    Vec3 sample(float t) const;
};

struct AnimEvent {
    float time = 0;
    Binding call;
};

struct AnimState {
    std::string name;
    float length = -1; ///< seconds; below 0: until the last key or event
    bool loop = false;
    float speed = 1;
    std::string next; ///< played when a state that does not loop reaches its end
    std::vector<AnimCurve> curves;
    std::vector<AnimEvent> events; ///< called when the state's time passes theirs

    float duration() const;
};

class Animator : public Component {
    SKY_COMPONENT(Animator)
public:
    std::vector<AnimState> states;
    std::string defaultState; ///< empty: the first state
    float speed = 1;
    bool unscaledTime = false; ///< advance in real time, also while the game is paused
    // Read-only state, for the driver and tests.
    std::string currentState; ///< empty until a state runs
    float stateTime = 0;      ///< seconds into the current state

    /// Plays state `name` from its start (also when it is already playing). An unknown name is
    /// logged and changes nothing. A disabled animator starts it when enabled.
    void Play(const std::string& name);
    /// Puts every animated property back to its rest pose and starts over at the default state.
    void Rebind();
    const AnimState* find_state(std::string_view name) const;
    /// Moves the current state on by `dt` seconds (times speeds), writes its pose and calls its
    /// events. late_update does this with the frame time.
    void advance(float dt);

    void awake() override;
    void late_update() override;

    static void declare(TypeBuilder<Animator>& t);

private:
    struct Rest {
        Handle target; // an object (position, rotation, scale) or a component (alpha)
        AnimProperty property;
        Vec3 v{0, 0, 0};
        Quat q{1, 0, 0, 0};
    };
    bool needs_bind() const;
    void bind();
    void start_state(int index);
    void apply(const AnimState& s, int index, float t);
    bool bound_ = false;
    std::vector<Rest> rest_;
    std::vector<std::vector<Handle>> targets_; // per state, per curve: the object it moves
    int current_ = -1;
    bool fresh_ = false; // the current state has not advanced yet
    uint64_t plays_ = 0; // counts Play and Rebind, so events notice a change of state
};

} // namespace sky
