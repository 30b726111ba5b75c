#pragma once
// The engine: scenes, the frame, object lifetimes and the scene manager. Its parts live in a
// file each: engine.cpp (the engine itself), engine_frame.cpp (the frame and its order),
// engine_activation.cpp, engine_objects.cpp (new objects and template copies),
// engine_destruction.cpp, engine_lookup.cpp, engine_scene_list.cpp and engine_loading.cpp
// (loading scenes, in the frame and in the background).

#include "platform/core/game_object.h"
#include "platform/core/result.h"
#include "platform/core/scheduler.h"
#include "platform/core/time.h"

#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace sky {

struct SceneDesc;
struct ObjectDesc;
struct ComponentDesc;
struct ObjectTemplate;

/// A loaded scene: its root objects in order, and the object templates of its file.
class Scene {
public:
    const std::string& name() const { return name_; }
    /// Position in the build list, or -1 for a scene loaded by name or file only.
    int build_index() const { return build_index_; }
    const std::vector<std::unique_ptr<GameObject>>& roots() const { return roots_; }
    /// The object at "Root/Child/..." (inactive ones too), or nullptr.
    GameObject* find_path(std::string_view path) const;
    std::shared_ptr<const ObjectTemplate> find_template(std::string_view name) const;

private:
    friend class Engine;
    friend class GameObject;
    std::string name_;
    int build_index_ = -1;
    std::vector<std::unique_ptr<GameObject>> roots_;
    std::shared_ptr<const SceneDesc> desc_; // templates live here
};

/// A subsystem that the frame calls at fixed points (physics, input, rendering, sound).
class System {
public:
    virtual ~System() = default;
    /// Start of the frame, before any component runs.
    virtual void input() {}
    /// One physics step of `dt` game seconds, after every fixed_update. Trigger callbacks are
    /// delivered from here.
    virtual void physics_step(double /*dt*/) {}
    /// End of the frame, after the scene change.
    virtual void render() {}
    /// The active scene is about to be destroyed and replaced.
    virtual void scene_unloading(Scene&) {}
    /// A new active scene has been built, awoken and started.
    virtual void scene_loaded(Scene&) {}
};

/// One entry of the scene list: its name and the file it is built from.
struct SceneEntry {
    std::string name;
    std::filesystem::path file;
};

class Engine {
public:
    Engine();
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of this process. Exactly one exists at a time.
    static Engine& current();
    static Engine* current_or_null();

    Clock& clock() { return clock_; }
    const Clock& clock() const { return clock_; }
    Scheduler& scheduler() { return scheduler_; }

    /// Runs one frame that took `unscaled_dt` real seconds. The order is written in
    /// engine_frame.cpp.
    void frame(double unscaled_dt);

    // ---- objects ----
    /// A new active object in the active scene (or under `parent`). Its components get awake and
    /// on_enable as they are added; start before the next update.
    GameObject& create_object(std::string name, GameObject* parent = nullptr);
    /// A copy of a template, under `parent` or as a root of the active scene.
    GameObject& instantiate(const ObjectTemplate& t, GameObject* parent = nullptr);
    GameObject& instantiate(const ObjectTemplate& t, const Vec3& position, const Quat& rotation,
                            GameObject* parent = nullptr);
    /// Marks `obj` and its descendants for destruction at the end of this frame, or after
    /// `delay` seconds of game time.
    void destroy(GameObject& obj, double delay = 0);
    /// Moves a root object into the scene that survives scene loads.
    void dont_destroy_on_load(GameObject& obj);
    /// First object named `name` that is active in the hierarchy, in the active scene first.
    GameObject* find(std::string_view name) const;
    GameObject* find_with_tag(std::string_view tag) const;
    std::vector<GameObject*> find_all_with_tag(std::string_view tag) const;
    /// Every object named `name`, active or not, in the active and surviving scenes.
    std::vector<GameObject*> find_all_named(std::string_view name) const;
    /// "Root/Child" in the active scene, or "Persistent/Root/..." among surviving objects.
    GameObject* find_path(std::string_view path) const;
    /// Every live component of `type` (or derived), active or not.
    std::vector<Component*> find_components(const TypeInfo& type) const;

    // ---- scenes ----
    Scene& active_scene() { return *active_; }
    const Scene& active_scene() const { return *active_; }
    Scene& persistent_scene() { return *persistent_; }
    static constexpr const char* persistent_root = "Persistent";

    /// The scene list: entries with an index (splash, "MainMenu", "Mode1") and `extra` ones that
    /// load by name only ("Test Scene 1").
    void set_scene_list(std::vector<SceneEntry> indexed, std::vector<SceneEntry> extra = {});
    const std::vector<SceneEntry>& scene_list() const { return indexed_; }
    /// Replaces the active scene at the end of this frame. A scene file that cannot be read is
    /// refused here with the reason; the current scene then stays.
    Status load_scene(int index);
    Status load_scene(std::string_view name);
    Status load_scene_file(const std::filesystem::path& file, int build_index = -1);
    /// Replaces the active scene with an already parsed one at the end of this frame.
    void load_scene(std::shared_ptr<const SceneDesc> desc, int build_index = -1);
    /// Reads and checks the scene on a worker thread while the frames go on; it replaces the
    /// active scene at the end of the first frame after it is ready.
    Status load_scene_async(int index);
    bool scene_change_pending() const { return !pending_.empty(); }
    /// Applies a pending scene change now (the frame does this at its end; the driver between
    /// frames).
    void apply_scene_change();
    /// Waits for background loads to be read (tests and the driver use it to be deterministic).
    void wait_for_background_loads();
    /// Runs at a fixed frame time (headless) take a background load at the end of the frame it
    /// was asked in, waiting for it to be read, so that they run the same frames every time. A
    /// window run goes on drawing while the file is read.
    void set_background_loads_wait(bool wait) { background_loads_wait_ = wait; }

    void add_system(System* s) { systems_.push_back(s); }
    void remove_system(System* s);

    /// Set by quit(); the main loop stops.
    void quit() { quit_requested_ = true; }
    bool quit_requested() const { return quit_requested_; }

    // ---- used by GameObject and Component ----
    void register_component(Component& c);
    /// Brings `root`'s tree in line with its own flag and its parent's: wakes it when it becomes
    /// active in the hierarchy, stops it when it no longer is.
    void activate_tree(GameObject& root);
    size_t object_count() const;
    /// Bumped whenever a component joins, objects are destroyed or an object changes its parent:
    /// the components found by walking a tree (inactive ones too) are still what a walk would
    /// find while this stays the same.
    uint64_t structure_version() const { return structure_; }
    /// Objects destroyed since the engine was made, those of unloaded scenes included.
    uint64_t objects_destroyed() const { return destroyed_; }
    void note_structure_change() { ++structure_; }
    /// A component was enabled: a waiting one may be ready to start.
    void note_enabled() { ++enables_; }

private:
    struct PendingLoad {
        std::shared_ptr<const SceneDesc> desc;
        std::future<Result<std::shared_ptr<const SceneDesc>>> future;
        int build_index = -1;
        std::string name;
    };
    struct TimedDestroy {
        Handle object;
        double due;
    };

    /// The components of one pass of the frame (update, fixed_update, late_update, start) in the
    /// order they joined, and which of them sit on objects active in the hierarchy: a pass walks
    /// only those, so the objects of inactive levels cost it nothing. `live` is worked out again
    /// when an object changes its activity (the engine's `activity_`); components that join are
    /// looked at once, when the pass next runs.
    struct Roster {
        std::vector<Component*> all; ///< nullptr where a started component left the start list
        std::vector<uint32_t> live;  ///< indices into `all`, ascending
        uint64_t activity = 0;       ///< the engine's activity that `live` was worked out for
        size_t scanned = 0;          ///< entries of `all` already looked at for `live`
        size_t holes = 0;            ///< nullptr entries in `all`
    };

    /// Components built from a file, each with the description whose fields it still needs.
    using BuiltComponents = std::vector<std::pair<Component*, const ComponentDesc*>>;

    // frame
    void start_pass();
    void run_fixed_steps();
    template <typename Fn> void each(Roster& list, Fn fn, const char* what);
    void refresh(Roster& list) const;
    /// Where to go on in `list` after a callback that changed it: past entry `at` of `all`.
    static size_t resume(const Roster& list, uint32_t at);
    // activation
    void wake(GameObject& obj);
    void wake_components(GameObject& obj);
    // objects
    std::unique_ptr<GameObject> build_tree(Scene& scene, const ObjectDesc& d, GameObject* parent,
                                           BuiltComponents& made);
    void bind_fields(const BuiltComponents& made, const Scene& paths, const SceneDesc* templates,
                     GameObject* copy_root) const;
    // destruction
    void destroy_due();
    void flush_destruction();
    void mark_dying(GameObject& obj);
    void destroy_now(std::vector<std::unique_ptr<GameObject>>& roots);
    // scene list and loading
    const SceneEntry* entry_by_name(std::string_view name, int* index) const;
    void replace_scene(std::shared_ptr<const SceneDesc> desc, int build_index);
    void release_built_objects(std::shared_ptr<const SceneDesc> desc);

    Clock clock_;
    Scheduler scheduler_{clock_};
    std::unique_ptr<Scene> active_;
    std::unique_ptr<Scene> persistent_;
    std::vector<SceneEntry> indexed_, extra_;
    std::vector<PendingLoad> pending_;
    std::vector<TimedDestroy> timed_destroys_;
    std::vector<Handle> doomed_; ///< objects marked this frame, for the end-of-frame flush
    std::vector<System*> systems_;
    Roster updaters_, fixed_updaters_, late_updaters_, pending_start_;
    /// Bumped whenever an object becomes active or inactive in the hierarchy, or components are
    /// destroyed: the rosters' `live` lists are then worked out again.
    uint64_t activity_ = 1;
    uint64_t structure_ = 1; ///< see structure_version()
    uint64_t destroyed_ = 0; ///< see objects_destroyed()
    uint64_t enables_ = 0;   ///< components enabled so far (see note_enabled())
    /// enables_ as the last start pass began: with that and nothing new joining or waking, the
    /// waiting components are just as unready as the pass left them.
    uint64_t enables_started_ = ~uint64_t(0);
    bool destruction_pending_ = false;
    bool quit_requested_ = false;
    bool background_loads_wait_ = false;
};

} // namespace sky
