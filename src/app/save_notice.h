#pragma once
// The notice that progress cannot be saved. When the saved-progress file cannot be written (a
// full disk, a read-only folder), the game plays on with the values in memory and tells the
// player so once a run: a strip across the top of the screen, over every other canvas, for a few
// seconds of real time (it counts down in a paused level too). It takes no pointers.

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <string>

namespace sky {
class Engine;
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::app {

class SaveNotice : public Component {
    SKY_COMPONENT(SaveNotice)
public:
    Ref<GameObject> panel; ///< the notice's canvas, shown while the notice is up
    Ref<Text> label;       ///< says what went wrong
    float showSeconds = 8; ///< how long it stays up, in real time
    bool shown = false;    ///< read-only: whether it has come up this run
    std::string message;   ///< read-only: what it says (empty until it comes up)

    void update() override;

    /// Builds the notice (hidden) on an object that lives for the whole run.
    static SaveNotice& create(Engine& engine);

    static void declare(TypeBuilder<SaveNotice>& t);

private:
    double left_ = 0; ///< real seconds the notice stays up
};

/// Registers the notice's type.
void register_save_notice_types();

} // namespace sky::app
