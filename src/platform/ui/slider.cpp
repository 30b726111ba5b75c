/*
 * Holds a number within a range and moves it from code or a held pointer. A pointer position
 * becomes a fraction along the slider, then a value through set_normalized_value and set_value,
 * which runs the onValueChanged bindings. The stored field can also be written by reflection, so
 * value() clamps on each read.
 */
#include "platform/ui/slider.h"

#include "platform/core/guard.h"
#include "platform/core/reflect.h"
#include "platform/ui/enum_field.h"
#include "platform/ui/group.h"

#include <cmath>

namespace sky {

template <> struct EnumNames<SliderDirection> {
    static constexpr std::pair<SliderDirection, const char*> table[] = {
        {SliderDirection::leftToRight, "leftToRight"},
        {SliderDirection::rightToLeft, "rightToLeft"},
        {SliderDirection::bottomToTop, "bottomToTop"},
        {SliderDirection::topToBottom, "topToBottom"}};
};
template <> struct FieldCodec<SliderDirection> : EnumCodec<SliderDirection> {
    static constexpr const char* kind = "a slider direction";
};

float Slider::clamp(float v) const {
    // A range written backwards still bounds the value.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    if (wholeNumbers) v = std::round(v);
    return v;
}

// A stored NaN reads as the minimum, since clamping would not remove it.
float Slider::value() const {
    return std::isnan(value_) ? clamp(minValue) : clamp(value_);
}

void Slider::set_value_without_notify(float v) {
    if (std::isnan(v)) return;
    value_ = clamp(v);
}

void Slider::set_value(float v) {
    if (std::isnan(v)) return;
    const float before = value();
    value_ = clamp(v);
    // Compares after clamping and rounding: with whole numbers on, setting 3.4 on a slider at 3
    // notifies nobody.
    if (value_ == before) return;
    // Copied so that the bindings in this round get the same number even if one of them sets the
    // slider again.
    const float now = value_;
    for (const Binding& b : onValueChanged)
        guarded(this, b.op.c_str(), [&] { b.invoke_with(now); });
}

float Slider::normalized_value() const {
    if (maxValue == minValue) return 0;
    // Also works for a backwards range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    // Equal ends were handled above, as they would divide by zero.
    return math::clamp01((value() - minValue) / (maxValue - minValue));
}

void Slider::set_normalized_value(float t) {
    if (std::isnan(t)) return;
    set_value(minValue + (maxValue - minValue) * math::clamp01(t));
}

void Slider::awake() {
    // Brings a loaded value into range without running the bindings.
    value_ = value();
}

void Slider::on_pointer_at(const PointerEvent& e) {
    // Checked at each position, so a slider locked in the middle of a drag stops following.
    if (!interactable || !active_and_enabled() || !ui::input_allowed(game_object())) return;
    const CanvasRect& r = e.rect;
    auto along = [](float p, float lo, float len) { return len > 0 ? (p - lo) / len : 0.0f; };
    float t = 0;
    switch (direction) {
    case SliderDirection::leftToRight:
        t = along(e.position.x, r.min.x, r.width());
        break;
    case SliderDirection::rightToLeft:
        // Measured from the left and then reversed: for a rectangle from x 100, 200 wide, a
        // pointer at 150 is 0.25 along and gives 0.75.
        t = 1 - along(e.position.x, r.min.x, r.width());
        break;
    case SliderDirection::bottomToTop:
        t = along(e.position.y, r.min.y, r.height());
        break;
    case SliderDirection::topToBottom:
        t = 1 - along(e.position.y, r.min.y, r.height());
        break;
    }
    // A pointer dragged past either end gives a fraction outside 0 to 1, which is clamped here to
    // the nearest end.
    set_normalized_value(t);
}

void Slider::declare(TypeBuilder<Slider>& t) {
    t.field("minValue", &Slider::minValue)
        .field("maxValue", &Slider::maxValue)
        .field("wholeNumbers", &Slider::wholeNumbers)
        .field("value", &Slider::value_)
        .field("interactable", &Slider::interactable)
        .field("direction", &Slider::direction)
        .field("onValueChanged", &Slider::onValueChanged)
        .field("backgroundColor", &Slider::backgroundColor)
        .field("fillColor", &Slider::fillColor)
        .field("handleColor", &Slider::handleColor)
        .field("showHandle", &Slider::showHandle)
        .op("SetValue", &Slider::SetValue);
}

} // namespace sky
