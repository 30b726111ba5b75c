// The gameplay scene's sound manager: the one-shot effects the track, the countdown and the
// effects play, the ambience and menu music it holds without playing, the four music tracks of
// which one plays, and the two boost sounds. The volume sliders it reads sit in the pause panel.

#include "gen/mode1.h"

namespace sky::content::mode1 {

ObjectBuilder sound_root() {
    struct Effect {
        const char* field;
        const char* name;
        const char* clip;
        float volume;
    };
    ObjectBuilder sound("Sound");
    Json fields = Json::object();
    auto source = [&](const std::string& name, const std::string& clip, float volume, bool loop) {
        sound.child(ObjectBuilder(name).component(
            "AudioSource", {{"clip", clip}, {"volume", volume}, {"loop", loop}}));
        return ref(Path("Sound") / name);
    };
    for (const Effect e :
         {Effect{"coinCollectionSound", "Coin", "Coin", 0.7f},
          Effect{"wowSound", "Wow", "StuntCheer", 0.9f},
          Effect{"crowdApplauseSound", "Crowd", "Crowd", 0.8f}, Effect{"winSound", "Win", "Win", 1},
          Effect{"threeSound", "Three", "Click", 1}, Effect{"twoSound", "Two", "Click", 1},
          Effect{"oneSound", "One", "Click", 1}, Effect{"goSound", "Go", "Checkpoint", 1},
          Effect{"heliSound", "Heli", "Helicopter", 0.8f},
          Effect{"stealthSound", "Stealth", "Stealth", 0.9f},
          Effect{"checkPointSound", "CheckPoint", "Checkpoint", 0.9f},
          Effect{"fireParticleSound", "Fire", "Fire", 0.5f}, Effect{"LEDSound", "LED", "LED", 0.6f},
          Effect{"fireCrackerSound", "FireCracker", "Firecracker", 0.7f},
          Effect{"level25EndindCutSceneSound", "Ending", "Ending", 1}})
        fields[e.field] = source(e.name, e.clip, e.volume, false);
    fields["backGroundSound"] = source("BackGround", "EngineHum", 0.3f, true);
    fields["gameBgm"] = source("Bgm", "MenuMusic", 0.5f, true);
    Json tracks = Json::array();
    for (int i = 0; i < 4; ++i)
        tracks.push_back(
            source("Track" + std::to_string(i), "Music" + std::to_string(i + 1), 1, true));
    fields["gamePlaySounds"] = tracks;
    fields["sound_slider"] = ref(hud::sound_slider);
    fields["music_slider"] = ref(hud::music_slider);
    source("BoostStart", "Boost", 0.9f, false);
    source("BoostLoop", "BoostLoop", 0.2f, true);
    return sound.component("SoundManager", fields);
}

} // namespace sky::content::mode1
