#pragma once
// What the player's hands are doing: keys and gamepad buttons held, pressed or released this
// frame, the engine axes "Horizontal" and "Vertical", the pointer (mouse or touch) and the pointer
// lock. Devices (the SDL backend) and the driver's `key` command write the state between frames;
// the input system takes it at the start of each frame, so presses show in that frame only.

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/input/keys.h"

#include <array>
#include <functional>
#include <string_view>
#include <vector>

namespace sky {

/// A pointer going down, up or moving: the mouse (id 0) or a finger (id 1 and up). Window pixels,
/// y down.
struct DevicePointerEvent {
    enum class Kind { down, up, move } kind = Kind::down;
    Vec2 position{0, 0};
    int id = 0;
};

class Input {
public:
    using PointerSink = std::function<void(const DevicePointerEvent&)>;

    // ---- written by devices and the driver ----
    void set_key(Key k, bool down);
    /// The gamepad's left stick, each axis -1..1 (y up).
    void set_stick(Vec2 v) { stick_ = glm::clamp(v, Vec2(-1), Vec2(1)); }
    /// Queues a pointer event; it reaches the sink at the start of the next frame.
    void pointer(const DevicePointerEvent& e) { pointer_queue_.push_back(e); }
    /// Everything released (the window lost focus).
    void release_all();

    // ---- the frame ----
    /// Takes the state for a frame `real_dt` real seconds after the last one; delivers queued
    /// pointer events. The input system calls it first thing in every frame.
    void begin_frame(double real_dt);

    // ---- read by the game ----
    /// Held now.
    bool key(Key k) const { return held_[idx(k)]; }
    /// Went down since the last frame.
    bool key_down(Key k) const { return pressed_[idx(k)]; }
    /// Came up since the last frame.
    bool key_up(Key k) const { return released_[idx(k)]; }
    /// "Horizontal" (the steering keys of the binding table, A/D and the left/right arrows by
    /// default, and the stick) or "Vertical" (gas and brake, W/S and the up/down arrows, and the
    /// stick), -1..1, easing towards the keys at 3 a second and snapping back through zero.
    /// Another name reads 0.
    float axis(std::string_view name) const;
    /// The same without easing.
    float axis_raw(std::string_view name) const;

    Vec2 pointer_position() const { return pointer_pos_; }
    bool pointer_held() const { return pointer_held_; }
    /// Where pointer presses go: the UI's pointer dispatch (hit-testing the canvas).
    void set_pointer_sink(PointerSink s) { sink_ = std::move(s); }

    /// Locks the pointer to the window and hides it (the window applies it), or frees it.
    void set_pointer_lock(bool locked) { pointer_locked_ = locked; }
    bool pointer_locked() const { return pointer_locked_; }

    /// Back to nothing held, axes at rest, pointer free (tests and new runs).
    void reset();

private:
    static size_t idx(Key k) {
        return static_cast<size_t>(k) < static_cast<size_t>(key_count) ? static_cast<size_t>(k) : 0;
    }
    float raw(int which) const;

    std::array<bool, key_count> next_{}, held_{}, pressed_{}, released_{}, went_down_{}, went_up_{};
    Vec2 stick_{0, 0};
    float smooth_[2] = {0, 0};
    std::vector<DevicePointerEvent> pointer_queue_;
    PointerSink sink_;
    Vec2 pointer_pos_{0, 0};
    bool pointer_held_ = false;
    bool pointer_locked_ = false;
};

/// The game's input state (one per process).
Input& input();

/// The start of every frame: the devices are read (`pump`, when set), then the state is taken.
class InputSystem final : public System {
public:
    explicit InputSystem(Engine& engine, std::function<void()> pump = {})
        : engine_(engine), pump_(std::move(pump)) {}
    void input() override;

private:
    Engine& engine_;
    std::function<void()> pump_;
};

} // namespace sky
