#pragma once
// The sound manager of a level scene as scene data, and an audio backend that remembers what was
// played: what tests of the level's sounds build on.

#include "builder/scene_builder.h"
#include "platform/sound/audio.h"

#include <map>
#include <string>
#include <vector>

namespace sky::test {

/// Plays nothing and records every play: clip name and the game time it started at.
class RecordingAudio final : public AudioBackend {
public:
    struct Play {
        std::string clip;
        double at;
    };
    explicit RecordingAudio(const double* game_time) : time_(game_time) {}

    Voice play(const AudioClip& clip, float volume, bool) override {
        plays.push_back({clip.name(), *time_});
        voices_[next_] = volume;
        return next_++;
    }
    void stop(Voice v) override { voices_.erase(v); }
    void set_volume(Voice v, float volume) override {
        if (auto it = voices_.find(v); it != voices_.end()) it->second = volume;
    }
    bool playing(Voice v) const override { return voices_.count(v) != 0; }
    bool audible() const override { return false; }

    /// The times at which `clip` started, in order.
    std::vector<double> times(const std::string& clip) const {
        std::vector<double> out;
        for (const Play& p : plays)
            if (p.clip == clip) out.push_back(p.at);
        return out;
    }

    std::vector<Play> plays;

private:
    const double* time_;
    std::map<Voice, float> voices_;
    Voice next_ = 1;
};

/// Each effect source of the sound manager: its field, its object under "Sound" and its clip.
struct EffectSource {
    const char* field;
    const char* object;
    const char* clip;
};

inline const std::vector<EffectSource>& effect_sources() {
    static const std::vector<EffectSource> list = {
        {"coinCollectionSound", "Coin", "Coin"},
        {"wowSound", "Wow", "StuntCheer"},
        {"crowdApplauseSound", "Crowd", "Crowd"},
        {"winSound", "Win", "Win"},
        {"threeSound", "Three", "Three"},
        {"twoSound", "Two", "Two"},
        {"oneSound", "One", "One"},
        {"goSound", "Go", "Go"},
        {"heliSound", "Heli", "Helicopter"},
        {"stealthSound", "Stealth", "Stealth"},
        {"checkPointSound", "CheckPoint", "Checkpoint"},
        {"fireParticleSound", "Fire", "Fire"},
        {"LEDSound", "LED", "LED"},
        {"fireCrackerSound", "FireCracker", "Firecracker"},
        {"level25EndindCutSceneSound", "Ending", "Ending"},
    };
    return list;
}

/// The root object "Sound": a SoundManager with every source as a child, four looping tracks
/// "Track0".."Track3", and the sliders "SoundSlider" and "MusicSlider" (both at 1) bound to its
/// change handlers. With `effects_start_themselves` every effect plays when the scene wakes.
inline content::ObjectBuilder sound_root(bool effects_start_themselves = false) {
    using namespace content;
    ObjectBuilder root("Sound");
    Json fields = Json::object();
    auto source = [&](const std::string& name, const std::string& clip, bool loop, bool autoplay) {
        root.child(ObjectBuilder(name).component(
            "AudioSource", {{"clip", clip}, {"loop", loop}, {"playOnAwake", autoplay}}));
        return ref(Path("Sound") / name);
    };
    for (const EffectSource& e : effect_sources())
        fields[e.field] = source(e.object, e.clip, false, effects_start_themselves);
    fields["backGroundSound"] = source("BackGround", "EngineHum", true, false);
    fields["gameBgm"] = source("Bgm", "MenuMusic", true, false);
    Json tracks = Json::array();
    for (int i = 0; i < 4; ++i)
        tracks.push_back(
            source("Track" + std::to_string(i), "Music" + std::to_string(i + 1), true, false));
    fields["gamePlaySounds"] = tracks;
    auto slider = [&](const std::string& name, const std::string& handler) {
        root.child(ObjectBuilder(name).component(
            "Slider",
            {{"value", 1}, {"onValueChanged", {binding("Sound", "SoundManager", handler)}}}));
        return ref(Path("Sound") / name);
    };
    fields["sound_slider"] = slider("SoundSlider", "OnChangeSoundSliderValue");
    fields["music_slider"] = slider("MusicSlider", "OnChangeMusicSliderValue");
    return root.component("SoundManager", fields);
}

} // namespace sky::test
