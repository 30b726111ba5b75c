// Saved progress as the player and the driver meet it when the disk refuses writes, when the data
// folder cannot be written, and when a second game is started on a folder in use.

#include "app/driver.h"
#include "app/game.h"
#include "platform/prefs/faulty_disk.h"
#include "platform/prefs/store.h"

#include <array>
#include <cstdio>
#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace sky;
using namespace sky::app;
using Json = nlohmann::json;
using prefs::test::FaultyDisk;
using prefs::test::ScratchMount;
using ::testing::HasSubstr;

namespace {

const std::string scene = std::string(SKYWAY_TEST_FIXTURES) + "/driver/waits.json";
constexpr const char* notice_text =
    R"({"cmd":"text","path":"Persistent/SaveNotice/Canvas/Panel/Message"})";
constexpr const char* notice_shown =
    R"({"cmd":"field","path":"Persistent/SaveNotice","component":"SaveNotice","field":"shown"})";

// Only builds the path and creates nothing. The process id keeps two runs of the tests at the same
// time out of each other's folders, and `what` keeps the tests of one run apart.
std::filesystem::path scratch(const std::string& what) {
    return std::filesystem::temp_directory_path() /
           fmt::format("skyway_saved_progress_{}_{}", what, ::getpid());
}

// The doubled braces are fmt's escape for literal ones. The key and type go in unescaped, so they
// must hold nothing that JSON would need quoted.
std::string pref_set(const char* key, const char* type, double value) {
    return fmt::format(R"({{"cmd":"pref","key":"{}","type":"{}","set":{}}})", key, type, value);
}

// The game as a child process driven over its standard input and output.
class GameProcess {
public:
    // `in` carries commands to the child and `out` brings its answers back. If a pipe cannot be
    // made, pid_ stays -1 and both streams stay null.
    explicit GameProcess(const std::vector<std::string>& args) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            // The child keeps only descriptors 0 and 1. If it still held in[1], the write end of
            // its own input, it would never see end of input when the parent closes its side.
            for (int fd : {in[0], in[1], out[0], out[1]})
                ::close(fd);
            std::vector<char*> argv{const_cast<char*>(SKYWAY_BINARY)};
            for (const std::string& a : args)
                argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            ::execv(SKYWAY_BINARY, argv.data());
            // Reached only when execv fails. _exit skips the exit handlers and stdio buffers
            // copied from the test process, which would otherwise run or be flushed twice.
            _exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = ::fdopen(in[1], "w");
        from_ = ::fdopen(out[0], "r");
    }
    ~GameProcess() {
        if (to_) std::fclose(to_);
        if (from_) std::fclose(from_);
        // The test on pid_ matters because kill with -1 would signal every process the user may
        // signal. The test on waited_ matters because a reaped id may already belong to another
        // process.
        if (pid_ > 0 && !waited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    pid_t pid() const { return pid_; }

    /// Sends one command and returns its answer (null when the game said nothing).
    Json ask(const std::string& line) {
        std::fprintf(to_, "%s\n", line.c_str());
        // A stream on a pipe is fully buffered, so without the flush the command would stay here
        // while the read below waited for its answer.
        std::fflush(to_);
        std::string answer;
        std::array<char, 4096> buf;
        // One read brings at most 4095 characters, so a longer answer is joined from several until
        // its newline arrives. End of file, as when the game has died, also ends the loop.
        while (std::fgets(buf.data(), buf.size(), from_)) {
            answer += buf.data();
            if (!answer.empty() && answer.back() == '\n') break;
        }
        // With exceptions off, malformed output gives a discarded value, and the caller's
        // expectation fails instead of the parser throwing.
        return answer.empty() ? Json() : Json::parse(answer, nullptr, false);
    }
    /// Waits for the game to end; its exit code.
    int wait() {
        // Blocks until the child ends. Its input is still open here, so the tests send "quit"
        // first. A child ended by a signal gives -1.
        int status = 0;
        ::waitpid(pid_, &status, 0);
        waited_ = true;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t pid_ = -1;
    std::FILE* to_ = nullptr;
    std::FILE* from_ = nullptr;
    bool waited_ = false;
};

struct Ran {
    int code;
    std::string out;
};
// Runs the game through the shell to its end, so spaces in `args` separate arguments. Input comes
// from /dev/null, and errors are merged into `out`, where the refusal message is looked for.
Ran run(const std::string& args) {
    FILE* p = popen((std::string(SKYWAY_BINARY) + " " + args + " </dev/null 2>&1").c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    // pclose returns a wait status, not an exit code: on Linux an exit code of 1 arrives as 256,
    // which WEXITSTATUS turns back into 1.
    const int status = pclose(p);
    return {WEXITSTATUS(status), out};
}

class SavedProgress : public ::testing::Test {
protected:
    void boot() {
        Options o;
        o.headless = true;
        o.drive = true;
        o.scene = scene;
        o.data_dir = dir / "data";
        game = std::make_unique<Game>(o);
        Status s = game->boot();
        ASSERT_TRUE(s.ok()) << s.error().message;
        driver = std::make_unique<Driver>(*game);
    }
    Json ask(const std::string& line) { return Json::parse(driver->handle_line(line)); }
    // Takes things down in the reverse order of boot(): the driver was built on the game, and the
    // folder goes last, when nothing should be using it.
    void TearDown() override {
        driver.reset();
        game.reset();
        prefs::install(nullptr);
        std::filesystem::remove_all(dir);
    }

    // googletest sets the current test before it constructs the fixture, so the test's name is
    // already available to this initializer.
    std::filesystem::path dir =
        scratch(::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::unique_ptr<Game> game;
    std::unique_ptr<Driver> driver;
};

} // namespace

TEST_F(SavedProgress, AWriteTheDiskRefusedIsAnsweredAnErrorAndThePlayerIsToldOnce) {
    FaultyDisk disk;
    boot();
    // The run's store, on a disk that is about to fill up.
    prefs::install(nullptr);
    // Opens the folder the game was booted with again, this time through FaultyDisk::vfs, so that
    // disk.set below decides whether writes succeed.
    auto store = prefs::Store::open(dir / "data", {FaultyDisk::vfs});
    ASSERT_TRUE(store.ok()) << store.error().message;
    prefs::install(std::move(store).value());

    // A write on the healthy disk comes first, to show that neither swapping the store nor an
    // ordinary save raises the notice.
    EXPECT_EQ(ask(pref_set("Level1status", "int", 1))["ok"], true);
    ask(R"({"cmd":"step","frames":2})");
    EXPECT_EQ(ask(notice_shown)["value"], false);

    disk.set(FaultyDisk::Fault::full);
    const Json refused = ask(pref_set("LevelCompletePoints", "float", 40));
    EXPECT_EQ(refused["ok"], false) << refused.dump();
    EXPECT_THAT(refused.value("error", ""), HasSubstr("not saved"));
    EXPECT_THAT(refused.value("error", ""), HasSubstr("the disk is full"));
    EXPECT_EQ(ask(R"({"cmd":"pref","key":"LevelCompletePoints"})")["value"], 40)
        << "play goes on with the value";

    ask(R"({"cmd":"step","frames":1})");
    Json notice = ask(notice_text);
    EXPECT_EQ(notice["visible"], true);
    EXPECT_THAT(notice.value("text", ""), HasSubstr("Progress cannot be saved: the disk is full"));
    ask(R"({"cmd":"time","timeScale":0})"); // paused: the notice counts real time
    // At time scale 0 game time stands still, so a notice that counted it would still be up after
    // these nine seconds.
    ask(R"({"cmd":"step","seconds":9})");
    EXPECT_EQ(ask(notice_text)["visible"], false);

    // Once a run: more refused writes bring it up no more.
    EXPECT_EQ(ask(pref_set("LevelCompletePoints", "float", 45))["ok"], false);
    // One frame was enough to show the first notice, so five leave ample room for a second to
    // appear.
    ask(R"({"cmd":"step","frames":5})");
    EXPECT_EQ(ask(notice_text)["visible"], false);
    disk.set(FaultyDisk::Fault::none);
    EXPECT_EQ(ask(pref_set("LevelCompletePoints", "float", 50))["ok"], true);
}

TEST(SavedProgressGame, ASecondGameOnAFolderInUseIsRefusedAndTheFirstPlaysOn) {
    const auto data = scratch("second_game");
    std::filesystem::remove_all(data);
    GameProcess first({"--headless", "--drive", "--data-dir", data.string(), "--scene", scene});
    ASSERT_GT(first.pid(), 0);
    // The answer also proves that the first game is up and holds the folder. Without waiting for
    // it, the second game could get there first.
    ASSERT_EQ(first.ask(pref_set("LevelCompletePoints", "float", 100))["ok"], true);

    // One frame is the limit so that a second game that was wrongly let in would end by itself
    // rather than hang the test.
    const Ran second =
        run("--headless --frames 1 --data-dir " + data.string() + " --scene " + scene);
    EXPECT_EQ(second.code, 1) << second.out;
    EXPECT_THAT(second.out, HasSubstr("in use by another running game"));
    // The id matches because GameProcess executes the binary directly, with no shell in between.
    EXPECT_THAT(second.out, HasSubstr(fmt::format("process {}", first.pid())));
    EXPECT_THAT(second.out, HasSubstr(data.string()));

    EXPECT_EQ(first.ask(pref_set("LevelCompletePoints", "float", 150))["ok"], true);
    first.ask(R"({"cmd":"quit"})");
    EXPECT_EQ(first.wait(), 0);
    {
        // Opened only after the first game has ended, since the folder was in use until then.
        // Reading 150 rather than 100 shows that the save made after the refusal reached the disk.
        // The block closes the store before the folder is removed.
        auto after = prefs::Store::open(data);
        ASSERT_TRUE(after.ok()) << after.error().message;
        EXPECT_EQ(after.value()->get_float("LevelCompletePoints"), 150);
    }
    std::filesystem::remove_all(data);
}

TEST(SavedProgressGame, OnAReadOnlyFolderTheSavedProgressShowsAndThePlayerIsTold) {
    ScratchMount disk("1m");
    if (!disk.ok()) GTEST_SKIP() << disk.why();
    const auto data = disk.path() / "skyway";
    {
        // The block ends this store before the mount turns read-only, so both values are in place
        // for the game to find.
        auto s = prefs::Store::open(data);
        ASSERT_TRUE(s.ok()) << s.error().message;
        s.value()->set_int("LevelToLoad", 7);
        s.value()->set_float("LevelCompletePoints", 1250);
    }
    ASSERT_TRUE(disk.set_read_only(true));

    GameProcess game({"--headless", "--drive", "--data-dir", data.string(), "--scene", scene});
    EXPECT_EQ(game.ask(R"({"cmd":"pref","key":"LevelToLoad"})")["value"], 7);
    EXPECT_EQ(game.ask(R"({"cmd":"pref","key":"LevelCompletePoints"})")["value"], 1250);
    // The test has only read values so far, so the notice here does not depend on a refused write
    // of its own, unlike the one on the full disk.
    game.ask(R"({"cmd":"step","frames":1})");
    const Json notice = game.ask(notice_text);
    EXPECT_EQ(notice["visible"], true);
    EXPECT_THAT(notice.value("text", ""), HasSubstr("read-only file system"));
    const Json refused = game.ask(pref_set("LevelCompletePoints", "float", 1300));
    EXPECT_EQ(refused["ok"], false);
    // The disk still holds 1250. The refused 1300 lives on in the running game only.
    EXPECT_EQ(game.ask(R"({"cmd":"pref","key":"LevelCompletePoints"})")["value"], 1300);
    game.ask(R"({"cmd":"quit"})");
    EXPECT_EQ(game.wait(), 0);
}
