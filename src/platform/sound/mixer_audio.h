#pragma once
// Sound on the device through SDL2_mixer: each voice is a mixer channel.

#include "platform/core/result.h"
#include "platform/sound/audio.h"

#include <map>
#include <memory>
#include <vector>

struct Mix_Chunk;

namespace sky {

class MixerAudio final : public AudioBackend {
public:
    static constexpr int channels = 32;

    /// Opens the sound device, or says why there is none.
    static Result<std::unique_ptr<MixerAudio>> open();
    ~MixerAudio() override;

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice v) override;
    void set_volume(Voice v, float volume) override;
    bool playing(Voice v) const override;
    bool audible() const override { return true; }
    /// The SDL audio driver in use ("pulseaudio", "alsa", "disk"...).
    std::string driver() const;

private:
    MixerAudio() = default;
    int channel_of(Voice v) const;
    Mix_Chunk* chunk(const AudioClip& clip);

    std::map<const AudioClip*, Mix_Chunk*> chunks_;
    std::vector<Voice> owner_ = std::vector<Voice>(channels, 0); ///< the voice on each channel
    Voice next_ = 1;
};

/// The sound device if there is one; else one log line and a silent backend.
std::unique_ptr<AudioBackend> open_sound_or_silence();

} // namespace sky
