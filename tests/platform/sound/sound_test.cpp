// Audio sources on the null backend, and the built-in clips.

#include "platform/core/fixture.h"
#include "platform/sound/audio_source.h"
#include "platform/sound/resample.h"
#include "platform/sound/sound_types.h"
#include "platform/sound/synth.h"

#include <cmath>

using namespace sky;
using namespace sky::test;

namespace {

// Drives AudioSource components against a NullAudio backend, whose voices can be read for
// position, volume and pitch, then tests resample() and the built-in clips directly. The fixture
// hands the backend to the sound module and keeps a raw pointer for the checks. It also adds an
// AudioSystem to the engine, so that step() moves the voices on and carries field changes to them.
// The resample tests need no engine: they send a generated sine through a Cursor and measure the
// length, frequency and smoothness of what comes out.
class SoundTest : public SceneFixture {
protected:
    SoundTest() {
        register_sound_types();
        auto null = std::make_unique<NullAudio>();
        // Taken before the move below empties `null`. The sound module owns the backend from then
        // on, so the pointer is for looking only and must not be used after the destructor's
        // install(nullptr).
        backend = null.get();
        sound::install(std::move(null));
        engine.add_system(&system);
    }
    ~SoundTest() override {
        // This body runs before the member `system` and the base fixture's engine are destroyed,
        // so the engine is never left with a pointer to a dead system.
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
    // Built from the base fixture's engine, which already exists when the members are constructed.
    AudioSystem system{engine};
};

TEST_F(SoundTest, PlayRunsTheClipFromItsStartUntilItEndsInRealTime) {
    AudioSource& coin = source("Coin");
    EXPECT_FALSE(coin.isPlaying());
    coin.Play();
    EXPECT_TRUE(coin.isPlaying());
    engine.clock().time_scale = 0; // a paused game still plays its sounds to the end
    const double len = coin.clip->length_seconds();
    // At 60 frames a second this stops about two frames short of the end: a clip of 0.5 s gives 30
    // - 2 = 28 steps.
    step(static_cast<int>(len * 60) - 2);
    EXPECT_TRUE(coin.isPlaying());
    const auto first = coin.voice();
    coin.Play();
    EXPECT_NE(coin.voice(), first) << "playing again starts over";
    // No step has run since the second Play(), so the new voice must still be at its very start.
    EXPECT_EQ(backend->state(coin.voice())->position, 0);
    EXPECT_EQ(backend->voice_count(), 1u) << "and the old play is gone";
    // The cast drops a part frame, which the two extra steps make up for: 0.33 s is 19.8 frames,
    // cut to 19, and 21 steps pass the end.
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
    // Played again because Stop() has already ended the first play, and deactivation needs a
    // running voice to act on.
    hum.Play();
    hum.game_object().set_active(false);
    EXPECT_FALSE(hum.isPlaying());
    // Asks the backend as well, since isPlaying() alone would not show a voice left running there.
    EXPECT_EQ(backend->voice_count(), 0u);
}

TEST_F(SoundTest, VolumeChangesReachAPlayingSoundAndAreClampedToZeroToOne) {
    AudioSource& music = source("Music1", 0.2f, true);
    music.Play();
    EXPECT_FLOAT_EQ(backend->state(music.voice())->volume, 0.2f);
    for (float v : {0.7f, 0.0f, 3.0f, -1.0f}) {
        music.volume = v;
        // The new value is looked for only after a step, when the system has run. Of the four
        // values, 3 must arrive as 1 and -1 as 0.
        step();
        EXPECT_FLOAT_EQ(backend->state(music.voice())->volume, std::clamp(v, 0.0f, 1.0f)) << v;
    }
}

TEST_F(SoundTest, PitchRunsAPlayingClipFasterOrSlowerAndIsClampedToHalfToDouble) {
    AudioSource& coin = source("Coin");
    coin.pitch = 2;
    coin.Play();
    EXPECT_FLOAT_EQ(backend->state(coin.voice())->pitch, 2) << "a pitch set before playing holds";
    const double len = coin.clip->length_seconds();
    // A clip of 1 s gets 30 + 2 = 32 steps here, too few to finish at normal speed.
    step(static_cast<int>(len / 2 * 60) + 2);
    EXPECT_FALSE(coin.isPlaying()) << "at double speed the clip is over in half its length";

    AudioSource& hum = source("EngineHum", 1, true);
    hum.Play();
    for (float p : {0.7f, 1.6f, 0.1f, 5.0f, 1.0f}) {
        hum.pitch = p;
        // Positions are in seconds of the clip, so one step adds pitch / 60: 0.7 adds about
        // 0.0117, and 0.1 is raised to 0.5 and adds about 0.0083. The five steps together cover
        // 5.8 / 60, about 0.1 s; a wrap of the loop between two readings would spoil the
        // difference.
        const double before = backend->state(hum.voice())->position;
        step();
        EXPECT_FLOAT_EQ(backend->state(hum.voice())->pitch, std::clamp(p, 0.5f, 2.0f)) << p;
        EXPECT_NEAR(backend->state(hum.voice())->position - before, std::clamp(p, 0.5f, 2.0f) / 60,
                    1e-6)
            << "a change while playing applies from the next frame, " << p;
    }
}

TEST_F(SoundTest, PlayOnAwakeAndOperationsByNameAndNoClip) {
    load_json(R"({"scene":"s","objects":[
        {"name":"Crowd","components":[{"type":"AudioSource","fields":{"clip":"Crowd","playOnAwake":true,"loop":true}}]},
        {"name":"Silent","components":[{"type":"AudioSource","fields":{"clip":null}}]}]})");
    auto* crowd = engine.find_path("Crowd")->get_component<AudioSource>();
    auto* silent = engine.find_path("Silent")->get_component<AudioSource>();
    EXPECT_TRUE(crowd->isPlaying());
    // The operation itself succeeds on a source without a clip; it just starts no voice.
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
    // Must stop the test here on failure, because the lines below read the error, which only a
    // failed result has.
    ASSERT_FALSE(r.ok());
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("no sound clip named 'Hooter'"));
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("Coin"))
        << "the message lists the known clips";
    EXPECT_THAT(r.error().message, ::testing::HasSubstr("Horn"));
}

// A sine of `hz` for `seconds`, as a clip's samples.
std::vector<int16_t> sine(double hz, double seconds) {
    std::vector<int16_t> s(static_cast<size_t>(seconds * AudioClip::sample_rate));
    for (size_t i = 0; i < s.size(); ++i)
        s[i] =
            static_cast<int16_t>(12000 * std::sin(2 * 3.14159265358979 * hz *
                                                  static_cast<double>(i) / AudioClip::sample_rate));
    return s;
}

// Rising zero crossings per second in the first channel of `out`.
double frequency(const std::vector<int16_t>& out, size_t frames, int channels) {
    // Counts steps from below zero to zero or above, so each cycle counts once. The sine's own
    // start is not counted, as it has no sample before it: 441 Hz for 0.5 s gives 220 crossings
    // and reads as 440 Hz, inside the 1% allowed below.
    int rising = 0;
    for (size_t f = 1; f < frames; ++f)
        if (out[(f - 1) * channels] < 0 && out[f * channels] >= 0) ++rising;
    return rising * static_cast<double>(AudioClip::sample_rate) / static_cast<double>(frames);
}

TEST(ResampleTest, PitchScalesFrequencyAndLengthTogether) {
    const std::vector<int16_t> clip = sine(441, 0.5);
    struct Case {
        double step;
        int channels;
    };
    for (const Case k : {Case{1, 2}, Case{2, 2}, Case{0.5, 1}, Case{1.5, 2}, Case{0.75, 2}}) {
        SCOPED_TRACE(testing::Message() << "step " << k.step << ", " << k.channels << " channels");
        sound::Cursor cur;
        // Three times the clip's length leaves a tail even at step 0.5, which doubles the length.
        // The fill of 1 means that zeros found in the tail were written by resample().
        std::vector<int16_t> out(static_cast<size_t>(clip.size() * 3) * k.channels, 1);
        const size_t heard = sound::resample(clip, k.step, false, cur, out.data(),
                                             out.size() / k.channels, k.channels);
        EXPECT_TRUE(cur.done);
        // `heard` counts frames, not samples: 22050 samples at step 1.5 last 14700 frames,
        // whatever the number of channels.
        EXPECT_NEAR(static_cast<double>(heard), clip.size() / k.step, 1.0) << "length";
        EXPECT_NEAR(frequency(out, heard, k.channels), 441 * k.step, 441 * k.step * 0.01)
            << "pitch";
        for (size_t f = 0; f < heard; f += 997)
            for (int c = 1; c < k.channels; ++c)
                ASSERT_EQ(out[f * k.channels + c], out[f * k.channels]) << "the same on each side";
        for (size_t i = heard * k.channels; i < out.size(); ++i)
            ASSERT_EQ(out[i], 0) << "silence after the end";
        // Passes the same cursor again without a reset, so its `done` flag alone must keep the
        // clip from starting over.
        EXPECT_EQ(sound::resample(clip, k.step, false, cur, out.data(), 64, k.channels), 0u)
            << "a finished voice stays finished";
    }
}

TEST(ResampleTest, ALoopPlaysRoundInPiecesWithoutAJumpAndTheCursorCarriesOn) {
    const std::vector<int16_t> clip = sine(441, 4400.0 / 44100); // 44 whole cycles: a clean loop
    sound::Cursor cur;
    std::vector<int16_t> all;
    // Pieces of odd sizes, as the device asks for them, and a pitch that changes between them.
    const double steps[] = {1.0, 1.3, 1.9, 0.6};
    // 40 pieces of 333 frames at an average step of 1.2 read about 15984 samples of a 4400-sample
    // clip, so the seam is crossed three times.
    for (int piece = 0; piece < 40; ++piece) {
        std::vector<int16_t> out(333);
        // A loop has to fill the whole piece even when the clip's end falls inside it.
        ASSERT_EQ(sound::resample(clip, steps[piece % 4], true, cur, out.data(), out.size(), 1),
                  out.size());
        all.insert(all.end(), out.begin(), out.end());
    }
    EXPECT_FALSE(cur.done);
    EXPECT_LT(cur.position, static_cast<double>(clip.size())) << "wrapped round";
    int biggest = 0;
    for (size_t i = 1; i < all.size(); ++i)
        biggest = std::max(biggest, std::abs(all[i] - all[i - 1]));
    // A 441 Hz sine at 1.9 times moves at most 2 pi 838 / 44100 x 12000 ~ 1430 a sample.
    EXPECT_LT(biggest, 1500) << "no click at the loop's seam or between pieces";

    sound::Cursor empty;
    std::vector<int16_t> out(8, 5);
    // Four frames of two channels cover all eight samples, so the fill of 5 must be gone
    // afterwards.
    EXPECT_EQ(sound::resample({}, 1, true, empty, out.data(), 4, 2), 0u);
    EXPECT_TRUE(empty.done) << "an empty clip ends at once, even as a loop";
    EXPECT_EQ(out, std::vector<int16_t>(8, 0));
}

TEST(ClipTest, EveryBuiltInClipIsAudibleWithinRangeAndTheSameEachTime) {
    const std::vector<std::string> needed = {
        "EngineHum", "Coin",        "StuntCheer",  "Crowd",      "Win",      "Three",
        "Two",       "One",         "Go",          "Helicopter", "Stealth",  "Checkpoint",
        "Fire",      "Firecracker", "LED",         "Ending",     "Music1",   "Music2",
        "Music3",    "Music4",      "PlaneEngine", "ShipEngine", "Explosion"};
    register_sound_types();
    for (const std::string& n : needed)
        ASSERT_TRUE(ClipLibrary::global().find(n)) << n;
    for (const synth::Recipe& r : synth::recipes()) {
        SCOPED_TRACE(r.name);
        const std::vector<int16_t> a = r.make();
        // Longer than a hundredth of a second. Stopping here also keeps the division by a.size()
        // below away from zero.
        ASSERT_GT(a.size(), static_cast<size_t>(AudioClip::sample_rate / 100));
        int peak = 0;
        double energy = 0;
        for (int16_t s : a) {
            // Widened to int, so a sample of -32768 gives a peak of 32768 and fails the clipping
            // check.
            peak = std::max(peak, std::abs(static_cast<int>(s)));
            energy += static_cast<double>(s) * s;
        }
        EXPECT_GT(peak, 8000) << "loud enough to hear";
        EXPECT_LT(peak, 32767) << "no clipping";
        // The root mean square catches what the peak misses: a lone sample of 10000 in 44100
        // passes the peak check but comes to only about 48 here.
        EXPECT_GT(std::sqrt(energy / static_cast<double>(a.size())), 500)
            << "not a click in silence";
        // A recipe that drew on state left by an earlier call would differ on this second run.
        EXPECT_EQ(a, r.make()) << "synthesis repeats exactly";
    }
    // The music and the engine loop: the end flows into the start without a jump.
    for (const char* loop :
         {"EngineHum", "Music1", "Music2", "Music3", "Music4", "CarEngine", "CarEngineV8",
          "CarEngineRace", "TyreSqueal", "WindRush", "PlaneEngine", "ShipEngine"}) {
        const auto& s = ClipLibrary::global().find(loop)->samples();
        // The samples are subtracted as ints, so even opposite extremes cannot overflow.
        EXPECT_LT(std::abs(s.front() - s.back()), 6000) << loop;
    }
}

} // namespace
