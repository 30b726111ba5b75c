/*
 * Plays clips through SDL2_mixer by looping a silent chunk on a channel and writing the real
 * samples over it in an effect callback. The main side fills a Feed before starting its channel;
 * the audio thread then advances the cursor and raises done at the end. update halts such channels
 * and frees them. Volume goes to the mixer, while pitch reaches the callback through an atomic.
 */
#include "platform/sound/mixer_audio.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cmath>
#include <cstring>

namespace sky {

Result<std::unique_ptr<MixerAudio>> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Error{std::string("no sound device: ") + SDL_GetError()};
    if (Mix_OpenAudio(AudioClip::sample_rate, AUDIO_S16SYS, 2, 1024) != 0) {
        // Copied before the shutdown below, which could replace the error text.
        std::string why = Mix_GetError();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{"no sound device: " + why};
    }
    Mix_AllocateChannels(channels);
    auto m = std::unique_ptr<MixerAudio>(new MixerAudio());
    int rate = 0, chans = 0;
    Uint16 format = 0;
    // The device may run at another rate or channel count than requested; feed has to write what
    // the mixer really uses.
    if (Mix_QuerySpec(&rate, &format, &chans) && rate > 0 && chans > 0) {
        m->device_rate_ = rate;
        m->device_channels_ = chans;
    }
    // About a tenth of a second of silence: the feed fills it in whatever pieces the mixer asks.
    m->silence_.assign(static_cast<size_t>(4096 * m->device_channels_), 0);
    // The chunk points at the vector's memory without copying it, so silence_ must not be resized
    // while the chunk is in use.
    m->silent_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(m->silence_.data()),
                                   static_cast<Uint32>(m->silence_.size() * sizeof(int16_t)));
    // The message is built first, then m's destructor closes the device.
    if (!m->silent_) return Error{std::string("no sound device: ") + Mix_GetError()};
    return m;
}

MixerAudio::~MixerAudio() {
    // All channels stop before the chunk they play is freed.
    Mix_HaltChannel(-1);
    if (silent_) Mix_FreeChunk(silent_);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "?";
}

// On the audio thread: the channel's share of the mix, written over its silent chunk.
void MixerAudio::feed(int, void* stream, int bytes, void* data) {
    Feed& f = *static_cast<Feed*>(data);
    // One frame holds a sample for each channel: 4096 bytes in stereo are 4096 / 2 / 2 = 1024
    // frames.
    const size_t frames = static_cast<size_t>(bytes) / sizeof(int16_t) / f.channels;
    auto* out = static_cast<int16_t*>(stream);
    if (!f.samples || f.done.load(std::memory_order_relaxed)) {
        std::fill(out, out + frames * f.channels, int16_t{0});
        return;
    }
    // Pitch is read once per block, so a change is heard from the next block on.
    const double step = f.rate * f.pitch.load(std::memory_order_relaxed);
    sound::resample(*f.samples, step, f.loop, f.cursor, out, frames, f.channels);
    if (f.cursor.done) f.done.store(true, std::memory_order_relaxed);
}

int MixerAudio::channel_of(Voice v) const {
    // 0 marks a free channel in owner_, so a search for it would find one.
    if (!v) return -1;
    for (int ch = 0; ch < channels; ++ch)
        if (owner_[ch] == v) return ch;
    return -1;
}

AudioBackend::Voice MixerAudio::play(const AudioClip& clip, float volume, bool loop) {
    // A finished channel keeps looping its silence and counts as busy until halted, so ended
    // voices are cleared before looking for room.
    update(0);
    // A free channel runs no effect, so its feed can be set up before the effect is hung on it
    // and the channel started.
    const int ch = Mix_GroupAvailable(-1);
    if (ch < 0 || ch >= channels) {
        log::debug("sound '{}' skipped: every channel is busy", clip.name());
        return 0;
    }
    Feed& f = feeds_[static_cast<size_t>(ch)];
    // Asking for the samples here has them generated on this thread, not during the audio
    // callback. Only their address is kept, so the clip has to outlive the voice.
    f.samples = &clip.samples();
    f.loop = loop;
    // Source samples per device frame: 44100 / 48000 = 0.91875 on a 48 kHz device.
    f.rate = static_cast<double>(AudioClip::sample_rate) / device_rate_;
    f.channels = device_channels_;
    f.pitch.store(1);
    f.done.store(false);
    f.cursor = {};
    Mix_UnregisterAllEffects(ch);
    // The mixer takes whole steps up to MIX_MAX_VOLUME, so the scaled value is rounded.
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    if (!Mix_RegisterEffect(ch, &MixerAudio::feed, nullptr, &f) ||
        Mix_PlayChannel(ch, silent_, -1) != ch) {
        log::warn("sound '{}' cannot be played: {}", clip.name(), Mix_GetError());
        Mix_HaltChannel(ch);
        return 0;
    }
    // The channel gets an owner only once it really plays; a failed start leaves it free.
    owner_[ch] = next_++;
    return owner_[ch];
}

void MixerAudio::stop(Voice v) {
    const int ch = channel_of(v);
    if (ch < 0) return;
    Mix_HaltChannel(ch);
    owner_[ch] = 0;
}

void MixerAudio::set_volume(Voice v, float volume) {
    const int ch = channel_of(v);
    if (ch >= 0)
        Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::set_pitch(Voice v, float pitch) {
    const int ch = channel_of(v);
    if (ch >= 0)
        feeds_[static_cast<size_t>(ch)].pitch.store(
            std::isfinite(pitch) ? std::clamp(pitch, sound::min_pitch, sound::max_pitch) : 1.0f);
}

void MixerAudio::update(double) {
    for (int ch = 0; ch < channels; ++ch)
        if (owner_[ch] && feeds_[static_cast<size_t>(ch)].done.load()) {
            Mix_HaltChannel(ch);
            owner_[ch] = 0;
        }
}

bool MixerAudio::playing(Voice v) const {
    const int ch = channel_of(v);
    // A voice whose samples have run out counts as ended at once, even before update halts its
    // channel.
    return ch >= 0 && Mix_Playing(ch) && !feeds_[static_cast<size_t>(ch)].done.load();
}

std::unique_ptr<AudioBackend> open_sound_or_silence() {
    auto m = MixerAudio::open();
    if (!m) {
        log::warn("{}; the game runs silent", m.error().message);
        return std::make_unique<NullAudio>();
    }
    log::info("sound through SDL2_mixer ({})", m.value()->driver());
    return std::move(m).value();
}

} // namespace sky
