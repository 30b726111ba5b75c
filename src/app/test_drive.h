#pragma once
// The HUD of the test track ("Test Scene 1"): the player car's speed and the coins it has taken
// in labels every frame, a pause button (and the P key) that stops game time and shows a panel,
// and the R key that puts the car back at the start, at rest, when it has fallen off or turned
// over.

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

namespace sky {
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::app {

class TestDrive : public Component {
    SKY_COMPONENT(TestDrive)
public:
    Ref<Text> speedText;        ///< shows "N km/h"
    Ref<Text> coinsText;        ///< shows the coins the track dispatcher has counted
    Ref<GameObject> pausePanel; ///< shown while paused
    bool paused = false;        ///< read-only

    void start() override;
    void update() override;
    /// The pause button: pauses, or resumes when paused.
    void PauseBtn();
    /// Puts the player car back where it stood when the scene started, at rest.
    void ResetCar();

    static void declare(TypeBuilder<TestDrive>& t);

private:
    bool have_start_ = false;
    Vec3 start_position_{0};
    Quat start_rotation_{1, 0, 0, 0};
};

/// Registers the test track's types with the scene files.
void register_test_drive_types();

} // namespace sky::app
