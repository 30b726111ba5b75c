#pragma once
// Where sounds go: an audio backend plays clips on voices. The SDL2_mixer backend plays them on
// the sound device; the null backend keeps the same state (what plays, how loud, until when)
// with nothing heard, for headless runs, tests and machines without a sound device.

#include "platform/core/engine.h"
#include "platform/sound/clip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <utility>
#include <vector>

namespace sky {

class AudioBackend {
public:
    using Voice = uint64_t; ///< 0: no voice

    virtual ~AudioBackend() = default;
    /// Starts `clip` from its beginning; returns 0 when it cannot play.
    virtual Voice play(const AudioClip& clip, float volume, bool loop) = 0;
    virtual void stop(Voice v) = 0;
    /// 0 silent .. 1 full; clamped.
    virtual void set_volume(Voice v, float volume) = 0;
    /// Playing speed, and with it the pitch: 1 as recorded, 0.5 .. 2 (clamped); may change while
    /// the voice plays. A voice starts at 1. A backend that cannot change it plays at 1.
    virtual void set_pitch(Voice /*v*/, float /*pitch*/) {}
    virtual bool playing(Voice v) const = 0;
    /// `real_seconds` of real time passed (the null backend's clock).
    virtual void update(double /*real_seconds*/) {}
    /// Whether anything is heard.
    virtual bool audible() const = 0;
};

class NullAudio final : public AudioBackend {
public:
    struct State {
        const AudioClip* clip = nullptr;
        float volume = 1;
        bool loop = false;
        double position = 0; ///< seconds into the clip as recorded
        float pitch = 1;     ///< a voice at 2 runs through its clip in half the time
    };

    Voice play(const AudioClip& clip, float volume, bool loop) override;
    void stop(Voice v) override;
    void set_volume(Voice v, float volume) override;
    void set_pitch(Voice v, float pitch) override;
    bool playing(Voice v) const override { return state(v) != nullptr; }
    void update(double real_seconds) override;
    bool audible() const override { return false; }
    const State* state(Voice v) const;
    size_t voice_count() const { return voices_.size(); }

private:
    State* find(Voice v);

    // By voice, ascending: a new voice has the highest number yet, so it goes at the end.
    std::vector<std::pair<Voice, State>> voices_;
    Voice next_ = 1;
};

namespace sound {
/// Installs the backend the game plays through (the app does this); nullptr puts back a null one.
void install(std::unique_ptr<AudioBackend> b);
/// The installed backend; a null backend when none was installed.
AudioBackend& current();
} // namespace sound

/// Once a frame: carries the audio sources' volumes and pitches to their voices and advances the
/// backend's clock by the frame's real time (sounds are not slowed by the time scale).
class AudioSystem final : public System {
public:
    explicit AudioSystem(Engine& engine) : engine_(engine) {}
    void render() override;

private:
    Engine& engine_;
};

} // namespace sky
