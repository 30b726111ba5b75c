/*
 * Checks what the device layer reports about the machine and what it hands to other programs. Most
 * tests give a Device a launcher that only records, so they can compare the exact argument list
 * without starting anything, while a log sink collects the lines a refusal writes. The spawn tests
 * use the real launcher instead and watch /proc and an output file, because a start returns before
 * the program has finished. The log sink and the installed device are shared by the whole process,
 * so tests that change them put them back to null.
 */
#include "platform/core/log.h"
#include "platform/device/device.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace sky::device {
namespace {

// Collects the log lines written while it exists.
class LogLines {
public:
    // The sink keeps a pointer to this object, so the destructor has to remove it. It sets null
    // and does not restore an earlier sink, so two of these must not overlap.
    LogLines() {
        log::set_sink([this](log::Level, std::string_view text) { lines_.emplace_back(text); });
    }
    ~LogLines() { log::set_sink(nullptr); }
    // Hands over the lines and leaves the list empty, so each call returns only what came since
    // the last one.
    std::vector<std::string> take() { return std::exchange(lines_, {}); }

private:
    std::vector<std::string> lines_;
};

// A device with a recording launcher the test can look into.
struct Recorded {
    explicit Recorded(Settings settings = {}) {
        auto l = std::make_unique<RecordingLauncher>();
        // The raw pointer has to be taken before the move, which leaves l empty. The device then
        // owns the launcher, so the pointer is good only as long as the device lives.
        launcher = l.get();
        device = std::make_unique<Device>(std::move(l), settings);
    }
    RecordingLauncher* launcher;
    std::unique_ptr<Device> device;
};

TEST(DeviceMemory, ReadsThisMachinesMemoryAndTheOverrideWins) {
    const auto measured = read_system_memory_mb();
    ASSERT_TRUE(measured.has_value());
    const long pages = sysconf(_SC_PHYS_PAGES), page = sysconf(_SC_PAGESIZE);
    // Widened before multiplying, so that the byte count does not overflow where long has 32 bits.
    const long long from_sysconf = static_cast<long long>(pages) * page / (1024 * 1024);
    EXPECT_GE(*measured, 64);
    // MemTotal leaves out the kernel's own reserve, so it sits a little under the page count.
    EXPECT_LE(*measured, from_sysconf);
    EXPECT_GE(*measured, from_sysconf * 9 / 10);

    EXPECT_EQ(Recorded().device->system_memory_mb(), *measured);
    EXPECT_EQ(Recorded(Settings{.memory_mb = 1024}).device->system_memory_mb(), 1024);
    // An override of 0 counts as a value of its own and does not mean "not set".
    EXPECT_EQ(Recorded(Settings{.memory_mb = 0}).device->system_memory_mb(), 0);
}

TEST(DeviceMemory, ParsesTheMemTotalLineWhereverItIs) {
    struct Case {
        const char* text;
        std::optional<int> mb;
    };
    // Kilobytes are divided by 1024 and rounded down: 16314044 gives 15931 and 1023 gives 0. A
    // total too large for an int is clamped to 2147483647. No value comes back if the line is
    // absent, its number is unreadable, its unit is not kB or its key only ends in MemTotal.
    const Case cases[] = {
        {"MemTotal:       16314044 kB\nMemFree:  1 kB\n", 15931},
        {"MemFree:         1000 kB\nMemTotal:        2097152 kB\n", 2048},
        {"MemTotal: 1023 kB", 0},
        {"MemTotal:\t\t4096 kB\n", 4},
        {"MemTotal: 99999999999999 kB\n", 2147483647},
        {"MemFree: 1000 kB\n", std::nullopt},
        {"MemTotal: lots kB\n", std::nullopt},
        {"MemTotal: 4096 MB\n", std::nullopt},
        {"XMemTotal: 4096 kB\n", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_meminfo_total_mb(c.text), c.mb) << c.text;
    }
}

TEST(DeviceNetwork, ReachableUnlessOffline) {
    EXPECT_TRUE(Recorded().device->internet_reachable());
    EXPECT_FALSE(Recorded(Settings{.memory_mb = std::nullopt, .offline = true})
                     .device->internet_reachable());
}

TEST(DeviceUrl, OnlyWellFormedWebUrlsAreOpened) {
    struct Case {
        std::string url;
        bool opened;
    };
    const Case cases[] = {
        {"http://example.com", true},
        {"https://example.com/", true},
        {"HTTP://X", true},
        {"HtTpS://store.example.com/app/details?id=com.skyway&hl=en#top", true},
        {"https://example.com:8443/a/b;c=d/%20e?x=(1)&y='2'", true},
        {"https://[2001:db8::1]:443/", true},
        {"https://example.com./", true},
        {"ftp://example.com/file", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", false},
        {"https://a b", false},
        {"https://x/;rm -rf", false},
        {"https://x/\nrm -rf ~", false},
        {"https://x/\r\nHeader: y", false},
        {std::string("https://x/\0y", 11), false},
        {"https://x/\x7f", false},
        {"https://ex\xc3\xa4mple.com/", false},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:443/", false},
        {"http:example.com", false},
        {"https//example.com", false},
        {" https://example.com", false},
        {"-https://example.com", false},
        {"https://user:pw@example.com/", false},
        {"https://good.example@evil.example/", false},
        {"https://x:99999/", false},
        {"https://x:/", false},
        {"https://-x.com/", false},
        {"https://x..com/", false},
        {"https://x/%zz", false},
        {"https://x/%4", false},
        {"https://x/a\"b", false},
        {"https://x/<script>", false},
        {"https://x/a|b", false},
        {"https://x/a#b#c", false},
        {"https://" + std::string(5000, 'a') + ".com", false},
    };
    for (const Case& c : cases) {
        // Prints the URL with its control characters escaped, so a failing case stays readable.
        SCOPED_TRACE(::testing::Message() << "url " << ::testing::PrintToString(c.url));
        LogLines log;
        // A fresh launcher and log for each case, so the counts below belong to this URL alone.
        Recorded r;
        EXPECT_EQ(is_openable_url(c.url), c.opened);
        EXPECT_EQ(r.device->open_url(c.url), c.opened);
        const auto started = r.launcher->started();
        const auto lines = log.take();
        if (c.opened) {
            ASSERT_EQ(started.size(), 1u);
            // The URL is an argument of its own and is passed on unchanged, not normalised or
            // joined into a command line.
            EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", c.url}));
            EXPECT_TRUE(lines.empty());
        } else {
            EXPECT_TRUE(started.empty());
            ASSERT_EQ(lines.size(), 1u);
            // Some refused URLs contain line breaks; written raw into the log they could forge a
            // second line.
            EXPECT_EQ(lines[0].find('\n'), std::string::npos) << "the refusal is one line";
        }
    }
}

TEST(DeviceQuit, RaisesTheFlagAndRunsTheHookOnce) {
    Recorded r;
    int hooked = 0;
    r.device->set_quit_hook([&] { ++hooked; });
    EXPECT_FALSE(r.device->quit_requested());
    r.device->quit();
    // The second request leaves the flag raised but must not run the hook again.
    r.device->quit();
    EXPECT_TRUE(r.device->quit_requested());
    EXPECT_EQ(hooked, 1);
}

TEST(DeviceCurrent, LazilyInstallsADeviceThatLaunchesNothing) {
    // Clears any installed device, so that current() has to create one. The two calls below return
    // the same object and log one line between them, so it is created once and kept.
    install(nullptr);
    LogLines log;
    Device& d = current();
    EXPECT_EQ(&d, &current());
    EXPECT_EQ(log.take().size(), 1u);
    EXPECT_TRUE(d.open_url("https://example.com/"));

    Recorded r;
    // Taken before the move, since r.device is empty afterwards. The pointer is not used after the
    // final install(nullptr).
    Device* raw = r.device.get();
    install(std::move(r.device));
    EXPECT_EQ(&current(), raw);
    current().quit();
    EXPECT_TRUE(raw->quit_requested());
    install(nullptr);
}

// Children of this process that still exist, running or as zombies.
std::vector<pid_t> children() {
    std::vector<pid_t> out;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        // Only names made up entirely of digits are processes; /proc holds other entries too.
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // The program name stands in parentheses and may itself contain spaces or brackets, so
        // parsing starts behind the last one. A process that ended since the listing gives an
        // empty text and is skipped.
        const auto close = stat.rfind(')');
        if (close == std::string::npos) continue;
        char state = 0;
        long ppid = 0;
        // The first two fields behind the name are the state and the parent's process id.
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld", &state, &ppid) == 2 &&
            ppid == getpid()) {
            out.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    return out;
}

TEST(DeviceSpawn, StartsWithoutWaitingAndLeavesNoZombies) {
    SpawnLauncher launcher;
    LogLines log;
    for (int i = 0; i < 10; ++i)
        EXPECT_TRUE(launcher.start({"true", "https://x/?a=1&b=2"}));
    // A program that does not exist has to be reported by start itself, not by a child that fails
    // later. This and the empty argument list account for the two log lines.
    EXPECT_FALSE(launcher.start({"skyway-no-such-program-here"}));
    EXPECT_FALSE(launcher.start({}));
    EXPECT_EQ(log.take().size(), 2u);

    // Children are reaped some time after start returns, so the test polls, and gives up after 10
    // s.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!children().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(children().empty()) << "started programs were left unreaped";
}

// The URL reaches the program as one argument, byte for byte, with nothing run by a shell.
TEST(DeviceSpawn, ArgumentsArriveUntouched) {
    namespace fs = std::filesystem;
    // mkdtemp overwrites the X characters in place, so the path needs a writable string.
    std::string dir = (fs::temp_directory_path() / "skyway-device-XXXXXX");
    ASSERT_NE(mkdtemp(dir.data()), nullptr);
    // Reaches the script as $0, because sh -c gives the first argument after the script that name;
    // the URL is then all of $@.
    const fs::path out = fs::path(dir) / "args";
    // Full of characters a shell would act on. If one evaluated the URL, the touch would create
    // the file that the last check looks for.
    const std::string url = "https://x/a;b&c=$(touch " + dir + "/pwned)'\"";

    SpawnLauncher launcher;
    // printf writes each argument on its own line; the script itself is a fixed string.
    ASSERT_TRUE(launcher.start({"sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out.string(), url}));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string text;
    while (std::chrono::steady_clock::now() < deadline) {
        std::ifstream in(out);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // printf ends its output with a newline, so a text without one may be only partly written
        // and is read again.
        if (!text.empty() && text.back() == '\n') break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(text, url + "\n");
    EXPECT_FALSE(fs::exists(fs::path(dir) / "pwned"));
    // Taking an error code keeps a failed cleanup from throwing and failing the test.
    std::error_code ec;
    fs::remove_all(dir, ec);
}

} // namespace
} // namespace sky::device
