/*
 * Lists the enabled lights and the command buffers attached to each: on_enable() and on_disable()
 * put a light in and out of the one list that all_active() returns.
 */
#include "platform/render/light.h"

#include "platform/core/reflect.h"
#include "platform/render/active_list.h"

namespace sky {

using Lights = detail::ActiveList<Light>;

const std::vector<Light*>& Light::all_active() {
    return Lights::list();
}
void Light::on_enable() {
    Lights::add(this);
}
void Light::on_disable() {
    Lights::remove(this);
}

void Light::add_command_buffer(LightEvent event, CommandBufferRef cb) {
    // A null buffer or an event and buffer pair already held is ignored; the same buffer may still
    // hang on two events.
    if (!cb) return;
    for (auto& [e, b] : buffers_)
        if (e == event && b == cb) return;
    buffers_.emplace_back(event, std::move(cb));
}

void Light::remove_command_buffer(LightEvent event, const CommandBufferRef& cb) {
    std::erase_if(buffers_, [&](const auto& p) { return p.first == event && p.second == cb; });
}

void Light::declare(TypeBuilder<Light>& t) {
    t.field("type", &Light::type)
        .field("color", &Light::color)
        .field("intensity", &Light::intensity)
        .field("range", &Light::range)
        .field("shadows", &Light::shadows);
}

} // namespace sky
