#pragma once

namespace sky::track {
/// Registers the track's component types. Call at start-up, before any scene file is read.
void register_track_types();
} // namespace sky::track
