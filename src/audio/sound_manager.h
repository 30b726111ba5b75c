#pragma once
// The level's sound manager: the one-shot effect sounds of a level, its four music tracks of
// which exactly one plays, and the handlers of the level's sound and music sliders. The chosen
// track is saved, so the next level starts with it; the music follows the sound slider.

#include "platform/core/component.h"
#include "platform/core/object.h"

#include <vector>

namespace sky {
class AudioSource;
class Slider;
template <typename T> class TypeBuilder;
} // namespace sky

namespace sky::audio {

class SoundManager : public Component {
    SKY_COMPONENT(SoundManager)
public:
    /// The manager of the loaded level scene; set when it wakes.
    static Ref<SoundManager> instance;

    Ref<AudioSource> coinCollectionSound;
    Ref<AudioSource> wowSound;
    Ref<AudioSource> crowdApplauseSound;
    Ref<AudioSource> winSound;
    Ref<AudioSource> threeSound;
    Ref<AudioSource> twoSound;
    Ref<AudioSource> oneSound;
    Ref<AudioSource> goSound;
    Ref<AudioSource> heliSound;
    Ref<AudioSource> stealthSound;
    Ref<AudioSource> backGroundSound; ///< held for the scene; no code plays it
    Ref<AudioSource> checkPointSound;
    Ref<AudioSource> gameBgm;                     ///< held for the scene; no code plays it
    std::vector<Ref<AudioSource>> gamePlaySounds; ///< the four music tracks
    Ref<AudioSource> fireParticleSound;
    Ref<AudioSource> LEDSound;
    Ref<AudioSource> fireCrackerSound;
    Ref<AudioSource> level25EndindCutSceneSound;
    int gamePlaySoundIndex = 0; ///< the track that plays; set at start from the saved track
    Ref<Slider> music_slider;
    Ref<Slider> sound_slider;

    void awake() override;
    /// Silences every effect and track, then plays the saved track.
    void start() override;
    /// The playing track's volume follows the sound slider.
    void update() override;

    // Effects: each plays its source from the start.
    void PlayCoinCollectionSound();
    void PlayStuntSound();
    void PlayCrowdApplauseSound();
    void PlayWinSound();
    void Play3Sound();
    void Play2Sound();
    void Play1Sound();
    void PlayGoSound();
    void PlayHeliSound();
    void PlayStealthSound();
    void PlayCheckPointSound();
    void PlayFireParticleSound();
    void PlayFireCrackerSound();
    void PlayLEDSound();
    void PlayLevel25EndingCutSceneSound();

    /// Plays the saved track and makes it the current one.
    void PlayGamePlaySounds();
    /// Moves on to the next track (0, 1, 2, 3, then 0) and saves it.
    void ChangeSoundTrack();
    /// The current track, or nullptr when the list has none at that position.
    AudioSource* current_track() const;

    // The sliders' handlers: each saves the slider's value; mute and full set it first.
    void OnChangeSoundSliderValue();
    void OnChangeMusicSliderValue();
    void OnMuteSoundSliderValue();
    void OnMuteMusicSliderValue();
    void OnFullSoundSliderValue();
    void OnFullMusicSliderValue();

    static void declare(TypeBuilder<SoundManager>& t);

private:
    AudioSource& track(int index) const;
};

/// Registers the audio component types. Call at start-up, before any scene file is read.
void register_audio_types();

} // namespace sky::audio
