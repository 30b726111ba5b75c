#pragma once
// An audio source: plays its clip from the start, stops, loops, and has a volume 0..1 and a pitch
// 0.5..2 that may be changed while it plays. Deactivating or destroying its object stops it.

#include "platform/core/component.h"
#include "platform/sound/audio.h"
#include "platform/sound/clip.h"

#include <vector>

namespace sky {

class AudioSource : public Component {
    SKY_COMPONENT(AudioSource)
public:
    ClipRef clip;
    float volume = 1; ///< 0..1 (values outside are clamped when heard)
    float pitch = 1;  ///< playing speed: 2 an octave up, 0.5 an octave down (clamped when heard)
    bool loop = false;
    bool playOnAwake = false; ///< starts when its object is first active

    /// Plays the clip from its start (a playing one starts over). No clip: nothing plays.
    void Play();
    void Stop();
    bool isPlaying() const;

    static const std::vector<AudioSource*>& all_active();
    AudioBackend::Voice voice() const { return voice_; }
    void on_enable() override;
    void on_disable() override;
    static void declare(TypeBuilder<AudioSource>& t);

private:
    AudioBackend::Voice voice_ = 0;
};

} // namespace sky
