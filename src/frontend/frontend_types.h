#pragma once
// The front end's component types.

namespace sky::frontend {

/// Registers every component type of the front end with the runtime.
void register_frontend_types();

} // namespace sky::frontend
