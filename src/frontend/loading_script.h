#pragma once
// A loading screen that goes straight on to the menu: it shows its bar three quarters full and
// loads the menu at once (the menu replaces it at the end of the frame).

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
template <typename T> class TypeBuilder;
namespace ui {
class Image;
}
} // namespace sky

namespace sky::frontend {

class LoadingScript : public Component {
    SKY_COMPONENT(LoadingScript)
public:
    Ref<ui::Image> fillBar; ///< drawn as the progress bar; its fill stays where start puts it

    void start() override;

    static void declare(TypeBuilder<LoadingScript>& t);
};

} // namespace sky::frontend
