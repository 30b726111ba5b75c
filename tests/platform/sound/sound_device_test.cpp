// Sound through SDL2_mixer on SDL's disk driver, which writes what the device would play to a
// file: a clip that plays leaves samples there, one at volume 0 leaves silence. Without any
// device the game goes silent with one log line.

#include "platform/core/fixture.h"
#include "platform/sound/mixer_audio.h"
#include "platform/sound/sound_types.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>

using namespace sky;

namespace {

// What the device played while `play` ran, as S16 samples.
std::vector<int16_t> record(const std::function<void(MixerAudio&)>& play) {
    const auto file = std::filesystem::temp_directory_path() /
                      ("skyway_disk_audio_" + std::to_string(::getpid()) + ".raw");
    // Both variables have to be set before the device is opened, as SDL reads them at that point.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        // `m` lives only in this inner block, so the device is closed before the file is read
        // below.
        auto m = MixerAudio::open();
        if (!m.ok()) {
            ADD_FAILURE() << m.error().message;
            return {};
        }
        EXPECT_EQ(m.value()->driver(), "disk");
        play(*m.value());
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<int16_t> s;
    int16_t v;
    // Takes two bytes at a time in the machine's own byte order. An odd byte at the end would be
    // dropped.
    while (in.read(reinterpret_cast<char*>(&v), 2))
        s.push_back(v);
    std::filesystem::remove(file);
    return s;
}

// The loudest sample in either direction. Widening to int lets -32768 count as 32768.
int peak(const std::vector<int16_t>& s) {
    int p = 0;
    for (int16_t v : s)
        p = std::max(p, std::abs(static_cast<int>(v)));
    return p;
}

void wait(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

// Waits until the device has written `seconds` more of output (S16 stereo) to the disk driver's
// file: its thread writes at the pace a loaded machine lets it run, which can be slower than the
// clock. Gives up after 10 s, and the checks of what was recorded then say what is missing.
void wait_played(double seconds) {
    const std::filesystem::path file = std::getenv("SDL_DISKAUDIOFILE");
    std::error_code ec;
    std::uintmax_t from = std::filesystem::file_size(file, ec);
    if (ec) from = 0;
    const auto bytes = static_cast<std::uintmax_t>(seconds * AudioClip::sample_rate) * 2 * 2;
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
        const auto now = std::filesystem::file_size(file, ec);
        if (!ec && now >= from + bytes) return;
        wait(0.01);
    }
}

TEST(SoundDeviceTest, APlayedClipReachesTheDeviceAndVolumeZeroIsSilent) {
    register_sound_types();
    const AudioClip& coin = *ClipLibrary::global().find("Coin");
    AudioBackend::Voice voice = 0;
    const auto loud = record([&](MixerAudio& m) {
        voice = m.play(coin, 1.0f, false);
        EXPECT_NE(voice, 0u);
        EXPECT_TRUE(m.playing(voice));
        // Waits in real time, with 0.3 seconds to spare for what is still in the device's buffers.
        wait(coin.length_seconds() + 0.3);
        EXPECT_FALSE(m.playing(voice)) << "a clip that ran out is no longer playing";
    });
    ASSERT_GT(loud.size(), 10000u) << "the disk driver wrote the device's output";
    EXPECT_GT(peak(loud), 8000) << "the coin was heard";

    const auto quiet = record([&](MixerAudio& m) {
        voice = m.play(coin, 0.0f, false);
        wait(coin.length_seconds() + 0.3);
    });
    // Without this check an empty recording would pass as silence too, since its peak is also 0.
    ASSERT_GT(quiet.size(), 10000u);
    EXPECT_EQ(peak(quiet), 0) << "volume 0 is silence";

    const auto stopped = record([&](MixerAudio& m) {
        voice = m.play(*ClipLibrary::global().find("EngineHum"), 1.0f, true);
        // The hum starts at full volume and is turned down at once, so the peak of 0 below depends
        // on this call reaching a voice that already plays.
        m.set_volume(voice, 0.0f);
        wait(0.3);
        EXPECT_TRUE(m.playing(voice)) << "a loop plays on";
        m.stop(voice);
        EXPECT_FALSE(m.playing(voice));
    });
    EXPECT_EQ(peak(stopped), 0) << "a volume set while playing applies";
}

// Rising zero crossings per second of the left channel of a stretch of the device's output.
double frequency(const std::vector<int16_t>& stereo, size_t from, size_t to) {
    int rising = 0;
    for (size_t f = from + 1; f < to; ++f)
        if (stereo[2 * (f - 1)] < 0 && stereo[2 * f] >= 0) ++rising;
    return rising * 44100.0 / static_cast<double>(to - from);
}

TEST(SoundDeviceTest, APitchChangedWhilePlayingIsHeardAtTheNewPitch) {
    register_sound_types();
    // 441 Hz, whole cycles: it loops without a seam.
    const ClipRef tone = ClipLibrary::global().add("TestTone441", [] {
        std::vector<int16_t> s(4400);
        for (size_t i = 0; i < s.size(); ++i)
            s[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * static_cast<double>(i) / 100));
        return s;
    });
    const auto out = record([&](MixerAudio& m) {
        const AudioBackend::Voice v = m.play(*tone, 1.0f, true);
        wait_played(0.4);
        m.set_pitch(v, 2.0f);
        wait_played(0.4);
        EXPECT_TRUE(m.playing(v));
    });
    // From the first sound, 0.4 s at 441 Hz, then 882 Hz to the last: measure clear of the switch.
    size_t start = 0;
    while (start < out.size() / 2 && out[2 * start] == 0)
        ++start;
    size_t end = out.size() / 2;
    while (end > start && out[2 * (end - 1)] == 0)
        --end;
    ASSERT_GT(end, start + 44100 * 7 / 10);
    const double low = frequency(out, start + 2205, start + 13230);
    const double high = frequency(out, end - 11025, end - 441);
    EXPECT_NEAR(low, 441, 10);
    EXPECT_NEAR(high, 882, 15);
}

TEST(SoundDeviceTest, NoSoundDeviceMeansSilenceAndOneLogLine) {
    sky::test::LogCapture log;
    // SDL knows no driver of this name, so opening the device has to fail.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    std::unique_ptr<AudioBackend> b = open_sound_or_silence();
    ASSERT_TRUE(b);
    EXPECT_FALSE(b->audible());
    ASSERT_EQ(log.lines.size(), 1u);
    EXPECT_THAT(log.lines[0], ::testing::HasSubstr("runs silent"));
    register_sound_types();
    // The silent backend still hands out a voice other than 0, so callers need no special case for
    // it.
    EXPECT_NE(b->play(*ClipLibrary::global().find("Coin"), 1, false), 0u)
        << "the game goes on playing into silence";
}

} // namespace
