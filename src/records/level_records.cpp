#include "records/level_records.h"

#include "level/game_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/ui/text.h"
#include "records/best_times.h"

#include <fmt/std.h>

namespace sky::records {

namespace {
GhostPose pose_of(const GameObject& car) {
    return {car.transform().position(), car.transform().rotation()};
}
} // namespace

void LevelRecords::start() {
    level::GameManager* game = level::GameManager::instance.get();
    if (!game) {
        log::warn("LevelRecords: no level controller in this scene; nothing is recorded");
        return;
    }
    completion_ = game->completed.add([this](const level::LevelCompletion& c) { completed(c); });
}

// Runs after the level controller's update, so the timer already holds this frame's value.
void LevelRecords::late_update() {
    if (done_) return;
    level::GameManager* game = level::GameManager::instance.get();
    GameObject* car = game ? game->selectedVehicle.get() : nullptr;
    if (!car || game->levelComplete) return;
    sample(game->timer, pose_of(*car));
}

void LevelRecords::sample(float timer, const GhostPose& pose) {
    // Sample k stands for timer k * interval: it is taken between the frames on either side of
    // that moment. Until the timer runs (the intro, the countdown) only the latest pose is kept,
    // so the first sample is where the car stood when the player got control.
    const double dt = run_.interval;
    while (!too_long_ && timer > 0) {
        const double due = static_cast<double>(run_.poses.size()) * dt;
        if (due > static_cast<double>(timer)) break;
        if (run_.poses.size() >= max_ghost_samples) {
            too_long_ = true;
            log::info("LevelRecords: the run is longer than a ghost keeps; it will have none");
            break;
        }
        GhostPose p = pose;
        if (have_previous_ && timer > previous_time_) {
            const float f = static_cast<float>((due - static_cast<double>(previous_time_)) /
                                               static_cast<double>(timer - previous_time_));
            if (f <= 0) {
                p = previous_;
            } else if (f < 1) {
                p.position = glm::mix(previous_.position, pose.position, f);
                p.rotation = glm::slerp(previous_.rotation, pose.rotation, f);
            }
        }
        run_.poses.push_back(p);
    }
    samples = static_cast<int>(run_.poses.size());
    previous_time_ = timer;
    previous_ = pose;
    have_previous_ = true;
}

void LevelRecords::completed(const level::LevelCompletion& c) {
    level::GameManager* game = level::GameManager::instance.get();
    if (GameObject* car = game ? game->selectedVehicle.get() : nullptr) {
        const GhostPose at_finish = pose_of(*car);
        sample(c.time, at_finish);
        // The run ends with the car at the finish, however soon after the last sample it came.
        if (!too_long_ && !run_.poses.empty() && run_.poses.size() < max_ghost_samples &&
            static_cast<double>(run_.poses.size() - 1) * run_.interval <
                static_cast<double>(c.time))
            run_.poses.push_back(at_finish);
    }
    done_ = true;

    const BestUpdate best = record_completion(c.level, c.time, c.coins);
    newBest = best.new_best;
    if (Text* label = bestTimeLabel.get()) label->text = completion_text(best, c.time);
    if (!best.new_best) return;

    run_.level = c.level;
    run_.car = game ? game->vehicleIndex : 0;
    run_.time = c.time;
    run_.coins = c.coins;
    if (too_long_ || run_.poses.empty()) return;
    const std::filesystem::path dir = data_folder();
    if (dir.empty()) {
        log::info("LevelRecords: progress is kept in memory, so the ghost of level {} is not saved",
                  c.level);
        return;
    }
    if (Status s = save_ghost(dir, run_); !s.ok()) {
        log::warn("LevelRecords: the ghost of level {} is not saved: {}", c.level,
                  s.error().message);
        return;
    }
    ghostSaved = true;
}

void LevelRecords::declare(TypeBuilder<LevelRecords>& t) {
    t.field("bestTimeLabel", &LevelRecords::bestTimeLabel)
        .field("newBest", &LevelRecords::newBest)
        .field("samples", &LevelRecords::samples)
        .field("ghostSaved", &LevelRecords::ghostSaved);
}

} // namespace sky::records
