/*
 * Ties a component to at most one voice of the current backend. Enabling lists the source for
 * AudioSystem, which then carries its volume and pitch to the voice; disabling stops the sound and
 * takes it off the list.
 */
#include "platform/sound/audio_source.h"

#include "platform/core/reflect.h"

#include <algorithm>

namespace sky {

namespace {
std::vector<AudioSource*>& active() {
    static std::vector<AudioSource*> v;
    return v;
}
} // namespace

const std::vector<AudioSource*>& AudioSource::all_active() {
    return active();
}

void AudioSource::Play() {
    AudioBackend& b = sound::current();
    // The old voice is stopped even if there is no clip to follow it; otherwise it would play on
    // with no source holding its number.
    if (voice_) b.stop(voice_);
    voice_ = 0;
    if (!clip) return;
    voice_ = b.play(*clip, std::clamp(volume, 0.0f, 1.0f), loop);
    // Voices start at pitch 1, so only another value needs sending.
    if (voice_ && pitch != 1) b.set_pitch(voice_, pitch);
}

void AudioSource::Stop() {
    if (voice_) sound::current().stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    return voice_ && sound::current().playing(voice_);
}

void AudioSource::on_enable() {
    if (std::find(active().begin(), active().end(), this) == active().end())
        active().push_back(this);
    if (playOnAwake) Play();
}

void AudioSource::on_disable() {
    Stop();
    std::erase(active(), this);
}

void AudioSource::declare(TypeBuilder<AudioSource>& t) {
    t.field("clip", &AudioSource::clip)
        .field("volume", &AudioSource::volume)
        .field("pitch", &AudioSource::pitch)
        .field("loop", &AudioSource::loop)
        .field("playOnAwake", &AudioSource::playOnAwake)
        .op("Play", &AudioSource::Play)
        .op("Stop", &AudioSource::Stop);
}

} // namespace sky
