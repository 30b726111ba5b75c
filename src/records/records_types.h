#pragma once

namespace sky::records {
/// Registers the best times' and ghosts' component types. Call at start-up, before any scene
/// file is read.
void register_records_types();
} // namespace sky::records
