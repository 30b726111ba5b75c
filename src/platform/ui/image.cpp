/*
 * Keeps an image's fill amount within 0 to 1 on both ways in: set_fill_amount from code and the
 * Fraction codec from field data. Both go through clamp_fill, so fill_amount can return the stored
 * number without checking it again.
 */
#include "platform/ui/image.h"

#include "platform/core/reflect.h"
#include "platform/ui/enum_field.h"

#include <cmath>

namespace sky {

template <> struct EnumNames<FillMethod> {
    static constexpr std::pair<FillMethod, const char*> table[] = {
        {FillMethod::none, "none"},
        {FillMethod::horizontal, "horizontal"},
        {FillMethod::vertical, "vertical"},
        {FillMethod::radial, "radial"}};
};
template <> struct FieldCodec<FillMethod> : EnumCodec<FillMethod> {
    static constexpr const char* kind = "a fill method";
};

namespace {
// NaN is tested first because it compares false with both bounds. 1.4 becomes 1 and -0.2 becomes
// 0.
float clamp_fill(float v) {
    return std::isnan(v) ? 0.0f : math::clamp01(v);
}
} // namespace

template <> struct FieldCodec<ui::Fraction> {
    static constexpr const char* kind = "a number, kept within 0 to 1";
    // Tests only that the value is a number. One out of range passes here and is clamped in
    // assign, so 3 loads as 1 and gives no error.
    static Status check(const Json& v, const CheckContext&) { return detail::check_number(v); }
    static void assign(ui::Fraction& f, const Json& v, const BindContext&) {
        f.value = clamp_fill(v.get<float>());
    }
    static Json dump(const ui::Fraction& f) { return f.value; }
};

void ui::Image::set_fill_amount(float v) {
    fillAmount.value = clamp_fill(v);
}

void ui::Image::declare(TypeBuilder<Image>& t) {
    t.base<Graphic>()
        .field("sprite", &Image::sprite)
        .field("fillMethod", &Image::fillMethod)
        .field("fillAmount", &Image::fillAmount);
}

} // namespace sky
