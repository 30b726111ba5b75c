#pragma once
// A button's way to start the scene it is in again from scratch.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::frontend {

class LoadScene : public Component {
    SKY_COMPONENT(LoadScene)
public:
    /// Loads the active scene again, by its index in the scene list; a scene that is not in the
    /// indexed list (the test track) by its name. It replaces the running one at the end of the
    /// frame.
    void SceneLoad();

    static void declare(TypeBuilder<LoadScene>& t);
};

} // namespace sky::frontend
