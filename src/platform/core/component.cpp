/*
 * Forwards a component's requests to its object, its engine and the engine's scheduler, and keeps
 * on_enable and on_disable paired. Everything is reached through object_: active_and_enabled,
 * set_enabled and describe accept it being null, while transform, engine and the sequence and
 * delayed-call methods need an attached component. Operations to be run by name are first looked
 * up in the component's TypeInfo.
 */
#include "platform/core/component.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"

namespace sky {

Component::~Component() = default;

Transform& Component::transform() const {
    return object_->transform();
}

Engine& Component::engine() const {
    return object_->engine();
}

bool Component::active_and_enabled() const {
    return enabled_ && !dying_ && object_ && object_->active_in_hierarchy();
}

void Component::set_enabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    // Noted before the early return below, so enabling on an inactive object counts too.
    if (on && object_) object_->engine().note_enabled();
    if (!object_ || !object_->active_in_hierarchy() || dying_) return;
    // enable_called_ flips before the callback runs, so a set_enabled(false) made inside on_enable
    // still gets its on_disable.
    if (on && !enable_called_) {
        enable_called_ = true;
        guarded(this, "on_enable", [&] { on_enable(); });
    } else if (!on && enable_called_) {
        enable_called_ = false;
        guarded(this, "on_disable", [&] { on_disable(); });
    }
}

uint64_t Component::start_sequence(Sequence seq, std::string name) {
    // Only the object's activity counts here, not enabled_: a disabled component on an active
    // object can start sequences.
    if (!object_->active_in_hierarchy() || dying_) {
        log::warn("{}: sequence '{}' not started: the object is inactive", describe(), name);
        return 0;
    }
    return engine().scheduler().start(*this, std::move(seq), std::move(name));
}

uint64_t Component::start_sequence(std::string_view op) {
    const OpInfo* info = type().find_op(op);
    if (!info || !info->sequence) {
        log::error("{}: no sequence operation '{}'", describe(), op);
        return 0;
    }
    info->call(*this, {});
    return 0;
}

void Component::stop_sequence(uint64_t id) {
    engine().scheduler().stop(id);
}
void Component::stop_sequence(std::string_view name) {
    engine().scheduler().stop(*this, name);
}
void Component::stop_all_sequences() {
    engine().scheduler().stop(*this);
}
bool Component::sequence_running(std::string_view name) const {
    return engine().scheduler().count(*this, name) > 0;
}

void Component::invoke(std::string op, double delay) {
    // Checked now, so a wrong name is logged at the call and not after the delay.
    if (!type().find_op(op)) {
        log::error("{}: delayed call of unknown operation '{}'", describe(), op);
        return;
    }
    engine().scheduler().invoke(*this, std::move(op), delay);
}
void Component::cancel_invoke(std::string_view op) {
    engine().scheduler().cancel(*this, op);
}
void Component::cancel_invoke() {
    engine().scheduler().cancel(*this);
}
bool Component::is_invoking(std::string_view op) const {
    return engine().scheduler().invoking(*this, op);
}

std::string Component::describe() const {
    return (object_ ? object_->path() : std::string("?")) + ":" + (type_ ? type_->name : "?");
}

} // namespace sky
