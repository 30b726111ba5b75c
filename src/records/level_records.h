#pragma once
// The records of the level being played: the recorder that samples the player car's pose at a
// fixed rate of the level timer, and, when the level is completed, the best time kept or beaten,
// the completion panel's word on it, and the ghost of a new best saved in the data folder.

#include "platform/core/component.h"
#include "platform/core/hook.h"
#include "platform/core/object.h"
#include "records/ghost_file.h"

namespace sky {
class Text;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::level {
struct LevelCompletion;
} // namespace sky::level

namespace sky::records {

class LevelRecords : public Component {
    SKY_COMPONENT(LevelRecords)
public:
    Ref<Text> bestTimeLabel; ///< on the completion panel: a new best and by how much, or the best
    bool newBest = false;    ///< the completion of this level set a new best
    int samples = 0;         ///< poses recorded so far in this level
    bool ghostSaved = false; ///< the new best's ghost reached the data folder

    void start() override;
    void late_update() override;
    /// The run so far, as it would be saved.
    const GhostRecord& run() const { return run_; }

    static void declare(TypeBuilder<LevelRecords>& t);

private:
    void sample(float timer, const GhostPose& pose);
    void completed(const level::LevelCompletion& c);

    HookHandle completion_;
    GhostRecord run_;
    bool have_previous_ = false;
    float previous_time_ = 0;
    GhostPose previous_;
    bool too_long_ = false; ///< the run outgrew a ghost: its best time counts, its ghost is dropped
    bool done_ = false;     ///< the level is completed: nothing more is recorded
};

} // namespace sky::records
