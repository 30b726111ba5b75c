/*
 * Links GL programs either from a driver binary found on disk or from their sources. A request is
 * hashed to a key, the key names a file, and a file that passes its checks goes to the driver;
 * otherwise the sources are compiled and the result is saved for the next run. The directory path
 * doubles as the on/off switch: while it is empty, no file is read or written. Failing to read or
 * write an entry costs a compile, while a compile or link error is returned to the caller.
 */
#include "platform/render/gl/program_cache.h"

#include "platform/core/log.h"

#include <cstdlib>
#include <cstring>
#include <epoxy/gl.h>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <unistd.h>
#include <vector>

namespace sky::gl {

namespace {

// An entry: magic, key, binary format, length, the driver's bytes, a checksum of the bytes.
constexpr char magic[8] = {'S', 'K', 'Y', 'P', 'R', 'O', 'G', '1'};
// 8 + 8 + 4 + 4 = 24 bytes. With the trailing checksum, a 100-byte binary makes a file of 24 + 100
// + 8 = 132 bytes.
constexpr size_t header_size = sizeof magic + 8 + 4 + 4;

// Passing an earlier result as `h` continues that hash, so several pieces can be hashed without
// joining them; with `n` 0, `h` comes back unchanged.
uint64_t fnv1a(const void* data, size_t n, uint64_t h = 0xcbf29ce484222325ull) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= 0x100000001b3ull;
    }
    return h;
}

// Appends the value's bytes in the machine's own order; get() reads them back the same way.
template <typename T> void put(std::vector<char>& out, T v) {
    const auto* p = reinterpret_cast<const char*>(&v);
    out.insert(out.end(), p, p + sizeof v);
}
// Copies instead of casting the pointer, since `p` need not be aligned for T.
template <typename T> T get(const char* p) {
    T v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// glGetString returns null on an error, and a std::string must not be built from null.
std::string gl_string(GLenum name) {
    const auto* s = reinterpret_cast<const char*>(glGetString(name));
    return s ? s : "";
}

// GL joins the two strings in order, so a #version line has to come from the prelude when there is
// one. The caller owns the returned shader.
Result<GLuint> compile(GLenum kind, const char* src, const char* what, const std::string& prelude) {
    GLuint s = glCreateShader(kind);
    const char* parts[2] = {prelude.c_str(), src};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetShaderInfoLog(s, sizeof buf, nullptr, buf);
        glDeleteShader(s);
        return Error{std::string("shader '") + what + "' does not compile: " + buf};
    }
    return s;
}

Result<GLuint> compile_and_link(const char* vs, const char* fs, const std::string& prelude,
                                const char* what, bool retrievable) {
    auto v = compile(GL_VERTEX_SHADER, vs, what, prelude);
    if (!v) return v.error();
    auto f = compile(GL_FRAGMENT_SHADER, fs, what, prelude);
    if (!f) {
        glDeleteShader(v.value());
        return f.error();
    }
    const GLuint p = glCreateProgram();
    // The hint takes effect at the next link, so it has to be set before glLinkProgram.
    if (retrievable) glProgramParameteri(p, GL_PROGRAM_BINARY_RETRIEVABLE_HINT, GL_TRUE);
    glAttachShader(p, v.value());
    glAttachShader(p, f.value());
    glLinkProgram(p);
    // Attached shaders are only marked for deletion here; they go when the program does, on the
    // failure path too.
    glDeleteShader(v.value());
    glDeleteShader(f.value());
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char buf[2048];
        glGetProgramInfoLog(p, sizeof buf, nullptr, buf);
        glDeleteProgram(p);
        return Error{std::string("shader '") + what + "' does not link: " + buf};
    }
    return p;
}

} // namespace

// When the driver offers no binary format, clearing `dir_` makes link() and entry() behave as if
// no directory had been given.
ProgramCache::ProgramCache(std::filesystem::path dir) : dir_(std::move(dir)) {
    if (dir_.empty()) return;
    GLint formats = 0;
    glGetIntegerv(GL_NUM_PROGRAM_BINARY_FORMATS, &formats);
    if (formats <= 0) {
        log::debug("this GL driver hands out no program binaries: shaders are compiled each run");
        dir_.clear();
        return;
    }
    driver_ = gl_string(GL_VENDOR) + '\n' + gl_string(GL_RENDERER) + '\n' + gl_string(GL_VERSION) +
              '\n' + gl_string(GL_SHADING_LANGUAGE_VERSION);
}

// Driver first, then prelude, vertex and fragment source; a change in the order would orphan the
// entries already on disk.
uint64_t ProgramCache::key(const char* vs, const char* fs, const std::string& prelude) const {
    uint64_t h = fnv1a(driver_.data(), driver_.size());
    for (const std::string_view part :
         {std::string_view(prelude), std::string_view(vs), std::string_view(fs)}) {
        h = fnv1a("\0", 1, h); // "a" + "bc" and "ab" + "c" differ
        h = fnv1a(part.data(), part.size(), h);
    }
    return h;
}

std::filesystem::path ProgramCache::entry(const char* vs, const char* fs,
                                          const std::string& prelude) const {
    if (dir_.empty()) return {};
    return dir_ / fmt::format("{:016x}.bin", key(vs, fs, prelude));
}

Result<uint32_t> ProgramCache::link(const char* vs, const char* fs, const std::string& prelude,
                                    const char* what) {
    if (dir_.empty()) {
        ++stats_.compiled;
        return compile_and_link(vs, fs, prelude, what, false);
    }
    const uint64_t k = key(vs, fs, prelude);
    // load() fills an existing program object. If it fails, that object is dropped and
    // compile_and_link() makes its own.
    const GLuint p = glCreateProgram();
    if (load(k, p)) {
        ++stats_.loaded;
        return p;
    }
    glDeleteProgram(p);
    auto linked = compile_and_link(vs, fs, prelude, what, true);
    ++stats_.compiled;
    if (linked) store(k, linked.value());
    return linked;
}

bool ProgramCache::load(uint64_t k, uint32_t program) {
    const auto file = dir_ / fmt::format("{:016x}.bin", k);
    std::ifstream in(file, std::ios::binary);
    // A missing file is an ordinary miss and does not count as rejected.
    if (!in) return false;
    const std::vector<char> data{std::istreambuf_iterator<char>(in), {}};
    auto reject = [&](const char* why) {
        log::debug("shader cache entry {} {}: compiling it again", file.string(), why);
        ++stats_.rejected;
        return false;
    };
    // The size is tested first, so the magic and the header fields below are read within the data.
    if (data.size() < header_size + 8 || std::memcmp(data.data(), magic, sizeof magic) != 0)
        return reject("is not one of ours");
    const char* p = data.data() + sizeof magic;
    if (get<uint64_t>(p) != k) return reject("belongs to other sources");
    const auto format = get<uint32_t>(p + 8);
    const auto length = get<uint32_t>(p + 12);
    // This must come before the checksum test, which reads 8 bytes at `bytes + length`. Surplus
    // bytes are refused as well.
    if (data.size() != header_size + length + 8) return reject("is cut short");
    const char* bytes = data.data() + header_size;
    if (get<uint64_t>(bytes + length) != fnv1a(bytes, length)) return reject("is damaged");
    // The driver may still refuse an intact binary, which shows only in the link status.
    glProgramBinary(program, format, bytes, static_cast<GLsizei>(length));
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    // A refused binary leaves a GL error behind, which is no error of the frame's.
    while (glGetError() != GL_NO_ERROR)
        continue;
    if (!ok) return reject("is refused by the driver");
    return true;
}

void ProgramCache::store(uint64_t k, uint32_t program) {
    GLint length = 0;
    glGetProgramiv(program, GL_PROGRAM_BINARY_LENGTH, &length);
    if (length <= 0) return;
    std::vector<char> bytes(static_cast<size_t>(length));
    GLenum format = 0;
    GLsizei got = 0;
    glGetProgramBinary(program, length, &got, &format, bytes.data());
    if (got <= 0) return;
    // The driver reports how many bytes it really wrote; only those are stored and hashed.
    bytes.resize(static_cast<size_t>(got));
    std::vector<char> out(magic, magic + sizeof magic);
    put<uint64_t>(out, k);
    put<uint32_t>(out, format);
    put<uint32_t>(out, static_cast<uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    put<uint64_t>(out, fnv1a(bytes.data(), bytes.size()));

    // Written aside and renamed into place: a run that stops half way leaves no broken entry,
    // and two runs writing at once leave one whole one.
    std::error_code ec;
    // An error here is not checked: without the directory the write below fails and is logged.
    std::filesystem::create_directories(dir_, ec);
    const auto file = dir_ / fmt::format("{:016x}.bin", k);
    auto tmp = file;
    // The process id keeps the temporary files of two running processes apart.
    tmp += fmt::format(".{}.tmp", getpid());
    {
        // The inner scope closes the stream, and so flushes it, before the rename.
        std::ofstream o(tmp, std::ios::binary | std::ios::trunc);
        o.write(out.data(), static_cast<std::streamsize>(out.size()));
        if (!o) {
            log::debug("cannot write the shader cache entry {}: shaders are compiled next run too",
                       tmp.string());
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, file, ec);
    if (ec) {
        std::filesystem::remove(tmp, ec);
        return;
    }
    ++stats_.written;
}

// A variable that is set but empty counts as unset. An empty result, given to ProgramCache, turns
// the cache off.
std::filesystem::path default_program_cache_dir() {
    if (const char* x = std::getenv("XDG_CACHE_HOME"); x && *x)
        return std::filesystem::path(x) / "skyway" / "shaders";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "skyway" / "shaders";
    return {};
}

} // namespace sky::gl
