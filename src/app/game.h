#pragma once
// The game as one program: the engine, the platform backends chosen for this run, the component
// types, the scene list and the first scene. Only the app wires backends; nothing else does.

#include "app/options.h"
#include "platform/core/engine.h"
#include "platform/core/result.h"

#include <memory>

namespace sky::app {

class Game {
public:
    explicit Game(Options options);
    ~Game();

    /// Sets up saved progress, the device, the component types and the scene list, and loads the
    /// first scene (the splash, or --scene). A scene that cannot be loaded, or a data folder that
    /// another running game holds, is the error.
    Status boot();
    /// One frame at the fixed frame time (headless).
    void frame();
    /// Loads a scene of the list by name, or a scene file by path, at the end of this frame.
    Status load_scene_by_name_or_file(const std::string& what);

    Engine& engine() { return engine_; }
    const Options& options() const { return options_; }
    double frame_time() const { return options_.frame_time; }

private:
    Options options_;
    Engine engine_;
};

/// Sets the debug log's level from --log-level (boot does it; a window run does it first).
void apply_log_level(const Options& o);

/// Registers every component type of the game and its platform.
void register_all_types();

} // namespace sky::app
