/*
 * Plays clips through SDL2_mixer, giving each started sound a voice number and noting in owner_
 * which channel carries it. A clip is wrapped as a WAV image and loaded on its first play, then
 * reused from chunks_ by address. Later calls look the channel up by voice number, so they do
 * nothing once another sound has taken the channel. If the device cannot be opened, the silent
 * backend is used instead.
 */
#include "platform/sound/mixer_audio.h"

#include "platform/core/log.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <algorithm>
#include <cstring>

namespace sky {

Result<std::unique_ptr<MixerAudio>> MixerAudio::open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0)
        return Error{std::string("no sound device: ") + SDL_GetError()};
    if (Mix_OpenAudio(AudioClip::sample_rate, AUDIO_S16SYS, 2, 1024) != 0) {
        std::string why = Mix_GetError();
        // Undoes the init above, after the error text was copied.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return Error{"no sound device: " + why};
    }
    Mix_AllocateChannels(channels);
    return std::unique_ptr<MixerAudio>(new MixerAudio());
}

MixerAudio::~MixerAudio() {
    // Channels must stop before the chunks they read from are freed.
    Mix_HaltChannel(-1);
    for (auto& [clip, c] : chunks_)
        Mix_FreeChunk(c);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::string MixerAudio::driver() const {
    const char* d = SDL_GetCurrentAudioDriver();
    return d ? d : "?";
}

// The mixer converts a WAV image to the device's format, so clips go in as WAV files in memory.
Mix_Chunk* MixerAudio::chunk(const AudioClip& clip) {
    auto it = chunks_.find(&clip);
    if (it != chunks_.end()) return it->second;
    const auto& s = clip.samples();
    // Two bytes a sample: 100 samples make data 200, a size field of 236 at byte 4 and a 244-byte
    // image.
    const uint32_t data = static_cast<uint32_t>(s.size() * 2);
    std::vector<uint8_t> wav(44 + data);
    auto u32 = [&](size_t at, uint32_t v) { std::memcpy(&wav[at], &v, 4); };
    auto u16 = [&](size_t at, uint16_t v) { std::memcpy(&wav[at], &v, 2); };
    std::memcpy(&wav[0], "RIFF", 4);
    u32(4, 36 + data);
    std::memcpy(&wav[8], "WAVEfmt ", 8);
    u32(16, 16);
    u16(20, 1);
    u16(22, 1);
    u32(24, AudioClip::sample_rate);
    u32(28, AudioClip::sample_rate * 2);
    u16(32, 2);
    u16(34, 16);
    std::memcpy(&wav[36], "data", 4);
    u32(40, data);
    if (data) std::memcpy(&wav[44], s.data(), data);
    // The final 1 makes the mixer free the reader. The chunk has its own decoded memory, so wav
    // may go when this returns.
    Mix_Chunk* c = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    if (!c) log::warn("sound clip '{}' cannot be played: {}", clip.name(), Mix_GetError());
    // A failure is stored as null too, so a bad clip warns once and is not converted again.
    chunks_[&clip] = c;
    return c;
}

int MixerAudio::channel_of(Voice v) const {
    // 0 also marks unused channels in owner_, so a search for it would match one.
    if (!v) return -1;
    for (int ch = 0; ch < channels; ++ch)
        if (owner_[ch] == v) return ch;
    return -1;
}

AudioBackend::Voice MixerAudio::play(const AudioClip& clip, float volume, bool loop) {
    Mix_Chunk* c = chunk(clip);
    if (!c) return 0;
    const int ch = Mix_PlayChannel(-1, c, loop ? -1 : 0);
    if (ch < 0 || ch >= channels) {
        log::debug("sound '{}' skipped: every channel is busy", clip.name());
        return 0;
    }
    // Adding 0.5 rounds to the nearest step: 0.7 * 128 = 89.6 becomes 90.
    Mix_Volume(ch, static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f));
    // Overwrites the finished voice that last had this channel, which makes its number stale.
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

bool MixerAudio::playing(Voice v) const {
    const int ch = channel_of(v);
    // The owner stays noted after a sound ends by itself, so the mixer must be asked too.
    return ch >= 0 && Mix_Playing(ch);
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
