/*
 * Places a label's string in its rectangle and fills that string from its id. The alignment
 * becomes two independent fractions, one for each axis, and translate() replaces text with the
 * formatted table entry.
 */
#include "platform/ui/text.h"

#include "platform/core/reflect.h"
#include "platform/ui/enum_field.h"
#include "platform/ui/strings.h"

#include <fmt/args.h>

namespace sky {

template <> struct EnumNames<TextAlignment> {
    static constexpr std::pair<TextAlignment, const char*> table[] = {
        {TextAlignment::topLeft, "topLeft"},        {TextAlignment::top, "top"},
        {TextAlignment::topRight, "topRight"},      {TextAlignment::left, "left"},
        {TextAlignment::center, "center"},          {TextAlignment::right, "right"},
        {TextAlignment::bottomLeft, "bottomLeft"},  {TextAlignment::bottom, "bottom"},
        {TextAlignment::bottomRight, "bottomRight"}};
};
// Stands before declare(), because a specialisation must be seen before the first use of the codec
// for the alignment field.
template <> struct FieldCodec<TextAlignment> : EnumCodec<TextAlignment> {
    static constexpr const char* kind = "an alignment";
};

float Text::align_x() const {
    switch (alignment) {
    case TextAlignment::topLeft:
    case TextAlignment::left:
    case TextAlignment::bottomLeft:
        return 0;
    case TextAlignment::topRight:
    case TextAlignment::right:
    case TextAlignment::bottomRight:
        return 1;
    // The middle column: top, center and bottom.
    default:
        return 0.5f;
    }
}

float Text::align_y() const {
    switch (alignment) {
    case TextAlignment::topLeft:
    case TextAlignment::top:
    case TextAlignment::topRight:
        return 1;
    case TextAlignment::bottomLeft:
    case TextAlignment::bottom:
    case TextAlignment::bottomRight:
        return 0;
    default:
        return 0.5f;
    }
}

void Text::translate() {
    // A label without an id keeps the text it already has.
    if (textId.empty()) return;
    fmt::dynamic_format_arg_store<fmt::format_context> args;
    // Arguments go in by position and as strings: with textArgs "Ann" and "3", the first {}
    // becomes Ann and the second 3. A numeric format such as {:d} does not suit them.
    for (const std::string& a : textArgs)
        args.push_back(a);
    text = strings::vformat(textId, args);
}

void Text::declare(TypeBuilder<Text>& t) {
    t.base<Graphic>()
        .field("text", &Text::text)
        .field("textId", &Text::textId)
        .field("textArgs", &Text::textArgs)
        .field("fontSize", &Text::fontSize)
        .field("alignment", &Text::alignment)
        .field("shrinkToFit", &Text::shrinkToFit);
}

} // namespace sky
