#pragma once
// What a UI element does when a pointer (mouse, touch, or the driver) acts on it. Components that
// take pointer input implement this beside Component.

namespace sky {

class PointerHandler {
public:
    virtual ~PointerHandler() = default;
    /// A pointer went down on the element.
    virtual void on_pointer_down() {}
    /// The pointer that went down on it was lifted (wherever it is now).
    virtual void on_pointer_up() {}
    /// Down and up on the same element: a click.
    virtual void on_pointer_click() {}
};

} // namespace sky
