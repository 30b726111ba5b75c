/*
 * Records analytics events and answers delayed dependency checks, all inside the process. Events
 * go to a list in memory and, while a log file is open, are also appended to it as one JSON object
 * a line. Checks wait in a queue until advance() passes their due time, then their continuations
 * get the status from the settings. One shared client is reached through current(), which makes a
 * memory-only one if none was installed.
 */
#include "platform/telemetry/client.h"

#include "platform/core/log.h"
#include "platform/core/reflect.h"

#include <chrono>
#include <ctime>
#include <nlohmann/json.hpp>
#include <random>
#include <stdexcept>
#include <thread>

namespace sky::telemetry {

// Absent keys keep their defaults, while one unknown key or wrong value refuses the whole section,
// so a misspelt key cannot go unnoticed.
Result<Settings> parse_settings(const nlohmann::json& section) {
    Settings s;
    if (!section.is_object()) return Error{"settings: \"analytics\" must be an object"};
    for (auto& [key, v] : section.items()) {
        if (key == "dependencyStatus") {
            if (!v.is_number_integer())
                return Error{"settings: analytics.dependencyStatus must be a whole number"};
            s.dependency_status = v.get<int>();
        } else if (key == "checkSeconds") {
            if (!v.is_number() || v.get<double>() < 0 || v.get<double>() > 3600)
                return Error{"settings: analytics.checkSeconds must be a number from 0 to 3600"};
            s.check_seconds = v.get<double>();
        } else if (key == "logThrows") {
            if (!v.is_boolean())
                return Error{"settings: analytics.logThrows must be true or false"};
            s.log_throws = v.get<bool>();
        } else if (key == "checkThrows") {
            if (!v.is_boolean())
                return Error{"settings: analytics.checkThrows must be true or false"};
            s.check_throws = v.get<bool>();
        } else {
            return Error{"settings: unknown key analytics." + key};
        }
    }
    return s;
}

namespace {
std::string new_session_id() {
    std::random_device rd;
    // Joins two 32-bit draws into one 64-bit seed; the id is always 16 hex digits.
    std::mt19937_64 gen((static_cast<uint64_t>(rd()) << 32) ^ rd());
    return fmt::format("{:016x}", gen());
}

std::string utc_now() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t t = std::chrono::system_clock::to_time_t(now);
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm tm{};
    gmtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%dT%H:%M:%S", &tm);
    return fmt::format("{}.{:03d}Z", buf, static_cast<int>(ms));
}
} // namespace

Client::Client(Settings settings, std::filesystem::path log_file)
    : settings_(settings), file_(std::move(log_file)), session_(new_session_id()) {
    // Without a path, events are kept in memory only.
    if (file_.empty()) return;
    std::error_code ec;
    if (file_.has_parent_path()) std::filesystem::create_directories(file_.parent_path(), ec);
    out_.open(file_, std::ios::app);
    if (!out_) {
        log::warn("analytics: cannot write {}; events are kept in memory for this run only",
                  file_.string());
        file_.clear();
    }
}

Client::~Client() = default;

void Client::check_dependencies(std::function<void(int)> then) {
    if (settings_.check_throws)
        throw std::runtime_error("the dependency check could not be started");
    // Counts from the time of the last advance(). Even with a delay of 0, the continuation waits
    // for the next advance() and does not run inside this call.
    checks_.push_back({now_ + settings_.check_seconds, std::move(then)});
}

void Client::log_event(std::string_view name) {
    if (settings_.log_throws) throw std::runtime_error("the event could not be logged");
    if (!collecting_.load()) return;
    events_.emplace_back(name);
    if (!out_.is_open()) return;
    const nlohmann::json line = {
        {"time", utc_now()}, {"session", session_}, {"name", std::string(name)}};
    // Bytes that are not valid UTF-8 are replaced; by default dump() would throw on them.
    out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << '\n';
    out_.flush();
    if (!out_) {
        log::warn("analytics: writing {} failed; further events are kept in memory only",
                  file_.string());
        // Once closed, is_open() is false, so later events skip the file and the warning is not
        // repeated.
        out_.close();
    }
}

void Client::advance(double now) {
    now_ = now;
    std::vector<Check> due;
    for (auto it = checks_.begin(); it != checks_.end();) {
        // The slack absorbs rounding in the summed times, which could otherwise delay a check by a
        // frame.
        if (it->due <= now + 1e-9) {
            // Due checks leave the queue before any of them runs, so a continuation may queue a
            // new check without disturbing this loop.
            due.push_back(std::move(*it));
            it = checks_.erase(it);
        } else {
            ++it;
        }
    }
    if (due.empty()) return;
    const int status = settings_.dependency_status;
    // Continuations run on a worker thread, as the client promises; the frame waits for them.
    std::thread worker([&due, status] {
        for (Check& c : due) {
            // An exception that left the thread's function would end the program. Catching per
            // check also lets the remaining ones run.
            try {
                if (c.then) c.then(status);
            } catch (const std::exception& e) {
                log::error("analytics: a dependency-check continuation threw: {}", e.what());
            } catch (...) {
                log::error("analytics: a dependency-check continuation threw");
            }
        }
    });
    // The worker uses due by reference, so it must finish before this returns. A continuation must
    // not wait for the calling thread, which is blocked here.
    worker.join();
}

namespace {
std::mutex g_mutex;
std::unique_ptr<Client> g_client;
} // namespace

Client& current() {
    std::lock_guard lock(g_mutex);
    if (!g_client) {
        log::warn("analytics: no client was set up; events are kept in memory for this run only");
        g_client = std::make_unique<Client>(Settings{});
    }
    return *g_client;
}

void install(std::unique_ptr<Client> client) {
    // Declared before the lock, so it is destroyed after the unlock and the old client's
    // destructor runs outside the mutex. References from current() to the old client end here.
    std::unique_ptr<Client> old;
    std::lock_guard lock(g_mutex);
    old = std::exchange(g_client, std::move(client));
}

void AnalyticsClientRunner::awake() {
    pump_.engine = &engine();
    // The engine is given the address of a member, so on_destroy must take it out before this
    // component goes away.
    engine().add_system(&pump_);
    added_ = true;
}

void AnalyticsClientRunner::on_destroy() {
    if (added_) engine().remove_system(&pump_);
    added_ = false;
}

void register_telemetry_types() {
    type_of<AnalyticsClientRunner>();
}

} // namespace sky::telemetry
