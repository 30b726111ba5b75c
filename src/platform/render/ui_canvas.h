#pragma once
// The UI canvases as the renderer draws them: each visible element of every canvas, bottom canvas
// first, turned into draw items (images, text, sliders' track, fill and knob, joysticks' base and
// knob).

#include "platform/render/ui_draw_list.h"

namespace sky {

class Engine;

/// Appends the draw items of every canvas for a window of `list.screen` pixels.
void add_canvas_items(const Engine& engine, UiDrawList& list);

} // namespace sky
