#pragma once
// The canvas: the root of a UI tree, laid out over the whole window. Its reference size (1280x720)
// is scaled by one factor to fit the window; the canvas grows in the other direction to fill it.
//
// Draw order is child order, depth first, parents before children: what comes later is on top.
// Canvases are drawn by `sortOrder`, then in the order they were enabled (scene order for the
// canvases of a scene file); pointers hit the topmost element. A canvas below another canvas is a
// plain element of the outer one.
//
// The renderer draws `ui::visible_items(engine, window)` in order; each item says what to draw
// where. Reading the components' fields for colour, sprite, text and the like is all it needs.

#include "platform/core/component.h"
#include "platform/ui/layout.h"

#include <optional>
#include <vector>

namespace sky {

class Engine;
class GameObject;
class Joystick;
class Slider;
class Text;
template <typename T> class TypeBuilder;
namespace ui {
class Image;
}

/// One thing to draw.
struct CanvasItem {
    enum class Kind { image, text, slider, joystick };
    Kind kind = Kind::image;
    const GameObject* object = nullptr;
    const ui::Image* image = nullptr;   ///< kind image
    const Text* text = nullptr;         ///< kind text
    const Slider* slider = nullptr;     ///< kind slider
    const Joystick* joystick = nullptr; ///< kind joystick
    ScreenRect rect;                    ///< the element's rectangle, window pixels
    ScreenRect clip;                    ///< draw only inside this (scroll views clip)
    /// image: the filled part for horizontal and vertical fills (else `rect`);
    /// slider: the part from the minimum to the value.
    ScreenRect fill;
    ScreenRect knob;           ///< slider handle, joystick knob
    float alpha = 1;           ///< multiply every colour's alpha by this (UiGroups)
    Color tint{1, 1, 1, 1};    ///< multiply the colour by this (button states)
    float pixels_per_unit = 1; ///< window pixels per canvas unit (text sizes are units)
};

class Canvas : public Component {
    SKY_COMPONENT(Canvas)
public:
    Vec2 referenceSize{1280, 720};
    int sortOrder = 0; ///< higher is drawn later, on top

    ui::CanvasSpace space(Vec2 window) const;
    /// Visible elements of this canvas in draw order, for a window of `window` pixels.
    std::vector<CanvasItem> visible_items(Vec2 window) const;

    /// The outermost canvas at or above `element` (active or not), or nullptr.
    static Canvas* of(const GameObject& element);

    void on_enable() override;
    void on_disable() override;

    static void declare(TypeBuilder<Canvas>& t);
};

namespace ui {

/// The window size the UI lays out for, in pixels. The window sets it; headless runs keep
/// 1280x720.
Vec2 screen_size();
void set_screen_size(Vec2 px);

/// The canvases that draw: live, active, enabled, outermost; bottom first.
std::vector<Canvas*> canvases(const Engine& engine);
/// The visible items of every canvas, bottom canvas first.
std::vector<CanvasItem> visible_items(const Engine& engine, Vec2 window);

/// An element's place: its canvas, the canvas space and its layout.
struct Placement {
    Canvas* canvas = nullptr;
    CanvasSpace space;
    ElementLayout layout;
};
/// Where `element` is for a window of `window` pixels; nullopt when it is not under a canvas.
/// Inactive elements get a place too.
std::optional<Placement> place(const GameObject& element, Vec2 window);

/// What a pointer at `px` lands on.
struct Hit {
    GameObject* element = nullptr; ///< the topmost element that catches pointers there
    GameObject* handler = nullptr; ///< it or its nearest ancestor that takes pointer input
    CanvasSpace space;             ///< of the canvas it is on
    explicit operator bool() const { return element != nullptr; }
};
/// The topmost active element under `px` over all canvases. An element catches pointers when it
/// has an enabled Graphic with `raycastTarget`, or an enabled component that takes pointer input,
/// and no UiGroup above it lets pointers through.
Hit hit_test(const Engine& engine, Vec2 px, Vec2 window);

} // namespace ui
} // namespace sky
