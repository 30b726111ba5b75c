#pragma once
// A ghost: the player car's pose through the best run of a level, sampled at a fixed rate of the
// level timer, kept in the data folder as one small file per level ("ghost-<level>.bin").
//
// The file, little-endian: "SKGH", a format version, the level index, the car index, the sample
// interval, the run's time and coins, the sample count, the samples (position x y z, rotation
// x y z w, each a 32-bit float), and a CRC-32 of everything before it. It is written under a
// temporary name and renamed into place, so a file that exists is always a whole one. A file that
// does not read back (damaged, cut short, of another version or not a ghost at all) is renamed
// aside, never deleted, and the level plays without a ghost.

#include "platform/core/math.h"
#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sky::records {

inline constexpr std::uint32_t ghost_version = 1;
/// Samples per second of level timer.
inline constexpr float ghost_rate = 25;
/// The longest run kept as a ghost: 30 minutes of samples.
inline constexpr std::uint32_t max_ghost_samples = 30 * 60 * 25;

struct GhostPose {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

struct GhostRecord {
    int level = 0;
    int car = 0;
    float interval = 1 / ghost_rate; ///< timer seconds between samples
    float time = 0;                  ///< the run's time at the finish
    int coins = 0;
    /// Sample i at timer min(i * interval, time): the last one is the car at the finish.
    std::vector<GhostPose> poses;

    /// The pose at timer `t`: between samples, interpolated; before the first, the first; after
    /// the last, the last. Needs at least one sample.
    GhostPose pose_at(float t) const;
};

/// The file's bytes for `record`.
std::string encode_ghost(const GhostRecord& record);
/// The record in `bytes`, or why they are not one (for the log line).
Result<GhostRecord> decode_ghost(std::string_view bytes);

/// The ghost file of `level` in the data folder `dir`.
std::filesystem::path ghost_path(const std::filesystem::path& dir, int level);

/// Writes the ghost of `record.level` into `dir`, replacing the one there only once the new one
/// is whole on the disk.
Status save_ghost(const std::filesystem::path& dir, const GhostRecord& record);

/// The ghost of `level` in `dir`; none when there is no file. A file that does not read back as
/// a ghost of that level is renamed to "<file>.damaged-<time>" with one log line.
std::optional<GhostRecord> load_ghost(const std::filesystem::path& dir, int level);

/// The data folder beside the saved progress; empty while progress is kept in memory.
std::filesystem::path data_folder();

} // namespace sky::records
