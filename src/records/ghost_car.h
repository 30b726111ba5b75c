#pragma once
// The ghost car: the best run of the level driven again, in step with the level timer, as a
// see-through copy of the car's looks. It has no body and no collider, so it touches nothing, and
// casts no shadow. It stands at the run's first pose through the intro and the countdown (the
// timer does not run), stops whenever the timer stops (the pause panel), and goes when its run
// reached the finish.

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "records/ghost_file.h"

#include <optional>

namespace sky {
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::records {

class GhostCar : public Component {
    SKY_COMPONENT(GhostCar)
public:
    /// The saved setting, read at start: false keeps the ghost away for this level.
    bool ghostsEnabled = true;
    MaterialRef material; ///< the ghost's look; empty: a pale see-through blue
    bool playing = false; ///< a ghost was found for this level and drives
    float ghostTime = 0;  ///< the time of the run it drives

    void start() override;
    void late_update() override;
    const std::optional<GhostRecord>& record() const { return record_; }

    static void declare(TypeBuilder<GhostCar>& t);

private:
    void build_looks(int car);
    std::optional<GhostRecord> record_;
};

} // namespace sky::records
