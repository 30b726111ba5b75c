// Fuzz entry for scene files: the bytes are read as a scene file; a file that is accepted is built
// into the engine, each of its templates is copied, the click bindings are called and a few frames
// run, so the checker, the builder and the binding of references are all exercised. The scene is
// torn down again before the entry returns, so that each input runs on its own.
//
// Built with libFuzzer as `scene_fuzz` (fuzz/CMakeLists.txt), and with replay_main.cpp as the
// `scene_fuzz_replay` test, which feeds it every file of fuzz/corpus/scene.

#include "platform/core/core_types.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/reflect.h"
#include "platform/core/scene_file.h"
#include "platform/core/scripted_sequence.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_types.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using namespace sky;

int g_spawns = 0; // copies made by Spawn during one input, to keep each input bounded
constexpr int max_spawns = 32;

/// A base type, so that references to a base accept a derived component.
class FuzzBase : public Component {
    SKY_COMPONENT(FuzzBase)
public:
    int hits = 0;
    std::string note;
    void Hit() { hits = hits < 1000 ? hits + 1 : hits; }
    static void declare(TypeBuilder<FuzzBase>& t) {
        t.field("hits", &FuzzBase::hits).field("note", &FuzzBase::note).op("Hit", &FuzzBase::Hit);
    }
};

class FuzzDerived : public FuzzBase {
    SKY_COMPONENT(FuzzDerived)
public:
    double extra = 0;
    static void declare(TypeBuilder<FuzzDerived>& t) {
        t.base<FuzzBase>().field("extra", &FuzzDerived::extra);
    }
};

/// One field of every kind, and operations of every argument kind.
class FuzzPart : public Component {
    SKY_COMPONENT(FuzzPart)
public:
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Vec4 weights{0, 0, 0, 0};
    Quat turn{1, 0, 0, 0};
    Color tint;
    std::vector<Color> palette;
    Ref<GameObject> target;
    Ref<FuzzPart> peer;
    Ref<FuzzBase> base;
    Ref<Transform> pivot;
    Ref<Button> button;
    std::vector<Ref<GameObject>> path;
    TemplateRef spawn;
    std::vector<TemplateRef> spawns;
    std::vector<Binding> events;
    std::vector<int> numbers;
    size_t seen = 0;

    void update() override {
        // Reads through every reference, as game code does each frame.
        seen = 0;
        if (GameObject* t = target.get()) seen += t->child_count();
        if (FuzzPart* p = peer.get()) seen += p->label.size();
        if (FuzzBase* b = base.get()) seen += b->note.size();
        if (Transform* p = pivot.get()) seen += p->position().x > 0 ? 1 : 0;
        if (Button* b = button.get()) seen += b->onClick.size();
        for (auto& r : path)
            if (GameObject* o = r.get()) seen += o->name().size();
    }

    void Ping() { flag = !flag; }
    void Count(int n) { count = n; }
    void Speed(float f) { speed = f; }
    void Say(const std::string& s) { label = s; }
    void Aim(GameObject* o) { target = o; }
    void Toggle(GameObject* o) {
        if (o) o->set_active(!o->active_self());
    }
    void Drop(GameObject* o) {
        if (o) engine().destroy(*o);
    }
    void Spawn() {
        if (spawn && g_spawns < max_spawns) {
            ++g_spawns;
            engine().instantiate(*spawn.t, &game_object());
        }
    }
    Sequence Blink() {
        game_object().set_active(false);
        co_await next_frame();
        game_object().set_active(true);
    }

    static void declare(TypeBuilder<FuzzPart>& t) {
        t.field("flag", &FuzzPart::flag)
            .field("count", &FuzzPart::count)
            .field("speed", &FuzzPart::speed)
            .field("label", &FuzzPart::label)
            .field("size", &FuzzPart::size)
            .field("offset", &FuzzPart::offset)
            .field("weights", &FuzzPart::weights)
            .field("turn", &FuzzPart::turn)
            .field("tint", &FuzzPart::tint)
            .field("palette", &FuzzPart::palette)
            .field("target", &FuzzPart::target)
            .field("peer", &FuzzPart::peer)
            .field("base", &FuzzPart::base)
            .field("pivot", &FuzzPart::pivot)
            .field("button", &FuzzPart::button)
            .field("path", &FuzzPart::path)
            .field("spawn", &FuzzPart::spawn)
            .field("spawns", &FuzzPart::spawns)
            .field("events", &FuzzPart::events)
            .field("numbers", &FuzzPart::numbers)
            .op("Ping", &FuzzPart::Ping)
            .op("Count", &FuzzPart::Count)
            .op("Speed", &FuzzPart::Speed)
            .op("Say", &FuzzPart::Say)
            .op("Aim", &FuzzPart::Aim)
            .op("Toggle", &FuzzPart::Toggle)
            .op("Drop", &FuzzPart::Drop)
            .op("Spawn", &FuzzPart::Spawn)
            .op("Blink", &FuzzPart::Blink);
    }
};

Engine* g_engine = nullptr;
std::shared_ptr<const SceneDesc> g_empty;

void collect(GameObject& o, std::vector<GameObject*>& out) {
    out.push_back(&o);
    for (auto& c : o.children())
        collect(*c, out);
}

/// Calls a binding as a button or a timeline would. Bindings to a Button are left out: a button
/// whose click clicks itself recurses without end, which is the content's fault, not the loader's.
void call(const Binding& b) {
    if (b.type && b.type->is_a(type_of<Button>())) return;
    try {
        b.invoke();
    } catch (const MissingReference&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    log::set_sink([](log::Level, std::string_view) {});
    register_core_types();
    register_ui_types();
    type_of<FuzzBase>();
    type_of<FuzzDerived>();
    type_of<FuzzPart>();
    g_engine = new Engine; // lives for the whole run, as the game's does
    auto empty = parse_scene("{}", "empty.json");
    if (!empty.ok()) std::abort();
    g_empty = empty.value();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto desc = parse_scene(text, "fuzz.json");
    if (!desc.ok()) {
        // Every refusal names the file it came from.
        if (desc.error().message.rfind("fuzz.json: ", 0) != 0) std::abort();
        return 0;
    }
    Engine& engine = *g_engine;
    g_spawns = 0;
    engine.load_scene(desc.value());
    engine.apply_scene_change();

    for (auto& [name, t] : desc.value()->templates)
        engine.instantiate(*t);

    std::vector<GameObject*> all;
    for (auto& r : engine.active_scene().roots())
        collect(*r, all);
    std::vector<Binding> bindings;
    for (GameObject* o : all) {
        for (Button* b : o->get_components<Button>())
            bindings.insert(bindings.end(), b->onClick.begin(), b->onClick.end());
        for (FuzzPart* p : o->get_components<FuzzPart>())
            bindings.insert(bindings.end(), p->events.begin(), p->events.end());
    }
    for (const Binding& b : bindings)
        call(b);

    for (int i = 0; i < 3; ++i)
        engine.frame(1.0 / 60.0);

    engine.load_scene(g_empty);
    engine.apply_scene_change();
    return 0;
}
