#pragma once
// Buttons that leave for another scene at the end of the frame: the test track, or the menu.

#include "platform/core/component.h"

namespace sky {
template <typename T> class TypeBuilder;
}

namespace sky::frontend {

class ResetScene : public Component {
    SKY_COMPONENT(ResetScene)
public:
    /// Loads "Test Scene 1".
    void Reset();
    /// Loads "MainMenu".
    void MainMenu();

    static void declare(TypeBuilder<ResetScene>& t);
};

} // namespace sky::frontend
