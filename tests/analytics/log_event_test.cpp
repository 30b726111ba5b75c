// The rules of logging: the memory gate, dropping until the client is ready, a check started by
// each dropped event while online, and a client that fails never reaching the game.

#include "analytics/analytics.h"
#include "platform/core/fixture.h"
#include "platform/device/device.h"
#include "platform/telemetry/client.h"

#include <gtest/gtest.h>
#include <thread>

using namespace sky;
using namespace sky::analytics;

namespace {

// Each test calls device() and client() first, since logging goes through whatever is installed,
// and then alternates log() with frame(). The check started by a dropped event only ends in a
// later frame(), so an event logged before that frame is dropped too.
class LogEvent : public ::testing::Test {
protected:
    void device(int mb, bool offline = false) {
        device::Settings s;
        s.memory_mb = mb;
        s.offline = offline;
        device::install(
            std::make_unique<device::Device>(std::make_unique<device::RecordingLauncher>(), s));
        // log_event takes the memory size as an argument, so the fixture keeps a copy that agrees
        // with the installed device.
        memory = static_cast<float>(mb);
    }
    void client(telemetry::Settings s = {}) {
        // Installing a new client also gives an empty list of events, which lets one test go
        // through several cases.
        telemetry::install(std::make_unique<telemetry::Client>(s));
    }
    void log(const char* name) { log_event(name, memory, status, ready); }
    /// The next frame: the client's pending checks end on its worker thread.
    void frame() { telemetry::current().advance(now += 1.0 / 60); }

    // 7 differs from the codes 0 and 3 that the checks report, so finding 7 at the end means no
    // check wrote a result.
    SharedValue<int> status{7};
    SharedValue<bool> ready{false};
    float memory = 0;
    double now = 0;
};

struct Case {
    const char* name;
    int mb;
    bool offline;
    int code;
    std::vector<std::string> logged;
    int final_status;
};

} // namespace

TEST_F(LogEvent, TheEventThatStartsTheCheckIsDroppedAndLaterOnesAreSent) {
    const Case cases[] = {
        {"1024 MB logs once ready", 1024, false, 0, {"second", "third"}, 0},
        {"1023 MB never logs", 1023, false, 0, {}, 7},
        {"offline: no check, nothing sent", 4096, true, 0, {}, 7},
        {"a failed check leaves the client idle", 4096, false, 3, {}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        device(c.mb, c.offline);
        telemetry::Settings s;
        s.dependency_status = c.code;
        client(s);
        // The rows share these two values. Without the reset, the first row would leave ready set
        // for the rows after it.
        status.store(7);
        ready.store(false);
        log("first");
        EXPECT_EQ(telemetry::current().pending_checks(), c.mb >= 1024 && !c.offline ? 1u : 0u);
        frame();
        log("second");
        frame();
        log("third");
        frame();
        EXPECT_EQ(telemetry::current().events(), c.logged);
        EXPECT_EQ(status.load(), c.final_status);
        EXPECT_EQ(ready.load(), c.final_status == 0 && !c.logged.empty());
    }
}

TEST_F(LogEvent, EachDroppedEventWhileOnlineStartsAnotherCheck) {
    device(4096);
    telemetry::Settings s;
    s.dependency_status = 3;
    client(s);
    log("a");
    log("b");
    // Checks are not merged: two dropped events leave two of them pending.
    EXPECT_EQ(telemetry::current().pending_checks(), 2u);
    frame();
    telemetry::current().settings().dependency_status = 0;
    log("c"); // dropped, and its check succeeds
    frame();
    log("d");
    // Dropped events are lost, not queued, so "a", "b" and "c" do not turn up once the client is
    // ready.
    EXPECT_EQ(telemetry::current().events(), std::vector<std::string>{"d"});
    EXPECT_TRUE(telemetry::current().collection_enabled());
}

TEST_F(LogEvent, TheContinuationRunsOnAWorkerThread) {
    device(4096);
    client();
    std::thread::id ran_on;
    telemetry::current().check_dependencies([&](int) { ran_on = std::this_thread::get_id(); });
    frame();
    // A default id stands for no thread, so this proves that the callback ran at all, and the next
    // line that it ran elsewhere. Reading ran_on here relies on frame() returning only after the
    // check has ended.
    EXPECT_NE(ran_on, std::thread::id());
    EXPECT_NE(ran_on, std::this_thread::get_id());
}

TEST_F(LogEvent, AClientThatThrowsNeverReachesTheGame) {
    device(4096);
    telemetry::Settings s;
    s.check_throws = true;
    client(s);
    test::LogCapture capture;
    EXPECT_NO_THROW(log("a"));
    EXPECT_TRUE(capture.contains("could not start"));

    telemetry::current().settings() = {};
    log("b");
    frame();
    // By now the check started by "b" has made the client ready, so "c" gets as far as the
    // client's own logging and throws there. "b" itself was dropped, which leaves the list empty.
    telemetry::current().settings().log_throws = true;
    EXPECT_NO_THROW(log("c"));
    EXPECT_TRUE(telemetry::current().events().empty());
}

TEST_F(LogEvent, ACheckThatEndsAfterItsOwnerIsGoneWritesNothingThatWasFreed) {
    device(4096);
    client();
    {
        // These two values go out of scope while the check is still pending, so its result comes
        // back after their owner has gone.
        SharedValue<int> s{7};
        SharedValue<bool> r{false};
        initialize(s, r);
    }
    frame(); // under the address sanitizer this would catch a write into freed memory
    EXPECT_TRUE(telemetry::current().collection_enabled());
}
