#pragma once

namespace sky {
/// Registers the animator types. Call at start-up, before any scene file is read.
void register_anim_types();
} // namespace sky
