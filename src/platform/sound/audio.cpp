#include "platform/sound/audio.h"

#include "platform/sound/audio_source.h"
#include "platform/sound/resample.h"

#include <algorithm>
#include <cmath>

namespace sky {

AudioBackend::Voice NullAudio::play(const AudioClip& clip, float volume, bool loop) {
    const Voice v = next_++;
    voices_[v] = State{&clip, std::clamp(volume, 0.0f, 1.0f), loop, 0};
    return v;
}

void NullAudio::set_volume(Voice v, float volume) {
    auto it = voices_.find(v);
    if (it != voices_.end()) it->second.volume = std::clamp(volume, 0.0f, 1.0f);
}

void NullAudio::set_pitch(Voice v, float pitch) {
    auto it = voices_.find(v);
    if (it != voices_.end())
        it->second.pitch =
            std::isfinite(pitch) ? std::clamp(pitch, sound::min_pitch, sound::max_pitch) : 1.0f;
}

void NullAudio::update(double real_seconds) {
    for (auto it = voices_.begin(); it != voices_.end();) {
        State& s = it->second;
        const double len = s.clip->length_seconds();
        s.position += real_seconds * s.pitch;
        if (s.position >= len) {
            if (!s.loop || len <= 0) {
                it = voices_.erase(it);
                continue;
            }
            s.position = std::fmod(s.position, len);
        }
        ++it;
    }
}

const NullAudio::State* NullAudio::state(Voice v) const {
    auto it = voices_.find(v);
    return it == voices_.end() ? nullptr : &it->second;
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
