// Audio sources on the null backend, and the built-in clips.

#include "platform/core/fixture.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/sound_types.h"
#include "platform/sound/synth.h"

#include <cmath>

using namespace sky;
using namespace sky::test;

namespace {

// Runs audio sources against a backend that makes no sound, so playback is judged by voices,
// positions and volumes instead of by ear. The fixture hands the backend to the sound layer and
// adds an audio system to the engine. Tests then call Play or Stop on a source, advance frames
// with `step`, and look up the source's voice in the backend. The system is a member of the
// fixture, so it is taken out of the engine before it is destroyed. The clip test needs no scene
// and examines the synthesized samples directly.
class SoundTest : public SceneFixture {
protected:
    SoundTest() {
        register_sound_types();
        auto null = std::make_unique<NullAudio>();
        // Taken before the move on the next line, which leaves `null` empty.
        backend = null.get();
        sound::install(std::move(null));
        engine.add_system(&system);
    }
    ~SoundTest() override {
        engine.remove_system(&system);
        sound::install(nullptr);
    }
    AudioSource& source(const std::string& clip, float volume = 1, bool loop = false) {
        AudioSource& s = add<AudioSource>(clip + "Source");
        s.clip = ClipLibrary::global().find(clip);
        s.volume = volume;
        s.loop = loop;
        return s;
    }

    NullAudio* backend = nullptr;
    AudioSystem system{engine};
};

TEST_F(SoundTest, PlayRunsTheClipFromItsStartUntilItEndsInRealTime) {
    AudioSource& coin = source("Coin");
    EXPECT_FALSE(coin.isPlaying());
    coin.Play();
    EXPECT_TRUE(coin.isPlaying());
    // With game time frozen, only unscaled time can bring the clip to its end.
    engine.clock().time_scale = 0; // a paused game still plays its sounds to the end
    const double len = coin.clip->length_seconds();
    // Counts 60 steps to a second: a clip of 0.5 s gives 28 steps, two short of its end.
    step(static_cast<int>(len * 60) - 2);
    EXPECT_TRUE(coin.isPlaying());
    // Saved before the second Play, which must give the source a new voice.
    const auto first = coin.voice();
    coin.Play();
    EXPECT_NE(coin.voice(), first) << "playing again starts over";
    EXPECT_EQ(backend->state(coin.voice())->position, 0);
    EXPECT_EQ(backend->voice_count(), 1u) << "and the old play is gone";
    // The cast drops a fraction of a frame, so the two extra steps make sure the end is passed.
    step(static_cast<int>(len * 60) + 2);
    EXPECT_FALSE(coin.isPlaying());
}

TEST_F(SoundTest, LoopsPlayUntilStoppedAndDeactivationStopsThem) {
    AudioSource& hum = source("EngineHum", 0.5f, true);
    hum.Play();
    step(300);
    EXPECT_TRUE(hum.isPlaying());
    hum.Stop();
    EXPECT_FALSE(hum.isPlaying());
    hum.Play();
    // No step follows, so deactivation itself has to stop the voice.
    hum.game_object().set_active(false);
    EXPECT_FALSE(hum.isPlaying());
    EXPECT_EQ(backend->voice_count(), 0u);
}

TEST_F(SoundTest, VolumeChangesReachAPlayingSoundAndAreClampedToZeroToOne) {
    AudioSource& music = source("Music1", 0.2f, true);
    music.Play();
    EXPECT_FLOAT_EQ(backend->state(music.voice())->volume, 0.2f);
    // 3 must arrive as 1 and -1 as 0. At 0 the voice has to stay alive, because its state is still
    // read after the step.
    for (float v : {0.7f, 0.0f, 3.0f, -1.0f}) {
        music.volume = v;
        step();
        EXPECT_FLOAT_EQ(backend->state(music.voice())->volume, std::clamp(v, 0.0f, 1.0f)) << v;
    }
}

TEST_F(SoundTest, PlayOnAwakeAndOperationsByNameAndNoClip) {
    load_json(R"({"scene":"s","objects":[
        {"name":"Crowd","components":[{"type":"AudioSource","fields":{"clip":"Crowd","playOnAwake":true,"loop":true}}]},
        {"name":"Silent","components":[{"type":"AudioSource","fields":{"clip":null}}]}]})");
    auto* crowd = engine.find_path("Crowd")->get_component<AudioSource>();
    auto* silent = engine.find_path("Silent")->get_component<AudioSource>();
    EXPECT_TRUE(crowd->isPlaying());
    // Playing without a clip counts as a successful operation that starts nothing.
    EXPECT_TRUE(succeeded(call_op(*silent, "Play")));
    EXPECT_FALSE(silent->isPlaying()) << "no clip, nothing plays";
    EXPECT_TRUE(succeeded(call_op(*crowd, "Stop")));
    EXPECT_FALSE(crowd->isPlaying());
}

TEST_F(SoundTest, UnknownClipNamesAreRefusedWhenTheSceneIsRead) {
    auto r =
        parse_scene(R"({"scene":"s","objects":[{"name":"Horn","components":[{"type":"AudioSource",
        "fields":{"clip":"Hooter"}}]}]})",
                    "horn.json");
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("no sound clip named 'Hooter'"));
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("Coin"))
        << "the message lists the known clips";
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("Horn"));
}

TEST(ClipTest, EveryBuiltInClipIsAudibleWithinRangeAndTheSameEachTime) {
    const std::vector<std::string> needed = {
        "EngineHum", "Coin",   "StuntCheer", "Crowd",   "Win",        "Three", "Two",
        "One",       "Go",     "Helicopter", "Stealth", "Checkpoint", "Fire",  "Firecracker",
        "LED",       "Ending", "Music1",     "Music2",  "Music3",     "Music4"};
    // A plain TEST has no fixture to register the types and clips for it.
    register_sound_types();
    for (const std::string& n : needed)
        ASSERT_TRUE(ClipLibrary::global().find(n)) << n;
    for (const synth::Recipe& r : synth::recipes()) {
        SCOPED_TRACE(r.name);
        const std::vector<int16_t> a = r.make();
        // At least ten milliseconds of samples; this also keeps the division by the size below
        // away from zero.
        ASSERT_GT(a.size(), static_cast<size_t>(AudioClip::sample_rate / 100));
        int peak = 0;
        double energy = 0;
        for (int16_t s : a) {
            // Widened to int first, because the magnitude of -32768 does not fit in 16 bits.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(peak, 8000) << "loud enough to hear";
        EXPECT_LT(peak, 32767) << "no clipping";
        // Root mean square: one sample of 10000 among 10000 otherwise silent ones gives 100 and
        // fails, though its peak passes.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(a.size())), 500)
            << "not a click in silence";
        EXPECT_EQ(a, r.make()) << "synthesis repeats exactly";
    }
    // The music and the engine loop: the end flows into the start without a jump.
    for (const char* loop : {"EngineHum", "Music1", "Music2", "Music3", "Music4"}) {
        const auto& s = ClipLibrary::global().find(loop)->samples();
        EXPECT_LT(std::abs(s.front() - s.back()), 6000) << loop;
    }
}

} // namespace
