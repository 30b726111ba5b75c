#pragma once
// A scene's sky, fog and ambient light. When the object wakes it writes them into the render
// settings; a scene without one gets the defaults (the first skybox, no fog).

#include "platform/core/component.h"
#include "platform/render/material.h"

namespace sky {

class Environment : public Component {
    SKY_COMPONENT(Environment)
public:
    MaterialRef skybox; ///< a skybox material, e.g. "Skybox_mat2"; empty keeps the default
    bool fog = false;
    Color fogColor{0.7f, 0.78f, 0.88f, 1};
    float fogDensity = 0.004f; ///< exponential squared fog, per metre
    Color ambient{0.36f, 0.4f, 0.48f, 1};

    void awake() override;
    static void declare(TypeBuilder<Environment>& t);
};

} // namespace sky
