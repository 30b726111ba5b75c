#pragma once
// A sequence written as scene data: steps of "wait, then call", run once from start or by Play.
// Scenery, demo content and test scenes use it where a component of its own would be overkill.

#include "platform/core/binding.h"
#include "platform/core/component.h"

#include <vector>

namespace sky {

template <typename T> class TypeBuilder;

struct ScriptStep {
    double wait = 0;       ///< seconds before the call
    bool realtime = false; ///< wait in real time (runs while paused) instead of game time
    Binding call;          ///< optional: nothing is called when it has no operation
};

class ScriptedSequence : public Component {
    SKY_COMPONENT(ScriptedSequence)
public:
    bool playOnStart = true;
    std::vector<ScriptStep> steps;
    // Read-only state, for the driver and tests.
    bool playing = false;
    bool finished = false;
    int stepIndex = 0; ///< steps completed in the current run

    void start() override;
    Sequence Play();
    void Stop();

    static void declare(TypeBuilder<ScriptedSequence>& t);
};

} // namespace sky
