#pragma once
// The two ad networks of this run, and the component that runs them inside the frame: answers
// fall due at the start of each frame, before any update, and the primary network's main-thread
// actions run during the update. The app installs the networks and puts an AdNetworkRunner on an
// object that survives scene loads.

#include "platform/adnet/primary.h"
#include "platform/adnet/secondary.h"
#include "platform/core/component.h"
#include "platform/core/engine.h"

#include <memory>

namespace sky::adnet {

/// The primary network of this run. Installs one on the "always" profile (with a warning) when
/// the app installed none. Main thread only.
primary::Network& primary_network();
/// The secondary network of this run; as primary_network().
secondary::Network& secondary_network();
/// Makes these the networks of this run; nullptr uninstalls (tests).
void install(std::unique_ptr<primary::Network> primary,
             std::unique_ptr<secondary::Network> secondary);

/// Delivers the networks' answers at the start of each frame and runs the primary network's
/// main-thread actions during the frame update.
class AdNetworkRunner final : public Component {
    SKY_COMPONENT(AdNetworkRunner)
public:
    void awake() override;
    void on_destroy() override;
    void update() override;

private:
    struct Pump final : System {
        Engine* engine = nullptr;
        void input() override;
    };
    Pump pump_;
    bool added_ = false;
};

/// Registers the ad networks' component types.
void register_adnet_types();

} // namespace sky::adnet
