#pragma once

namespace sky {
/// Registers the vehicle package's component types. Call at start-up, before any scene file is
/// read (after the physics types).
void register_vehicle_types();
} // namespace sky
