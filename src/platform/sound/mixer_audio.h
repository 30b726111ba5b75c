#pragma once
// Sound on the device through SDL2_mixer: each voice is a mixer channel. The mixer cannot change
// a chunk's speed, so every channel plays an endless silent chunk and an effect on the channel
// writes the voice's clip into it at the voice's pitch (see resample.h); the channel's volume
// still applies after that.

#include "platform/core/result.h"
#include "platform/sound/audio.h"
#include "platform/sound/resample.h"

#include <array>
#include <atomic>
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
    void set_pitch(Voice v, float pitch) override;
    bool playing(Voice v) const override;
    /// Frees the channels of clips that ran out.
    void update(double real_seconds) override;
    bool audible() const override { return true; }
    /// The SDL audio driver in use ("pulseaudio", "alsa", "disk"...).
    std::string driver() const;

    /// What the effect on one channel reads. The audio thread owns `cursor`; the rest is set
    /// under the audio lock before the channel starts, except `pitch` and `done`.
    struct Feed {
        const std::vector<int16_t>* samples = nullptr;
        bool loop = false;
        double rate = 1; ///< clip samples per device frame at pitch 1
        int channels = 2;
        std::atomic<float> pitch{1};
        std::atomic<bool> done{false};
        sound::Cursor cursor;
    };

private:
    MixerAudio() = default;
    int channel_of(Voice v) const;
    static void feed(int channel, void* stream, int bytes, void* feed);

    int device_rate_ = 44100;
    int device_channels_ = 2;
    std::vector<int16_t> silence_; ///< what every channel plays under its feed
    Mix_Chunk* silent_ = nullptr;
    std::array<Feed, channels> feeds_;
    std::vector<Voice> owner_ = std::vector<Voice>(channels, 0); ///< the voice on each channel
    Voice next_ = 1;
};

/// The sound device if there is one; else one log line and a silent backend.
std::unique_ptr<AudioBackend> open_sound_or_silence();

} // namespace sky
