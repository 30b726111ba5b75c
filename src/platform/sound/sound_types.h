#pragma once

namespace sky {
/// Registers the audio source type and the built-in clips. Call at start-up, before any scene file
/// is read.
void register_sound_types();
} // namespace sky
