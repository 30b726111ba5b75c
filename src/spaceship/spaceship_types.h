#pragma once
// The spaceship flight's component types.

namespace sky::spaceship {

/// Registers every component type of the spaceship flight with the runtime.
void register_spaceship_types();

} // namespace sky::spaceship
