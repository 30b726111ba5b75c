#pragma once

namespace sky {
/// Registers the renderer's component types and fills the material library. Call at start-up,
/// before any scene file is read.
void register_render_types();
} // namespace sky
