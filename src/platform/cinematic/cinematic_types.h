#pragma once

namespace sky {
/// Registers the cinematic camera types. Call at start-up, before any scene file is read.
void register_cinematic_types();
} // namespace sky
