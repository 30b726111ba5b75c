#pragma once
// The analytics client (local): an asynchronous dependency check whose continuation runs on a
// worker thread, a collection switch, and event logging. Logged events go to a JSON-lines file
// in the data folder, one {"time","session","name"} object a line, and are kept in memory for
// the driver.
//
// Threads. Call check_dependencies() and log_event() on the main thread. A check falls due at
// advance() (once a frame, before the updates): its continuation then runs on a worker thread,
// and advance() returns once it has. set_collection_enabled() may be called from any thread.

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/result.h"

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <vector>

namespace sky::telemetry {

/// Status codes of the dependency check.
inline constexpr int available = 0;
inline constexpr int unavailable_other = 7;

struct Settings {
    int dependency_status = available; ///< what every dependency check answers
    double check_seconds = 0;          ///< how long a check takes (0: it answers at the next frame)
    bool log_throws = false;           ///< log_event throws (to show that the game shrugs it off)
    bool check_throws = false;         ///< check_dependencies throws when asked
};

/// Reads the "analytics" section of the settings file. Unknown keys are errors.
[[nodiscard]] Result<Settings> parse_settings(const nlohmann::json& section);

class Client {
public:
    /// A client that writes its events to `log_file` (none when empty: memory only).
    explicit Client(Settings settings, std::filesystem::path log_file = {});
    ~Client();
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    /// Starts a check-and-fix of the client's dependencies. `then` runs on a worker thread with
    /// the status code once the check ends. Several checks may be pending at once.
    void check_dependencies(std::function<void(int status)> then);
    /// Any thread.
    void set_collection_enabled(bool on) { collecting_.store(on); }
    bool collection_enabled() const { return collecting_.load(); }
    /// Logs an event by name; dropped while collection is off.
    void log_event(std::string_view name);

    /// Runs the checks due by `now` (real seconds) on a worker thread and waits for them.
    void advance(double now);
    size_t pending_checks() const { return checks_.size(); }

    /// Names logged so far, in order.
    const std::vector<std::string>& events() const { return events_; }
    const std::string& session() const { return session_; }
    const std::filesystem::path& log_file() const { return file_; }
    Settings& settings() { return settings_; }

private:
    struct Check {
        double due;
        std::function<void(int)> then;
    };
    Settings settings_;
    std::filesystem::path file_;
    std::ofstream out_;
    std::string session_;
    std::atomic<bool> collecting_{false};
    std::vector<Check> checks_;
    std::vector<std::string> events_;
    double now_ = 0;
};

/// The client of this run. Installs a memory-only one (with a warning) when the app installed
/// none. Main thread only.
Client& current();
/// Makes `client` the client of this run; nullptr uninstalls (tests).
void install(std::unique_ptr<Client> client);

/// Runs the client's checks inside the frame: they fall due at the start of each frame.
class AnalyticsClientRunner final : public Component {
    SKY_COMPONENT(AnalyticsClientRunner)
public:
    void awake() override;
    void on_destroy() override;

private:
    struct Pump final : System {
        Engine* engine = nullptr;
        void input() override { current().advance(engine->clock().real_time); }
    };
    Pump pump_;
    bool added_ = false;
};

void register_telemetry_types();

} // namespace sky::telemetry
