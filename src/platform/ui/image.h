#pragma once
// An image: a coloured rectangle or a named sprite, optionally filled only in part (progress bars,
// round timers).

#include "platform/ui/graphic.h"

#include <string>

namespace sky {

enum class FillMethod {
    none,       ///< the whole rectangle; the fill amount is kept but not drawn
    horizontal, ///< from the left edge, fill amount of the width
    vertical,   ///< from the bottom edge, fill amount of the height
    radial,     ///< a pie from the top, clockwise, fill amount of the full turn
};

namespace ui {

/// A number that every write keeps within 0..1 (a value that is not a number counts as 0).
struct Fraction {
    float value = 1;
};

/// In the ui namespace to keep clear of the renderer's pixel images (sky::Image); scenes call it
/// "Image".
class Image : public Graphic {
    SKY_COMPONENT(Image)
public:
    std::string sprite; ///< the renderer's name of the picture; empty: a plain rectangle
    FillMethod fillMethod = FillMethod::none;

    /// The fill amount, always 0..1.
    float fill_amount() const { return fillAmount.value; }
    /// Stores `v` clamped to 0..1 (a value that is not a number counts as 0).
    void set_fill_amount(float v);

    static void declare(TypeBuilder<Image>& t);

private:
    Fraction fillAmount; // scene files and the driver write it clamped too
};

} // namespace ui

} // namespace sky
