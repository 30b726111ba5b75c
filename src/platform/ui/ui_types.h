#pragma once

namespace sky {
/// Registers the UI toolkit's component types. Call at start-up, before any scene file is read.
void register_ui_types();
} // namespace sky
