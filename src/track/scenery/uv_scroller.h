#pragma once
// Scrolls a texture of its own renderer's material with game time, along any direction: belts,
// water, sliding signs. The renderer gets a material of its own on the first frame, so other
// renderers of the same library material stay still.

#include "platform/core/component.h"

#include <string>

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::track {

class UVScroller_C : public Component {
    SKY_COMPONENT(UVScroller_C)
public:
    float scrollSpeed = 1;     ///< scales both directions
    float MainoffsetX = 0;     ///< texture widths per second at speed 1
    float MainoffsetY = 0;     ///< texture heights per second at speed 1
    bool UseCustomTex = false; ///< scroll CustomTexName instead of "_MainTex"
    std::string CustomTexName; ///< read only when UseCustomTex is set

    /// Every frame: the texture's offset at t × scrollSpeed × (MainoffsetX, MainoffsetY).
    void update() override;

    static void declare(TypeBuilder<UVScroller_C>& t);
};

} // namespace sky::track
