// The one list of subsystems with driver commands. A subsystem adds its commands with a
// registrar (its driver file's add_*_commands) and one line here; `skyway --drive`, `help` and
// the check of docs/driver.md all read the same table.

#include "app/autopilot.h"
#include "app/driver.h"
#include "app/driver_ads.h"
#include "app/driver_physics.h"
#include "app/driver_window.h"

namespace sky::app {

std::span<const CommandRegistrar> command_registrars() {
    static constexpr CommandRegistrar all[] = {
        add_ads_commands,
        add_window_commands,
        add_physics_commands,
        add_autopilot_commands,
    };
    return all;
}

void add_subsystem_commands(Driver& driver) {
    for (CommandRegistrar r : command_registrars())
        r(driver);
}

} // namespace sky::app
