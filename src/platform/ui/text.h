#pragma once
// A text label: a string drawn in its rectangle at a size, colour and alignment.

#include "platform/ui/graphic.h"

#include <string>
#include <vector>

namespace sky {

enum class TextAlignment {
    topLeft,
    top,
    topRight,
    left,
    center,
    right,
    bottomLeft,
    bottom,
    bottomRight,
};

class Text : public Graphic {
    SKY_COMPONENT(Text)
public:
    Text() { raycastTarget = false; } // labels let pointers through to what they sit on

    std::string text;
    /// The id of the text in the strings table; when set, `text` is taken from the table (in
    /// the chosen language) as the label wakes, with `textArgs` filling its {}.
    std::string textId;
    std::vector<std::string> textArgs;
    float fontSize = 24; ///< line height in canvas units
    TextAlignment alignment = TextAlignment::center;
    /// A line wider than the rectangle is drawn smaller (down to half the size) to fit it, so
    /// that a longer language still fits its label.
    bool shrinkToFit = false;

    /// Horizontal place in the rectangle: 0 left, 0.5 centre, 1 right.
    float align_x() const;
    /// Vertical place in the rectangle: 0 bottom, 0.5 middle, 1 top.
    float align_y() const;

    /// Takes `text` from the table again, as after a change of language.
    void translate();
    void awake() override { translate(); }

    static void declare(TypeBuilder<Text>& t);
};

} // namespace sky
