#pragma once
// Pointer input for the UI, in one place: the window's mouse and touches and the driver's click,
// press and release all come through here, so they act alike.
//
// A pointer that goes down hits the topmost element under it (see ui::hit_test). The element, or
// its nearest ancestor that takes pointer input, gets on_pointer_down; controls that follow the
// pointer (sliders, joysticks) get its positions while it is held. Lifting the pointer sends
// on_pointer_up to what it pressed, and on_pointer_click when it is lifted over the same element.
// A pointer that goes down on a button or other element inside a scroll view and then moves
// sideways hands over to the scroll view: the press is lifted without a click and the view
// scrolls.

#include "platform/core/object.h"
#include "platform/core/result.h"
#include "platform/ui/layout.h"

#include <map>
#include <optional>

namespace sky {

class Engine;
class GameObject;

namespace ui {

struct Hit;

class PointerInput {
public:
    /// The one the window and the driver share.
    static PointerInput& current();

    /// A pointer (mouse 0, a finger's id, ...) went down at `px`, window pixels from the top left.
    /// Returns whether it landed on the UI (then the game should not also take it as a look or
    /// drag of the world).
    bool down(int pointer, Vec2 px);
    void move(int pointer, Vec2 px);
    void up(int pointer, Vec2 px);
    /// Lifts every held pointer without clicks (focus lost).
    void cancel_all();
    /// Lifts one held pointer without a click (something on top took it); nothing when it is not
    /// held.
    void cancel(int pointer);
    /// Whether a UI element that catches pointers is under `px`.
    bool over_ui(Vec2 px) const;
    /// The object a held pointer pressed, or nullptr.
    GameObject* pressed(int pointer) const;

    /// The driver's commands: act on the element at an object path as a pointer on it would.
    /// Under a canvas, the pointer goes down at a point of the element where it is the topmost
    /// element that takes the pointer; an element that is covered, off screen or clipped there
    /// gives an error naming why. An element outside any canvas (test scenes) gets the pointer
    /// calls directly. An inactive element, or one that takes no pointer input, is an error; a
    /// button that is not interactable takes the click and does nothing.
    Status click(GameObject& element);
    Status press(GameObject& element);
    /// Lifts the pointer that the driver's press put on `element`; nothing when none holds it.
    Status release(GameObject& element);
    /// Where the last driver command put its pointer (window pixels), when it went through a
    /// canvas.
    std::optional<Vec2> last_point() const { return last_point_; }

private:
    struct Held {
        Handle element; // what the pointer landed on
        Handle handler; // the object that got on_pointer_down; empty after a hand-over
        Handle scroll;  // the ScrollView being dragged, after a hand-over
        Vec2 down_px{0, 0};
        Vec2 last_px{0, 0};
        bool by_driver = false; // put down by the driver's press or click
        bool direct = false;    // pressed by path, outside any canvas
    };
    Engine* engine() const;
    /// The point found, with what a pointer there hits in `hit` when given.
    Result<Vec2> point_on(GameObject& element, GameObject& handler, Hit* hit = nullptr) const;
    /// `down` with the hit test at `px` already made.
    bool land(int pointer, Vec2 px, const Hit& hit);
    void deliver_down(GameObject& handler, int pointer, Vec2 px);
    void deliver_at(GameObject& handler, int pointer, Vec2 px);
    void deliver_up(GameObject& handler, bool click);

    std::map<int, Held> held_;
    int next_driver_pointer_ = 1 << 20;
    std::optional<Vec2> last_point_;
};

/// The nearest object at or above `element` with an enabled PointerHandler component, or nullptr.
GameObject* pointer_target(GameObject& element);

} // namespace ui
} // namespace sky
