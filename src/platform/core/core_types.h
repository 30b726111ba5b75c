#pragma once

namespace sky {
/// Registers the runtime's own component types (Transform, ScriptedSequence). Call at start-up,
/// before any scene file is read.
void register_core_types();
} // namespace sky
