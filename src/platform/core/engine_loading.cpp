// Loading scenes: read now or on a worker thread, and the scene change at the end of the frame.

#include "platform/core/engine.h"
#include "platform/core/guard.h"
#include "platform/core/log.h"
#include "platform/core/scene_file.h"

#include <chrono>
#include <future>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace sky {

namespace {
// Reads a scene file on a thread of its own, also when the caller waits for it: the document's
// many short-lived pieces then lie in that thread's heap, which is free as a whole once the scene
// is built, and not between the objects the game keeps in the main heap (there they would keep
// pages resident that malloc cannot give back). Background loads read the same way.
Result<std::shared_ptr<const SceneDesc>> read_apart(const std::filesystem::path& file) {
    return std::async(std::launch::async, [&file] { return read_scene_file(file); }).get();
}
} // namespace

Status Engine::load_scene(int index) {
    if (index < 0 || index >= static_cast<int>(indexed_.size()))
        return Error{"no scene with index " + std::to_string(index) + " in the scene list"};
    auto desc = read_apart(indexed_[index].file);
    if (!desc) {
        log::error("scene {} not loaded: {}", index, desc.error().message);
        return desc.error();
    }
    pending_.push_back({std::move(desc).value(), {}, index, indexed_[index].name});
    return {};
}

Status Engine::load_scene(std::string_view name) {
    int index = -1;
    const SceneEntry* e = entry_by_name(name, &index);
    if (!e) return Error{"no scene named '" + std::string(name) + "' in the scene list"};
    if (index >= 0) return load_scene(index);
    auto desc = read_apart(e->file);
    if (!desc) {
        log::error("scene '{}' not loaded: {}", name, desc.error().message);
        return desc.error();
    }
    pending_.push_back({std::move(desc).value(), {}, -1, e->name});
    return {};
}

Status Engine::load_scene_file(const std::filesystem::path& file, int build_index) {
    auto desc = read_apart(file);
    if (!desc) return desc.error();
    pending_.push_back({std::move(desc).value(), {}, build_index, {}});
    return {};
}

// `desc` must not be null: apply_scene_change reads its name and replace_scene its roots.
void Engine::load_scene(std::shared_ptr<const SceneDesc> desc, int build_index) {
    pending_.push_back({std::move(desc), {}, build_index, {}});
}

Status Engine::load_scene_async(int index) {
    if (index < 0 || index >= static_cast<int>(indexed_.size()))
        return Error{"no scene with index " + std::to_string(index) + " in the scene list"};
    PendingLoad p;
    p.build_index = index;
    p.name = indexed_[index].name;
    // The lambda holds its own copy of the path, so the worker touches no engine state. The async
    // policy matters: a deferred future would never report ready to the zero-second poll in
    // apply_scene_change, and the queue would stall.
    p.future = std::async(std::launch::async,
                          [file = indexed_[index].file] { return read_scene_file(file); });
    pending_.push_back(std::move(p));
    return {};
}

void Engine::wait_for_background_loads() {
    // Waiting leaves the results in their futures; apply_scene_change still collects them.
    for (auto& p : pending_)
        if (p.future.valid()) p.future.wait();
}

void Engine::apply_scene_change() {
    while (!pending_.empty()) {
        // Loads replace the scene in the order they were asked for; a background load that is
        // not read yet holds back the ones behind it.
        PendingLoad& p = pending_.front();
        std::shared_ptr<const SceneDesc> desc = p.desc;
        if (p.future.valid()) {
            if (background_loads_wait_) p.future.wait();
            // Not ready: the entry stays at the front and is polled again on the next call.
            if (p.future.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
            auto r = p.future.get();
            if (!r) {
                log::error("background load of scene {} failed: {}", p.build_index,
                           r.error().message);
                // A failed read is dropped and the current scene stays; the next request gets its
                // turn.
                pending_.erase(pending_.begin());
                continue;
            }
            desc = std::move(r).value();
        }
        const int index = p.build_index;
        std::string name = p.name.empty() ? desc->name : p.name;
        // The entry is copied out and erased first, because callbacks run by replace_scene may
        // queue another load, and growing `pending_` would invalidate `p`. The loop then picks
        // that load up too.
        pending_.erase(pending_.begin());
        replace_scene(std::move(desc), index);
        active_->name_ = std::move(name);
    }
}

void Engine::replace_scene(std::shared_ptr<const SceneDesc> desc, int build_index) {
    for (System* s : systems_)
        guarded(nullptr, "system scene unloading", [&] { s->scene_unloading(*active_); });
    destroy_now(active_->roots_);
    auto scene = std::make_unique<Scene>();
    scene->name_ = desc->name;
    scene->build_index_ = build_index;
    scene->desc_ = desc;
    active_ = std::move(scene);

    BuiltComponents made;
    for (const ObjectDesc& d : desc->roots)
        active_->roots_.push_back(build_tree(*active_, d, nullptr, made));
    bind_fields(made, *active_, desc.get(), nullptr);
    // Every active object's components: awake, then on_enable; then start for all of them. The
    // roots are taken first: an awake may move its root out of the scene (to survive loads).
    std::vector<Handle> roots;
    for (auto& r : active_->roots_)
        roots.push_back(r->handle());
    for (Handle h : roots)
        if (auto* r = static_cast<GameObject*>(Object::resolve(h))) wake(*r);
    start_pass();
    for (System* s : systems_)
        guarded(nullptr, "system scene loaded", [&] { s->scene_loaded(*active_); });
    release_built_objects(std::move(desc));
}

void Engine::release_built_objects(std::shared_ptr<const SceneDesc> desc) {
    // The scene's objects are built and nothing reads what the file said of them again (a
    // restart reads the file anew): only the templates stay, for instantiate. A description that
    // someone else holds too (a caller that loads it again) is left whole.
    if (desc.use_count() == 2) const_cast<SceneDesc&>(*desc).roots = {};
    desc.reset();
#if defined(__GLIBC__)
    // The heap gives back what the file's reading and the old scene left free, so that the
    // game's resident memory in a level is the level's and not the load's high-water mark.
    malloc_trim(0);
#endif
}

} // namespace sky
