/*
 * Keeps the silent backend's voices, holds the one installed backend, and passes the sources'
 * settings to it each frame. A voice is found by binary search on its number, so the list has to
 * stay sorted through play, stop and update. AudioSystem sets volumes and pitches before advancing
 * the clock, so a frame's time runs at that frame's pitch.
 */
#include "platform/sound/audio.h"

#include "platform/sound/audio_source.h"
#include "platform/sound/resample.h"

#include <algorithm>
#include <cmath>

namespace sky {

AudioBackend::Voice NullAudio::play(const AudioClip& clip, float volume, bool loop) {
    const Voice v = next_++;
    // Numbers only grow, so appending keeps the list sorted. The clip is held by address and has
    // to outlive its voice.
    voices_.emplace_back(v, State{&clip, std::clamp(volume, 0.0f, 1.0f), loop, 0});
    return v;
}

namespace {
template <typename List> auto voice_at(List& voices, AudioBackend::Voice v) {
    auto it = std::lower_bound(voices.begin(), voices.end(), v,
                               [](const auto& e, AudioBackend::Voice x) { return e.first < x; });
    return it != voices.end() && it->first == v ? it : voices.end();
}
} // namespace

NullAudio::State* NullAudio::find(Voice v) {
    auto it = voice_at(voices_, v);
    return it == voices_.end() ? nullptr : &it->second;
}

const NullAudio::State* NullAudio::state(Voice v) const {
    auto it = voice_at(voices_, v);
    return it == voices_.end() ? nullptr : &it->second;
}

void NullAudio::stop(Voice v) {
    if (auto it = voice_at(voices_, v); it != voices_.end()) voices_.erase(it);
}

void NullAudio::set_volume(Voice v, float volume) {
    if (State* s = find(v)) s->volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudio::set_pitch(Voice v, float pitch) {
    // clamp would let a NaN through into the position, so a pitch that is not finite becomes 1.
    if (State* s = find(v))
        s->pitch =
            std::isfinite(pitch) ? std::clamp(pitch, sound::min_pitch, sound::max_pitch) : 1.0f;
}

void NullAudio::update(double real_seconds) {
    // Kept in order, the voices that ended squeezed out as it goes.
    size_t kept = 0;
    for (size_t i = 0; i < voices_.size(); ++i) {
        State& s = voices_[i].second;
        const double len = s.clip->length_seconds();
        s.position += real_seconds * s.pitch;
        if (s.position >= len) {
            // An empty clip ends even when looped; fmod by a length of 0 would give NaN.
            if (!s.loop || len <= 0) continue;
            // Keeps the overshoot: in a 2 s clip, 1.9 s plus 0.3 s continues at 0.2 s, even after
            // a step of several lengths.
            s.position = std::fmod(s.position, len);
        }
        if (kept != i) voices_[kept] = voices_[i];
        ++kept;
    }
    voices_.resize(kept);
}

namespace sound {
namespace {
std::unique_ptr<AudioBackend>& slot() {
    static std::unique_ptr<AudioBackend> b;
    return b;
}
} // namespace

void install(std::unique_ptr<AudioBackend> b) {
    slot() = std::move(b);
}

AudioBackend& current() {
    // Made on first use, and again after install(nullptr), so callers always get a backend.
    if (!slot()) slot() = std::make_unique<NullAudio>();
    return *slot();
}
} // namespace sound

void AudioSystem::render() {
    AudioBackend& b = sound::current();
    for (AudioSource* s : AudioSource::all_active())
        if (s->voice()) {
            b.set_volume(s->voice(), s->volume);
            b.set_pitch(s->voice(), s->pitch);
        }
    b.update(engine_.clock().unscaled_delta);
}

} // namespace sky
