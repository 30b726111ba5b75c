#pragma once

namespace sky {
/// Registers the physics component types (Rigidbody and the colliders). Call at start-up, before
/// any scene file is read.
void register_physics_types();
} // namespace sky
