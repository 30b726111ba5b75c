#pragma once
// The game's icon for the desktop's menu, drawn in code: a dusk sky in a rounded square, the sun
// low over it and a skyway ramp sweeping up across it.

#include "platform/render/texture.h"

namespace sky::settings {

/// The icon, `size` pixels a side (16 and up), with soft edges.
Image desktop_icon(int size = 256);

} // namespace sky::settings
