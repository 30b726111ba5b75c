/*
 * Stores a level's best run as a checksummed binary file and plays its poses back by time. Saving
 * encodes the record, writes it to a temporary file, flushes that and renames it over the old
 * ghost. Loading reads the file into memory and lets decode_ghost check length, checksum and
 * values; a rejected file is moved out of the way by set_aside. encode_ghost and decode_ghost must
 * keep the same field order, since nothing in the file names the fields.
 */
#include "records/ghost_file.h"

#include "platform/core/log.h"
#include "platform/prefs/store.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <fmt/format.h>
#include <fmt/std.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace sky::records {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view magic = "SKGH";
// magic, version, level, car, interval, time, coins, count
constexpr size_t header_size = 4 + 7 * 4;
// Three position and four rotation floats. decode_ghost derives the exact file length from this,
// so it has to change together with the pose loop in encode_ghost.
constexpr size_t pose_size = 7 * 4;
constexpr size_t crc_size = 4;

std::uint32_t crc32(std::string_view bytes) {
    // Built on the first call and then kept. Entry i is the result of pushing byte value i through
    // eight single-bit steps, which lets the loop below take a whole byte at a time.
    static const std::array<std::uint32_t, 256> table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    std::uint32_t c = 0xFFFFFFFFu;
    for (const char ch : bytes)
        c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFFu] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void put_u32(std::string& out, std::uint32_t v) {
    // Shifting, rather than copying memory, puts the low byte first on any host: 1 becomes the
    // bytes 1, 0, 0, 0.
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xFFu));
}
void put_f32(std::string& out, float f) {
    std::uint32_t v;
    // Copies the bit pattern, so a float reads back exactly as it was written.
    std::memcpy(&v, &f, 4);
    put_u32(out, v);
}

// Reads the fields that follow the magic, in order.
class Reader {
public:
    // Reads are not bounds-checked: the caller must know that the bytes are there. A different
    // start position lets decode_ghost read the checksum at the end.
    explicit Reader(std::string_view b, size_t at = magic.size()) : b_(b), at_(at) {}
    std::uint32_t u32() {
        std::uint32_t v = 0;
        // The inner cast to an unsigned byte matters where char is signed: a byte of 0x80 or more
        // would otherwise extend its sign into the higher bits.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(b_[at_ + i])) << (8 * i);
        at_ += 4;
        return v;
    }
    std::int32_t i32() { return static_cast<std::int32_t>(u32()); }
    float f32() {
        const std::uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }

private:
    std::string_view b_;
    size_t at_;
};

std::string timestamp() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm tm{};
    // UTC, so the name does not depend on the time zone. Two calls within one second give the same
    // text, which set_aside resolves with a number.
    gmtime_r(&now, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%SZ", &tm);
    return buf;
}

// Renames FILE to a free "<file>.damaged-<time>[-n]" name, never over another file.
Result<fs::path> set_aside(const fs::path& file) {
    const std::string stem = file.native() + ".damaged-" + timestamp();
    // The plain name comes first, then "-2" up to "-999"; only a name already taken moves on to
    // the next number.
    for (int n = 1; n < 1000; ++n) {
        const fs::path target = n == 1 ? fs::path(stem) : fs::path(fmt::format("{}-{}", stem, n));
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
            return target;
        if (errno == EEXIST) continue;
        if (errno == EINVAL || errno == ENOSYS) { // no RENAME_NOREPLACE here: link() refuses too
            // The file has both names until the unlink, so at no point is it without one.
            if (::link(file.c_str(), target.c_str()) == 0) {
                ::unlink(file.c_str());
                return target;
            }
            if (errno == EEXIST) continue;
        }
        return Error{std::strerror(errno)};
    }
    return Error{"no free name"};
}

bool write_all(int fd, std::string_view bytes) {
    size_t done = 0;
    // A write may take only part of the bytes or be interrupted by a signal, so the loop carries
    // on from what was really written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

GhostPose GhostRecord::pose_at(float t) const {
    // The negated test also sends a NaN time to the first pose, before it could reach the
    // conversion to an index.
    if (poses.size() < 2 || !(t > 0)) return poses.front();
    const double dt = interval;
    const double at = static_cast<double>(t) / dt;
    const size_t i = static_cast<size_t>(std::floor(at));
    if (i + 1 >= poses.size()) return poses.back();
    // The last sample is the finish, which may come sooner than a whole interval after the one
    // before it.
    const double t0 = static_cast<double>(i) * dt;
    // With interval 0.04 and time 0.1 the samples lie at 0, 0.04, 0.08 and 0.1. For t = 0.09, i is
    // 2, t0 is 0.08 and t1 is 0.1 instead of 0.12, so f is 0.5.
    const double t1 = std::min(static_cast<double>(i + 1) * dt, static_cast<double>(time));
    const float f =
        t1 > t0
            ? static_cast<float>(std::clamp((static_cast<double>(t) - t0) / (t1 - t0), 0.0, 1.0))
            : 1.0f;
    const GhostPose& a = poses[i];
    const GhostPose& b = poses[i + 1];
    return {glm::mix(a.position, b.position, f), glm::slerp(a.rotation, b.rotation, f)};
}

std::string encode_ghost(const GhostRecord& r) {
    std::string out;
    out.reserve(header_size + r.poses.size() * pose_size + crc_size);
    out.append(magic);
    put_u32(out, ghost_version);
    put_u32(out, static_cast<std::uint32_t>(r.level));
    put_u32(out, static_cast<std::uint32_t>(r.car));
    put_f32(out, r.interval);
    put_f32(out, r.time);
    put_u32(out, static_cast<std::uint32_t>(r.coins));
    put_u32(out, static_cast<std::uint32_t>(r.poses.size()));
    for (const GhostPose& p : r.poses) {
        put_f32(out, p.position.x);
        put_f32(out, p.position.y);
        put_f32(out, p.position.z);
        put_f32(out, p.rotation.x);
        put_f32(out, p.rotation.y);
        put_f32(out, p.rotation.z);
        put_f32(out, p.rotation.w);
    }
    // The checksum covers the magic and the header as well as the poses, so it must be appended
    // last.
    put_u32(out, crc32(out));
    return out;
}

Result<GhostRecord> decode_ghost(std::string_view bytes) {
    if (bytes.size() < magic.size() || bytes.substr(0, magic.size()) != magic)
        return Error{"it is not a ghost file"};
    // At least 36 bytes are needed; past this check the fixed header fields can be read without
    // running off the end.
    if (bytes.size() < header_size + crc_size) return Error{"it is cut short"};
    Reader in(bytes);
    if (const std::uint32_t v = in.u32(); v != ghost_version)
        return Error{fmt::format("it is of version {}, not {}", v, ghost_version)};
    GhostRecord r;
    r.level = in.i32();
    r.car = in.i32();
    r.interval = in.f32();
    r.time = in.f32();
    r.coins = in.i32();
    const std::uint32_t count = in.u32();
    // Checked before the count is used for a length or an allocation, so a damaged count cannot
    // ask for more than 45000 samples.
    if (count > max_ghost_samples) return Error{fmt::format("it claims {} samples", count)};
    // Two samples give 32 + 2 * 28 + 4 = 92 bytes, and only exactly that length is accepted.
    const size_t expected = header_size + size_t{count} * pose_size + crc_size;
    if (bytes.size() < expected) return Error{"it is cut short"};
    if (bytes.size() > expected) return Error{"it has bytes after its end"};
    const std::string_view body = bytes.substr(0, expected - crc_size);
    if (Reader(bytes, body.size()).u32() != crc32(body))
        return Error{"its checksum does not match"};
    if (count == 0) return Error{"it holds no samples"};
    // The negated comparison rejects a NaN interval as well as zero and negative ones; pose_at
    // divides by it.
    if (!(r.interval > 0) || !std::isfinite(r.interval) || !std::isfinite(r.time) || r.time < 0)
        return Error{"its timing is not a run's"};
    r.poses.resize(count);
    for (GhostPose& p : r.poses) {
        // Braces evaluate their items from left to right, which keeps the reads in file order;
        // function call arguments would not promise that.
        p.position = {in.f32(), in.f32(), in.f32()};
        const float x = in.f32(), y = in.f32(), z = in.f32(), w = in.f32();
        p.rotation = Quat(w, x, y, z);
        const float len = glm::length(p.rotation);
        // Interpolation expects unit rotations, so a length more than 0.001 away from 1 is
        // refused. The finite checks catch NaN and infinity in any component.
        if (!std::isfinite(len) || !std::isfinite(glm::length(p.position)) ||
            std::abs(len - 1) > 1e-3f)
            return Error{"it holds a pose no car can have"};
    }
    return r;
}

fs::path ghost_path(const fs::path& dir, int level) {
    return dir / fmt::format("ghost-{}.bin", level);
}

Status save_ghost(const fs::path& dir, const GhostRecord& record) {
    const fs::path file = ghost_path(dir, record.level);
    // In the same folder as the final file, because a rename can replace a file in one step only
    // within one file system.
    const fs::path temp = file.native() + ".saving";
    const std::string bytes = encode_ghost(record);
    const int fd =
        ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) return Error{fmt::format("cannot write {}: {}", temp, std::strerror(errno))};
    const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    // The rename is tried only after the bytes were written and flushed; on any failure the old
    // ghost stays in place and the temporary file is removed.
    if (!written || ::rename(temp.c_str(), file.c_str()) != 0) {
        const int why = written ? errno : err;
        ::unlink(temp.c_str());
        return Error{fmt::format("cannot write {}: {}", file, std::strerror(why))};
    }
    // The rename itself reaches the disk only with the folder.
    if (const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Status::success();
}

std::optional<GhostRecord> load_ghost(const fs::path& dir, int level) {
    const fs::path file = ghost_path(dir, level);
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened counts as no ghost and is neither logged nor renamed.
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    in.close();
    // An empty file arrives as an empty string, fails the magic check and is set aside like any
    // other damaged one.
    Result<GhostRecord> r = decode_ghost(bytes.str());
    std::string problem;
    if (!r.ok())
        problem = r.error().message;
    else if (r.value().level != level)
        problem = fmt::format("it is the ghost of level index {}", r.value().level);
    if (problem.empty()) return std::move(r).value();
    Result<fs::path> moved = set_aside(file);
    if (moved.ok())
        log::warn("Ghost: {} is set aside as {} ({}); the level plays without a ghost", file,
                  moved.value().filename(), problem);
    else
        log::warn("Ghost: {} ({}) could not be set aside: {}; the level plays without a ghost",
                  file, problem, moved.error().message);
    return std::nullopt;
}

fs::path data_folder() {
    // The parent of an empty path is empty too, so a caller can test the result with empty().
    return prefs::current().file().parent_path();
}

} // namespace sky::records
