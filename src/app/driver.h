#pragma once
// The headless driver: one JSON command a line in, one JSON answer a line out. Tests, bots and
// outside checks drive the whole game through it. The protocol is written down in docs/driver.md.
//
// Commands live in one table: the driver's own, and those that each subsystem registers through
// its registrar (see command_registrars()). `help` lists the table, name and help line.

#include "platform/core/math.h"

#include <functional>
#include <iosfwd>
#include <map>
#include <nlohmann/json.hpp>
#include <span>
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

    /// One entry of the command table.
    struct CommandInfo {
        std::string name; ///< what "cmd" says
        std::string help; ///< one line: what the command takes and answers
        Command run;
    };

    /// A driver with its own commands (load, step, field, pref, help, ...); subsystems add theirs.
    explicit Driver(Game& game);

    /// Registers a command, or replaces the one of that name in its place in the table.
    void add_command(std::string name, std::string help, Command c);
    void add_pose_extra(PoseExtra e);
    /// Every command, in the order they were registered.
    const std::vector<CommandInfo>& commands() const { return commands_; }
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

    // Reading a command's arguments. A value of the wrong kind or out of range throws a
    // DriverError that names the key and what it takes, in the words the scene loader uses for a
    // bad field: `"frames": expected a whole number, got a text`, `"set": number out of range`.

    /// The value under `key`, which the command must have.
    static const Json& arg(const Json& cmd, const char* key);
    /// The text under `key`; `what` names it in the message ("an object path").
    static std::string text_arg(const Json& cmd, const char* key, const char* what = "a text");
    /// true or false under `key`, or `fallback` when the command leaves it out.
    static bool bool_arg(const Json& cmd, const char* key, bool fallback);
    /// A whole number (1 and 1.0 alike) that fits 64 bits; callers check their own range.
    static int64_t whole_value(const Json& v, const char* key);
    /// A whole number that fits 32 bits, as an int field of a scene file takes.
    static int int_value(const Json& v, const char* key);
    /// A number within float range, as a float field of a scene file takes.
    static float float_value(const Json& v, const char* key);
    /// [x, y, z] under `key`, of numbers up to 1e9 in size.
    static Vec3 vec3_arg(const Json& cmd, const char* key);

private:
    void add_builtin_commands();

    Game& game_;
    std::vector<CommandInfo> commands_;
    std::map<std::string, size_t, std::less<>> index_;
    std::vector<PoseExtra> pose_extras_;
    bool quit_ = false;
};

/// Adds one subsystem's commands (and pose extras) to a driver.
using CommandRegistrar = void (*)(Driver&);

/// The registrar of every subsystem that has driver commands, in the order `help` lists them.
std::span<const CommandRegistrar> command_registrars();

/// Runs every registrar on `driver`: the commands of `skyway --drive`.
void add_subsystem_commands(Driver& driver);

} // namespace sky::app
