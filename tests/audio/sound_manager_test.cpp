// The level's sound manager: silent effects at start, one saved music track that cycles, the
// music following the sound slider, and the sliders' saved values.

#include "audio/sound_manager.h"
#include "audio/sound_scene.h"
#include "platform/core/fixture.h"
#include "platform/prefs/store.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/sound_types.h"
#include "platform/ui/slider.h"
#include "platform/ui/ui_types.h"
#include "progress/keys.h"

using namespace sky;
using namespace sky::test;
namespace keys = sky::progress::keys;

namespace {

class Sounds : public SceneFixture {
protected:
    Sounds() {
        register_ui_types();
        register_sound_types();
        audio::register_audio_types();
        // googletest builds a new fixture for each test, so each starts with an empty store and
        // nothing saved by one test reaches the next.
        prefs::install(prefs::Store::in_memory());
        sound::install(nullptr);
    }
    ~Sounds() override { prefs::install(nullptr); }

    // Loads the scene afresh on each call while the store stays as it was, which lets a test play
    // the next level with the values saved in the last. The sound types must be registered by
    // then, as the constructor does.
    audio::SoundManager& level(bool effects_start_themselves = false) {
        load_json(
            content::SceneBuilder("Mode1").object(sound_root(effects_start_themselves)).text());
        return *audio::SoundManager::instance;
    }
    // The object must exist under "Sound" and carry an AudioSource, since neither lookup is
    // checked here.
    AudioSource& source(const std::string& name) {
        return *engine.find_path("Sound/" + name)->get_component<AudioSource>();
    }
    /// The tracks that play, by index.
    std::vector<int> playing_tracks() {
        // Indices come out in ascending order, so comparing the whole list with {2} checks both
        // that Track2 plays and that the other three do not.
        std::vector<int> out;
        for (int i = 0; i < 4; ++i)
            if (source("Track" + std::to_string(i)).isPlaying()) out.push_back(i);
        return out;
    }
    Slider& slider(const std::string& name) {
        return *engine.find_path("Sound/" + name)->get_component<Slider>();
    }
    static prefs::Store& store() { return prefs::current(); }
};

} // namespace

TEST_F(Sounds, TheSceneStartsWithEveryEffectSilentAndOnlyTheSavedTrackPlaying) {
    // The order matters: the store outlives each pass, so "nothing saved" holds only while -1
    // comes first. That pass expects track 0, the next the saved track 2.
    for (int saved : {-1, 2}) { // -1: nothing saved yet
        SCOPED_TRACE(saved);
        if (saved >= 0) store().set_int(keys::game_play_sound, saved);
        audio::SoundManager& m = level(true);
        for (const EffectSource& e : effect_sources())
            EXPECT_FALSE(source(e.object).isPlaying()) << e.object;
        const int expected = saved < 0 ? 0 : saved;
        EXPECT_EQ(playing_tracks(), std::vector<int>{expected});
        EXPECT_EQ(m.gamePlaySoundIndex, expected);
    }
}

TEST_F(Sounds, ChangingTheTrackCyclesThroughTheFourAndTheNextLevelStartsWithTheLastOne) {
    store().set_int(keys::game_play_sound, 1);
    audio::SoundManager& m = level();
    // Starting from the saved 1, six changes go past a full circle, with the wrap from 3 to 0 in
    // the middle. The index is checked in the store after every change, so saving only at the end
    // would fail.
    for (int expected : {2, 3, 0, 1, 2, 3}) {
        m.ChangeSoundTrack();
        EXPECT_EQ(playing_tracks(), std::vector<int>{expected});
        EXPECT_EQ(m.gamePlaySoundIndex, expected);
        EXPECT_EQ(store().get_int(keys::game_play_sound), expected);
    }
    // A second load with the same store stands for the next level. It must start on 3, which is
    // neither the first track nor the 1 this test began with.
    level();
    EXPECT_EQ(playing_tracks(), std::vector<int>{3});
}

TEST_F(Sounds, TheMusicFollowsTheSoundSliderAndTheMusicSliderOnlyFeedsItsSavedValue) {
    level();
    AudioSource& music = source("Track0");
    slider("SoundSlider").set_value(0.3f);
    EXPECT_FLOAT_EQ(store().get_float(keys::sound_volume), 0.3f);
    // The slider's value is saved at once, but the source's volume is read only after a frame has
    // run.
    step(1);
    EXPECT_FLOAT_EQ(music.volume, 0.3f);
    slider("MusicSlider").set_value(0);
    // Checking the type shows that a real number was stored. A 0 read back would not settle that
    // if a missing key read as 0 too.
    EXPECT_EQ(store().type_of(keys::music_volume), prefs::ValueType::real);
    EXPECT_EQ(store().get_float(keys::music_volume), 0);
    step(1);
    EXPECT_FLOAT_EQ(music.volume, 0.3f);
    EXPECT_TRUE(music.isPlaying());
    slider("SoundSlider").set_value(0);
    step(1);
    EXPECT_EQ(music.volume, 0) << "a silent sound slider silences the music";
}

TEST_F(Sounds, MuteAndFullSetTheirSliderAndSaveItAndTheMusicSlidersFullIsHalfWay) {
    struct Case {
        const char* op;
        const char* slider;
        std::string_view key;
        float value;
    };
    const Case cases[] = {{"OnMuteSoundSliderValue", "SoundSlider", keys::sound_volume, 0},
                          {"OnFullSoundSliderValue", "SoundSlider", keys::sound_volume, 1},
                          {"OnMuteMusicSliderValue", "MusicSlider", keys::music_volume, 0},
                          {"OnFullMusicSliderValue", "MusicSlider", keys::music_volume, 0.5f}};
    audio::SoundManager& m = level();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.op);
        // 0.7 differs from every expected value, and setting it without notifying saves nothing,
        // so both the slider's position and the stored value must come from the operation.
        slider(c.slider).set_value_without_notify(0.7f);
        ASSERT_TRUE(succeeded(call_op(m, c.op)));
        EXPECT_EQ(slider(c.slider).value(), c.value);
        // Exact comparison works because 0, 0.5 and 1 have exact binary forms.
        EXPECT_EQ(store().get_float(c.key), c.value);
    }
}

TEST_F(Sounds, EachEffectOperationPlaysItsOwnSourceFromTheStart) {
    // Pairs each operation with the object whose source it must play. The names do not always
    // match: PlayStuntSound plays "Wow".
    const std::pair<const char*, const char*> ops[] = {
        {"PlayCoinCollectionSound", "Coin"},
        {"PlayStuntSound", "Wow"},
        {"PlayCrowdApplauseSound", "Crowd"},
        {"PlayWinSound", "Win"},
        {"Play3Sound", "Three"},
        {"Play2Sound", "Two"},
        {"Play1Sound", "One"},
        {"PlayGoSound", "Go"},
        {"PlayHeliSound", "Heli"},
        {"PlayStealthSound", "Stealth"},
        {"PlayCheckPointSound", "CheckPoint"},
        {"PlayFireParticleSound", "Fire"},
        {"PlayFireCrackerSound", "FireCracker"},
        {"PlayLEDSound", "LED"},
        {"PlayLevel25EndingCutSceneSound", "Ending"}};
    audio::SoundManager& m = level();
    for (auto [op, object] : ops) {
        SCOPED_TRACE(op);
        // Silences what the previous operation started. Otherwise "Coin" could still be playing
        // when "Wow" is checked.
        for (const EffectSource& e : effect_sources())
            source(e.object).Stop();
        ASSERT_TRUE(succeeded(call_op(m, op)));
        // Goes through all the effects, so an operation that started a second source as well would
        // fail. The std::string makes the comparison one of text, not of pointers.
        for (const EffectSource& e : effect_sources())
            EXPECT_EQ(source(e.object).isPlaying(), std::string(e.object) == object) << e.object;
    }
    // Nothing was saved, so track 0 has been playing since the load, and it must still be the only
    // one after all fifteen operations.
    EXPECT_EQ(playing_tracks(), std::vector<int>{0}) << "effects leave the music alone";
}
