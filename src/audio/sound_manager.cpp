/*
 * Plays the level's one-shot sounds and one gameplay track at a time, and keeps the player's track
 * and volume choices in the saved progress. `awake` publishes the manager through `instance`,
 * which the car's audio reads for the sound slider. `start` silences the sources and then starts
 * the saved track, and `update` keeps that track's volume on the slider. The slider handlers only
 * save values, while `gamePlaySoundIndex` ties track selection, volume and switching together.
 */
#include "audio/sound_manager.h"

#include "audio/car_audio.h"
#include "platform/core/reflect.h"
#include "platform/sound/audio_source.h"
#include "platform/ui/slider.h"
#include "progress/progress.h"

#include <string>

namespace sky::audio {

Ref<SoundManager> SoundManager::instance;

void SoundManager::declare(TypeBuilder<SoundManager>& t) {
    t.field("coinCollectionSound", &SoundManager::coinCollectionSound)
        .field("wowSound", &SoundManager::wowSound)
        .field("crowdApplauseSound", &SoundManager::crowdApplauseSound)
        .field("winSound", &SoundManager::winSound)
        .field("threeSound", &SoundManager::threeSound)
        .field("twoSound", &SoundManager::twoSound)
        .field("oneSound", &SoundManager::oneSound)
        .field("goSound", &SoundManager::goSound)
        .field("heliSound", &SoundManager::heliSound)
        .field("stealthSound", &SoundManager::stealthSound)
        .field("backGroundSound", &SoundManager::backGroundSound)
        .field("checkPointSound", &SoundManager::checkPointSound)
        .field("gameBgm", &SoundManager::gameBgm)
        .field("gamePlaySounds", &SoundManager::gamePlaySounds)
        .field("fireParticleSound", &SoundManager::fireParticleSound)
        .field("LEDSound", &SoundManager::LEDSound)
        .field("fireCrackerSound", &SoundManager::fireCrackerSound)
        .field("level25EndindCutSceneSound", &SoundManager::level25EndindCutSceneSound)
        .field("gamePlaySoundIndex", &SoundManager::gamePlaySoundIndex)
        .field("music_slider", &SoundManager::music_slider)
        .field("sound_slider", &SoundManager::sound_slider)
        .op("PlayCoinCollectionSound", &SoundManager::PlayCoinCollectionSound)
        .op("PlayStuntSound", &SoundManager::PlayStuntSound)
        .op("PlayCrowdApplauseSound", &SoundManager::PlayCrowdApplauseSound)
        .op("PlayWinSound", &SoundManager::PlayWinSound)
        .op("Play3Sound", &SoundManager::Play3Sound)
        .op("Play2Sound", &SoundManager::Play2Sound)
        .op("Play1Sound", &SoundManager::Play1Sound)
        .op("PlayGoSound", &SoundManager::PlayGoSound)
        .op("PlayHeliSound", &SoundManager::PlayHeliSound)
        .op("PlayStealthSound", &SoundManager::PlayStealthSound)
        .op("PlayCheckPointSound", &SoundManager::PlayCheckPointSound)
        .op("PlayFireParticleSound", &SoundManager::PlayFireParticleSound)
        .op("PlayFireCrackerSound", &SoundManager::PlayFireCrackerSound)
        .op("PlayLEDSound", &SoundManager::PlayLEDSound)
        .op("PlayLevel25EndingCutSceneSound", &SoundManager::PlayLevel25EndingCutSceneSound)
        .op("PlayGamePlaySounds", &SoundManager::PlayGamePlaySounds)
        .op("ChangeSoundTrack", &SoundManager::ChangeSoundTrack)
        .op("OnChangeSoundSliderValue", &SoundManager::OnChangeSoundSliderValue)
        .op("OnChangeMusicSliderValue", &SoundManager::OnChangeMusicSliderValue)
        .op("OnMuteSoundSliderValue", &SoundManager::OnMuteSoundSliderValue)
        .op("OnMuteMusicSliderValue", &SoundManager::OnMuteMusicSliderValue)
        .op("OnFullSoundSliderValue", &SoundManager::OnFullSoundSliderValue)
        .op("OnFullMusicSliderValue", &SoundManager::OnFullMusicSliderValue);
}

// Covers both components of this namespace, so the car's audio needs no registration call of its
// own.
void register_audio_types() {
    type_of<SoundManager>();
    type_of<CarAudio>();
}

void SoundManager::awake() {
    // A manager that wakes later replaces the earlier one as the shared instance.
    instance = this;
}

void SoundManager::start() {
    // Sources that started by themselves when the scene loaded are silenced first.
    for (const Ref<AudioSource>* s :
         {&coinCollectionSound, &wowSound, &crowdApplauseSound, &winSound, &threeSound, &twoSound,
          &oneSound, &goSound, &heliSound, &stealthSound, &checkPointSound, &fireParticleSound,
          &LEDSound, &fireCrackerSound, &level25EndindCutSceneSound})
        (*s)->Stop();
    // Goes through `track`, so a list of fewer than four tracks throws here, before any music
    // starts.
    for (int i = 0; i < 4; ++i)
        track(i).Stop();
    // Has to come after the loop above, which would otherwise stop the track just started.
    PlayGamePlaySounds();
}

void SoundManager::update() {
    // Copied every frame, so a moved slider or a newly chosen track needs no extra call to get the
    // right volume. With no current track the slider is not read at all.
    if (AudioSource* t = current_track()) t->volume = sound_slider->value();
}

AudioSource& SoundManager::track(int index) const {
    // The strict lookup, for callers that cannot go on without a track: with four tracks, both -1
    // and 4 throw, and the message carries the number.
    if (index < 0 || index >= static_cast<int>(gamePlaySounds.size()))
        throw MissingReference("missing reference: gamePlaySounds has no track " +
                               std::to_string(index));
    return *gamePlaySounds[index];
}

// The lenient counterpart of `track`: an index outside the list gives null instead of throwing,
// because `update` asks every frame and can simply skip the volume.
AudioSource* SoundManager::current_track() const {
    if (gamePlaySoundIndex < 0 || gamePlaySoundIndex >= static_cast<int>(gamePlaySounds.size()))
        return nullptr;
    return gamePlaySounds[gamePlaySoundIndex].get();
}

// Like the one-shot players after it, this goes straight through its reference without a check of
// its own and leaves the source's volume as it is.
void SoundManager::PlayCoinCollectionSound() {
    coinCollectionSound->Play();
}
void SoundManager::PlayStuntSound() {
    wowSound->Play();
}
void SoundManager::PlayCrowdApplauseSound() {
    crowdApplauseSound->Play();
}
void SoundManager::PlayWinSound() {
    winSound->Play();
}
void SoundManager::Play3Sound() {
    threeSound->Play();
}
void SoundManager::Play2Sound() {
    twoSound->Play();
}
void SoundManager::Play1Sound() {
    oneSound->Play();
}
void SoundManager::PlayGoSound() {
    goSound->Play();
}
void SoundManager::PlayHeliSound() {
    heliSound->Play();
}
void SoundManager::PlayStealthSound() {
    stealthSound->Play();
}
void SoundManager::PlayCheckPointSound() {
    checkPointSound->Play();
}
void SoundManager::PlayFireParticleSound() {
    fireParticleSound->Play();
}
void SoundManager::PlayFireCrackerSound() {
    fireCrackerSound->Play();
}
void SoundManager::PlayLEDSound() {
    LEDSound->Play();
}
void SoundManager::PlayLevel25EndingCutSceneSound() {
    level25EndindCutSceneSound->Play();
}

void SoundManager::PlayGamePlaySounds() {
    const int n = progress::game_play_sound();
    // Set before `track` checks the number: if the saved one lies outside the list, the call below
    // throws and `current_track` then answers null.
    gamePlaySoundIndex = n;
    track(n).Play();
}

void SoundManager::ChangeSoundTrack() {
    // The old track must be stopped while the index still names it.
    track(gamePlaySoundIndex).Stop();
    // Steps 0, 1, 2, 3 and back to 0. The wrap is fixed at four tracks and does not follow the
    // length of the list.
    const int next = gamePlaySoundIndex > 2 ? 0 : gamePlaySoundIndex + 1;
    gamePlaySoundIndex = next;
    track(next).Play();
    // Saved last, so a missing next track throws before the stored choice is changed.
    progress::set_game_play_sound(next);
}

void SoundManager::OnChangeSoundSliderValue() {
    // Only stores the value; the change is heard through `update`, which reads the slider itself.
    progress::set_sound_volume(sound_slider->value());
}

void SoundManager::OnChangeMusicSliderValue() {
    progress::set_music_volume(music_slider->value());
}

void SoundManager::OnMuteSoundSliderValue() {
    sound_slider->set_value(0);
    // Reads the slider back instead of saving a constant, so the stored volume is the one the
    // slider reports after being set. The other mute and full handlers do the same.
    progress::set_sound_volume(sound_slider->value());
}

void SoundManager::OnMuteMusicSliderValue() {
    music_slider->set_value(0);
    progress::set_music_volume(music_slider->value());
}

void SoundManager::OnFullSoundSliderValue() {
    sound_slider->set_value(1);
    progress::set_sound_volume(sound_slider->value());
}

void SoundManager::OnFullMusicSliderValue() {
    // The music slider's full mark is half way.
    music_slider->set_value(0.5f);
    // Must follow the set above, or the slider's earlier value would be saved.
    progress::set_music_volume(music_slider->value());
}

} // namespace sky::audio
