/*
 * Makes clip samples on demand and keeps the clips by name. Registering a clip stores only its
 * generator; the first call to samples runs it. Scene values are checked against the same library,
 * so add_builtin_clips has to run before scenes naming those clips are checked.
 */
#include "platform/sound/clip.h"

#include "platform/sound/synth.h"

namespace sky {

const std::vector<int16_t>& AudioClip::samples() const {
    // The flag is read with acquire: a thread that sees it set also sees the filled samples.
    if (made_.load(std::memory_order_acquire)) return samples_;
    // Threads arriving together wait here while one runs the generator. If it throws, the flag
    // stays unset and the next call tries again.
    std::call_once(once_, [this] {
        samples_ = make_();
        made_.store(true, std::memory_order_release);
    });
    return samples_;
}

ClipLibrary& ClipLibrary::global() {
    static ClipLibrary lib;
    return lib;
}

ClipRef ClipLibrary::add(std::string name, AudioClip::Generator make) {
    // The name is copied here because the next line moves it into the map. Adding a name again
    // replaces the entry, while holders of the old clip keep it.
    auto clip = std::make_shared<const AudioClip>(name, std::move(make));
    clips_[std::move(name)] = clip;
    return clip;
}

ClipRef ClipLibrary::find(std::string_view name) const {
    auto it = clips_.find(name);
    return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> ClipLibrary::names() const {
    std::vector<std::string> out;
    for (auto& [n, c] : clips_)
        out.push_back(n);
    return out;
}

void add_builtin_clips() {
    static bool done = false;
    if (done) return;
    done = true;
    ClipLibrary& lib = ClipLibrary::global();
    for (const synth::Recipe& r : synth::recipes())
        lib.add(r.name, r.make);
}

Status FieldCodec<ClipRef>::check(const Json& v, const CheckContext&) {
    if (v.is_null()) return {};
    if (!v.is_string())
        return Error{"expected a sound clip name or null, got " + detail::json_kind(v)};
    if (ClipLibrary::global().find(v.get<std::string>())) return {};
    std::string known;
    for (auto& n : ClipLibrary::global().names())
        known += (known.empty() ? "" : ", ") + n;
    return Error{"no sound clip named '" + v.get<std::string>() + "' (known: " + known + ")"};
}

} // namespace sky
