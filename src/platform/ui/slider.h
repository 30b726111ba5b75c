#pragma once
// A slider: a value within a range, set from code or by a pointer along its rectangle; each change
// calls its change bindings with the new value.

#include "platform/core/binding.h"
#include "platform/core/component.h"
#include "platform/core/pointer.h"
#include "platform/ui/pointer_event.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

enum class SliderDirection { leftToRight, rightToLeft, bottomToTop, topToBottom };

class Slider : public Component, public PointerHandler, public PointerMotion {
    SKY_COMPONENT(Slider)
public:
    float minValue = 0;
    float maxValue = 1;
    bool wholeNumbers = false; ///< values are rounded to whole numbers
    bool interactable = true;
    SliderDirection direction = SliderDirection::leftToRight;
    std::vector<Binding> onValueChanged; ///< called with the new value (as a number) after a change
    // Look: the track, the part from the minimum to the value, and the knob.
    Color backgroundColor{0.25f, 0.25f, 0.25f, 1};
    Color fillColor{1, 1, 1, 1};
    Color handleColor{1, 1, 1, 1};
    bool showHandle = true;

    /// The value, always within the range.
    float value() const;
    /// Clamps (and rounds) `v`; when that changes the value, calls the change bindings. A value
    /// that is not a number is ignored.
    void set_value(float v);
    void set_value_without_notify(float v);
    /// The value as 0..1 of the range (0 when the range is empty).
    float normalized_value() const;
    void set_normalized_value(float t);
    /// The operation bindings and the driver call.
    void SetValue(float v) { set_value(v); }

    void awake() override;
    void on_pointer_at(const PointerEvent& e) override;

    static void declare(TypeBuilder<Slider>& t);

private:
    float clamp(float v) const;
    float value_ = 0; // a scene file or the driver may write any number; value() clamps
};

} // namespace sky
