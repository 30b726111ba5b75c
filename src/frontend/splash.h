#pragma once
// The splash: the first scene of a run. It picks the graphics quality for the device's memory,
// gives the ad service time to fetch its first full-screen ads, and then loads the menu in the
// background: when the ad service has tried every interstitial unit once, or after 25 s of game
// time, whichever comes first. The menu is loaded through the splash once per run.

#include "ads/receivers.h"
#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sky {
template <typename T> class TypeBuilder;
namespace ui {
class Image;
}
} // namespace sky

namespace sky::frontend {

class Splash : public Component, public ads::SplashHandOff {
    SKY_COMPONENT(Splash)
public:
    /// How long the splash waits for the ad service before it loads the menu anyway.
    static constexpr double time_out = 25.0;

    /// The splash of the loaded scene; set at early set-up. The ad service calls LoadScene
    /// through it (by its own handle in ads::splash()).
    static Ref<Splash> instance;

    /// The bar that shows the wait (optional): it creeps towards most of its length while the
    /// splash waits and runs full once the menu loads. Real time, so it moves while paused too.
    Ref<ui::Image> loadingBar;

    void awake() override;
    void start() override;
    void update() override;

    /// Starts the background load of the menu; only the first call in a run does anything.
    void LoadScene() override;
    /// Whether the menu load has been started in this run. The driver sees it as the field
    /// "LoadCalled".
    bool LoadCalled() const override { return load_called_; }
    /// The same, without a splash at hand.
    static bool load_called() { return load_called_; }
    /// Sets the run-wide flag: the driver's `set` of "LoadCalled", and a new run in this process
    /// (a second boot of the game, a test), which starts with the menu load not yet called.
    static void set_load_called(bool called) { load_called_ = called; }

    /// Stands for the run-wide flag among the declared fields; holds nothing itself.
    struct LoadCalledField {};

    static void declare(TypeBuilder<Splash>& t);

private:
    static bool load_called_;
    LoadCalledField load_called_field_;
    double waited_ = 0; ///< real seconds since start, for the bar
};

} // namespace sky::frontend
