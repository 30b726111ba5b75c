#pragma once
// A small scene fixture: an engine, objects and components built in a few lines, frames stepped
// at a fixed frame time, and a log of what happened.

#include "platform/core/core_types.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/log_capture.h"
#include "platform/core/reflect.h"

#include <fmt/format.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace sky::test {

/// Everything the recording components and systems saw, in order.
inline std::vector<std::string>& journal() {
    static std::vector<std::string> j;
    return j;
}

/// Logs each callback it receives as "<object>.<callback>" (physics steps are left out: how many
/// fall in a frame depends on the frame time).
class Recorder : public Component {
    SKY_COMPONENT(Recorder)
public:
    std::string label() const { return game_object().name(); }
    void awake() override { journal().push_back(label() + ".awake"); }
    void on_enable() override { journal().push_back(label() + ".on_enable"); }
    void start() override { journal().push_back(label() + ".start"); }
    void update() override { journal().push_back(label() + ".update"); }
    void late_update() override { journal().push_back(label() + ".late_update"); }
    void on_disable() override { journal().push_back(label() + ".on_disable"); }
    void on_destroy() override { journal().push_back(label() + ".on_destroy"); }
    void Ping() { journal().push_back(label() + ".Ping"); }
    void PingInt(int v) { journal().push_back(label() + ".PingInt " + std::to_string(v)); }
    void Aim(Vec2 v) { journal().push_back(fmt::format("{}.Aim {} {}", label(), v.x, v.y)); }
    void Move(const Vec3& v) {
        journal().push_back(fmt::format("{}.Move {} {} {}", label(), v.x, v.y, v.z));
    }
    float Reach(const Vec3& v) const { return glm::length(v); }
    Sequence Steps() {
        journal().push_back(label() + ".Steps 1");
        co_await next_frame();
        journal().push_back(label() + ".Steps 2");
    }

    Ref<GameObject> other;
    int number = 0;
    static void declare(TypeBuilder<Recorder>& t) {
        t.field("other", &Recorder::other)
            .field("number", &Recorder::number)
            .op("Ping", &Recorder::Ping)
            .op("PingInt", &Recorder::PingInt)
            .op("Aim", &Recorder::Aim)
            .op("Move", &Recorder::Move)
            .op("Reach", &Recorder::Reach)
            .op("Steps", &Recorder::Steps);
    }
};

/// Logs the engine's system hooks.
class RecordingSystem : public System {
public:
    void input() override { journal().push_back("system.input"); }
    void physics_step(double) override { journal().push_back("system.physics_step"); }
    void render() override { journal().push_back("system.render"); }
};

/// Passes on a success; on a failure it fails with the failure's message.
inline ::testing::AssertionResult succeeded(const Status& s) {
    if (s.ok()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << s.error().message;
}

class SceneFixture : public ::testing::Test {
protected:
    SceneFixture() {
        register_core_types();
        type_of<Recorder>();
        journal().clear();
    }
    ~SceneFixture() override { journal().clear(); }

    GameObject& object(const std::string& name, GameObject* parent = nullptr) {
        return engine.create_object(name, parent);
    }
    template <typename T> T& add(const std::string& name, GameObject* parent = nullptr) {
        return object(name, parent).add_component<T>();
    }
    /// Runs `n` frames of `dt` real seconds each.
    void step(int n = 1, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i)
            engine.frame(dt);
    }
    /// Runs frames until `seconds` of real time have passed.
    void run_for(double seconds, double dt = 1.0 / 60.0) {
        step(static_cast<int>(seconds / dt + 0.5), dt);
    }
    /// Loads a scene from JSON text now (as if at the end of a frame).
    void load_json(const std::string& text, const std::string& file = "fixture.json") {
        auto desc = parse_scene(text, file);
        ASSERT_TRUE(desc.ok()) << desc.error().message;
        engine.load_scene(desc.value());
        engine.apply_scene_change();
    }
    /// Entries of the journal that start with `prefix`.
    static std::vector<std::string> entries(const std::string& prefix = "") {
        std::vector<std::string> out;
        for (auto& e : journal())
            if (e.rfind(prefix, 0) == 0) out.push_back(e);
        return out;
    }

    Engine engine;
};

} // namespace sky::test
