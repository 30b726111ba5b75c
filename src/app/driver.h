#pragma once
// The headless driver: one JSON command a line in, one JSON answer a line out. Tests, bots and
// outside checks drive the whole game through it. The protocol is written down in docs/driver.md.

#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace sky {
class Component;
class GameObject;
} // namespace sky

namespace sky::app {

class Game;

/// Thrown by a command handler: becomes {"ok":false,"error":what}.
class DriverError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class Driver {
public:
    using Json = nlohmann::json;
    /// Handles one command; returns the answer's fields (without "ok").
    using Command = std::function<Json(const Json& cmd)>;
    /// Adds fields to the `pose` answer of an object (the physics adds "velocity").
    using PoseExtra = std::function<void(GameObject&, Json& answer)>;

    explicit Driver(Game& game);

    /// Registers (or replaces) a command.
    void add_command(std::string name, Command c);
    void add_pose_extra(PoseExtra e);
    /// Answers one line; never throws.
    std::string handle_line(std::string_view line);
    Json handle(const Json& cmd);
    /// Reads commands until end of input or `quit`; returns the exit code.
    int run(std::istream& in, std::ostream& out);
    bool quit_requested() const { return quit_; }

    // Helpers for command handlers.
    GameObject& object_at(const Json& cmd) const;
    /// The component named by "component" on "path", or the one live component of that type.
    Component& component_at(const Json& cmd) const;
    static const Json& arg(const Json& cmd, const char* key);

private:
    void add_builtin_commands();

    Game& game_;
    std::map<std::string, Command, std::less<>> commands_;
    std::vector<PoseExtra> pose_extras_;
    bool quit_ = false;
};

} // namespace sky::app
