#pragma once
// Linking GL programs, and keeping the linked programs on disk between runs so that a second
// launch compiles no shader. One file a program, named by a hash of the GL driver (vendor,
// renderer and version) and of the program's sources: another driver or changed sources simply
// look for another file. An entry that is damaged, or that the driver no longer takes, is ignored
// and written again from a fresh compile.

#include "platform/core/result.h"

#include <cstdint>
#include <filesystem>
#include <string>

namespace sky::gl {

class ProgramCache {
public:
    struct Stats {
        int loaded = 0;   ///< programs taken from the cache
        int compiled = 0; ///< programs compiled from their sources
        int rejected = 0; ///< entries found damaged or refused by the driver
        int written = 0;  ///< entries written
    };

    /// Keeps programs in `dir` (made when first written); an empty `dir` keeps nothing. Needs the
    /// GL context current, to ask the driver who it is.
    explicit ProgramCache(std::filesystem::path dir = {});

    /// A linked program of `prelude` + `vs` and `prelude` + `fs`, or why it does not compile or
    /// link (`what` names it in the message).
    Result<uint32_t> link(const char* vs, const char* fs, const std::string& prelude,
                          const char* what);

    const std::filesystem::path& dir() const { return dir_; }
    const Stats& stats() const { return stats_; }
    /// The file that holds the program of these sources.
    std::filesystem::path entry(const char* vs, const char* fs, const std::string& prelude) const;

private:
    uint64_t key(const char* vs, const char* fs, const std::string& prelude) const;
    bool load(uint64_t key, uint32_t program);
    void store(uint64_t key, uint32_t program);

    std::filesystem::path dir_;
    std::string driver_; ///< vendor, renderer and version of the GL driver
    Stats stats_;
};

/// `$XDG_CACHE_HOME/skyway/shaders`, else `~/.cache/skyway/shaders`; empty when neither is known.
std::filesystem::path default_program_cache_dir();

} // namespace sky::gl
