#pragma once
// Scrolling arrow and conveyor textures: the main texture of a shared material slides on with
// game time. `MovingOffset` scrolls it along u, `MovingOffSetY` backwards along v. Every renderer
// that shares the material scrolls with it.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

namespace sky {
class MeshRenderer;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::track {

class MovingOffset : public Component {
    SKY_COMPONENT(MovingOffset)
public:
    float scrollSpeed = 0.5f; ///< texture widths per second
    Ref<MeshRenderer> rend;   ///< its own renderer, taken at start
    MaterialRef arrows;       ///< the material scrolled

    void start() override;
    /// Every frame: "_MainTex" of `arrows` at (t × scrollSpeed, 0).
    void update() override;

    static void declare(TypeBuilder<MovingOffset>& t);
};

class MovingOffSetY : public Component {
    SKY_COMPONENT(MovingOffSetY)
public:
    float scrollSpeed = 0.5f; ///< texture heights per second
    Ref<MeshRenderer> rend;   ///< its own renderer, taken at start
    MaterialRef arrows;       ///< the material scrolled

    void start() override;
    /// Every frame: "_MainTex" of `arrows` at (0, −t × scrollSpeed).
    void update() override;

    static void declare(TypeBuilder<MovingOffSetY>& t);
};

} // namespace sky::track
