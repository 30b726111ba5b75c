// Scenes built in code load as written: transforms, tags, layers, switched-off objects and
// components, references to objects, components and transforms, bindings with and without an
// argument, and templates whose copies point at their own parts.

#include "builder/scene_builder.h"
#include "platform/core/fixture.h"

#include <cstring>

using namespace sky;
using namespace sky::test;
using namespace sky::content;

namespace {

/// Holds one field of each reference kind the builder writes.
class Wiring : public Component {
    SKY_COMPONENT(Wiring)
public:
    Ref<GameObject> object;
    Ref<Transform> transform;
    Ref<Recorder> recorder;
    TemplateRef spawn;
    std::vector<Binding> calls;
    // The strings are the keys the scene JSON uses under this component, so a key given to the
    // builder below, such as "recorder", has to match one of them to reach its member.
    static void declare(TypeBuilder<Wiring>& t) {
        t.field("object", &Wiring::object)
            .field("transform", &Wiring::transform)
            .field("recorder", &Wiring::recorder)
            .field("spawn", &Wiring::spawn)
            .field("calls", &Wiring::calls);
    }
};

/// Holds numbers of each kind a float field takes.
class Numbers : public Component {
    SKY_COMPONENT(Numbers)
public:
    float speed = 0;
    // An int on purpose: the builder is handed 12.0f for it, which the short form writes without a
    // fraction, and both spellings have to arrive as 12.
    int count = 0;
    Vec3 offset{0, 0, 0};
    std::vector<float> values;
    static void declare(TypeBuilder<Numbers>& t) {
        t.field("speed", &Numbers::speed)
            .field("count", &Numbers::count)
            .field("offset", &Numbers::offset)
            .field("values", &Numbers::values);
    }
};

class SceneBuilderTest : public SceneFixture {
protected:
    // The results are dropped because the calls matter for their side effect: both types have to
    // be known before a test loads a scene that names "Wiring" or "Numbers" as text.
    SceneBuilderTest() {
        type_of<Wiring>();
        type_of<Numbers>();
    }
};

/// The bits of a float, so that -0 and 0 differ and every digit counts.
uint32_t bits(float f) {
    // Comparing with == would call -0 and 0 equal. Copying the bytes keeps the sign bit, so -0
    // gives 0x80000000 and 0 gives 0, and unlike a pointer cast it respects the aliasing rules.
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

TEST_F(SceneBuilderTest, ABuiltSceneLoadsWithItsTransformsReferencesBindingsAndTemplates) {
    const Path track = "Track";
    // Four numbers are a quaternion, three (as on Track) are angles in degrees. This one has
    // length √2, so it only equals the 90 degree turn checked below once it is scaled to unit
    // length. The reference path starts at the template's own root, which lets each copy resolve
    // it to its own child.
    ObjectBuilder coin = ObjectBuilder("Coin")
                             .tag("Coins")
                             .rotation(0, 1, 0, 1) // a quarter turn about Y, normalised on load
                             .component("Wiring", {{"object", ref("Coin/Shine")}})
                             .child(ObjectBuilder("Shine"));
    // Hub's references reach into Track by path and name the Coin template, which is added after
    // Hub. One binding carries the argument 7 and the other none, to cover both forms.
    SceneBuilder scene("Stunt Park");
    scene
        .object(ObjectBuilder("Track")
                    .tag("Level")
                    .layer(3)
                    .position(1, 2, 3)
                    .rotation(0, 90, 0)
                    .scale(2, 2, 2)
                    .child(ObjectBuilder("Finish").inactive())
                    .child(ObjectBuilder("Lamp").component("Recorder", {{"number", 4}}))
                    .child(ObjectBuilder("Spare").disabled_component("Recorder")))
        .object(ObjectBuilder("Hub").component("Wiring",
                                               {{"object", ref(track / "Finish")},
                                                {"transform", ref(track)},
                                                {"recorder", ref(track / "Lamp")},
                                                {"spawn", template_ref("Coin")},
                                                {"calls",
                                                 {binding(track / "Lamp", "Recorder", "PingInt", 7),
                                                  binding(track / "Lamp", "Recorder", "Ping")}}}))
        .templ(coin);
    // Loading from the written text rather than from the builder's document puts the writer and
    // the loader through the same check.
    load_json(scene.text(), "park.json");
    EXPECT_EQ(engine.active_scene().name(), "Stunt Park");

    GameObject& t = *engine.find_path("Track");
    EXPECT_EQ(t.tag(), "Level");
    EXPECT_EQ(t.layer(), 3);
    EXPECT_EQ(t.transform().local_position, Vec3(1, 2, 3));
    // A quaternion and its negative are the same rotation, so the dot product of two equal turns
    // may be 1 or -1; the absolute value accepts both.
    EXPECT_NEAR(std::abs(glm::dot(t.transform().local_rotation, math::euler(0, 90, 0))), 1, 1e-6f);
    EXPECT_EQ(t.transform().local_scale, Vec3(2, 2, 2));
    GameObject& finish = *engine.find_path("Track/Finish");
    EXPECT_FALSE(finish.active_self());
    GameObject& lamp = *engine.find_path("Track/Lamp");
    EXPECT_EQ(lamp.get_component<Recorder>()->number, 4);
    EXPECT_TRUE(lamp.get_component<Recorder>()->enabled());
    EXPECT_FALSE(engine.find_path("Track/Spare")->get_component<Recorder>()->enabled());

    Wiring& hub = *engine.find_path("Hub")->get_component<Wiring>();
    EXPECT_EQ(hub.object.get(), &finish) << "a path reaches inactive objects too";
    EXPECT_EQ(hub.transform.get(), &t.transform());
    EXPECT_EQ(hub.recorder.get(), lamp.get_component<Recorder>());
    ASSERT_EQ(hub.calls.size(), 2u);
    // Anything recorded while the scene loaded is dropped, so the journal compared below holds the
    // two bound calls and nothing else.
    journal().clear();
    for (const Binding& b : hub.calls)
        b.invoke();
    EXPECT_EQ(journal(), (std::vector<std::string>{"Lamp.PingInt 7", "Lamp.Ping"}));

    ASSERT_TRUE(hub.spawn);
    // Two copies are made so that a reference left on the template's part, or shared between
    // copies, cannot match both children checked below.
    GameObject& a = engine.instantiate(*hub.spawn.t);
    GameObject& b = engine.instantiate(*hub.spawn.t);
    EXPECT_EQ(a.tag(), "Coins");
    EXPECT_NEAR(std::abs(glm::dot(a.transform().local_rotation, math::euler(0, 90, 0))), 1, 1e-6f);
    EXPECT_EQ(a.get_component<Wiring>()->object.get(), a.child(0)) << "each copy its own part";
    EXPECT_EQ(b.get_component<Wiring>()->object.get(), b.child(0));
}

TEST_F(SceneBuilderTest, WhatIsLeftUnsetIsLeftOutOfTheFileSoTheLoadersDefaultsApply) {
    // Each pair is the built JSON and the whole expected document. Equality is exact, so a default
    // written out, such as an "enabled" of true, would fail. The extra braces around a component
    // matter: a list of key and value pairs becomes an object, and one more level makes it an
    // array holding that object.
    const std::pair<Json, Json> cases[] = {
        {SceneBuilder("Empty").json(), {{"scene", "Empty"}, {"objects", Json::array()}}},
        {ObjectBuilder("A").json(), {{"name", "A"}}},
        {ObjectBuilder("A").component("Recorder").json(),
         {{"name", "A"}, {"components", {{{"type", "Recorder"}}}}}},
        {ObjectBuilder("A").disabled_component("Recorder").json(),
         {{"name", "A"}, {"components", {{{"type", "Recorder"}, {"enabled", false}}}}}},
        {binding("Game", "GameManager", "Quit"),
         {{"target", "Game"}, {"component", "GameManager"}, {"op", "Quit"}}},
        {refs({Path("UI") / "HUD" / "Timer", "Cars/Car0"}), {"UI/HUD/Timer", "Cars/Car0"}},
        {no_ref(), nullptr},
    };
    for (const auto& [built, expected] : cases)
        EXPECT_EQ(built, expected);
}

TEST_F(SceneBuilderTest, TheWrittenFileLoadsEveryFloatAsTheBuilderHeldIt) {
    // Floats the short form must bring back bit for bit: fractions that are long as doubles, whole
    // numbers, a minus zero, the smallest and largest floats, and numbers that are no float.
    const std::vector<float> floats = {0.15f,  21.0f,   -0.0f,        0.0f,      -7.513f,
                                       1e-7f,  3.4e38f, 1.17549e-38f, 1e-45f,    16777216.0f,
                                       8.426f, -1e20f,  0.1f + 0.2f,  123456.79f};
    // Every object carries this full list as well as its own float, so array elements are tested
    // along with single fields.
    Json values = Json::array();
    for (float f : floats)
        values.push_back(f);
    SceneBuilder scene("Numbers");
    // Declared outside the loop because it ends as the number of objects, 14, which the lambda
    // below uses as its bound.
    int i = 0;
    for (float f : floats) {
        ObjectBuilder o("N" + std::to_string(i++));
        // The negated y gives each value its opposite sign too: 0 is also written as -0, and the
        // other way round.
        o.position(f, -f, 0.5f).scale(f, 1, 2);
        // 0.0016 and 1e-300 are doubles with no exact float. The second lies below the smallest
        // float, so it narrows to 0.
        o.component(
            "Numbers",
            {{"speed", f}, {"count", 12.0f}, {"offset", {f, 0.0016, 1e-300}}, {"values", values}});
        scene.object(o);
    }
    const std::string text = scene.text();
    // These are the digits 0.15f shows once widened to a double, so finding them would mean the
    // short form was not used.
    EXPECT_EQ(text.find("0.15000000596046448"), std::string::npos) << "floats are written short";
    EXPECT_EQ(text.find("21.0"), std::string::npos) << "whole numbers without a fraction";

    // The library's own dump of the same document is the reference.
    auto loaded = [&](const std::string& file_text) {
        load_json(file_text, "numbers.json");
        // The values are copied out as bits, so the result of the first load does not depend on
        // its objects when the second one runs. Each object adds 25 entries: six for the
        // transform, the speed, the count, three for the offset and 14 list values. A mismatch at
        // index 31 is therefore the speed of N1.
        std::vector<uint32_t> out;
        for (int n = 0; n < i; ++n) {
            const GameObject& o = *engine.find_path("N" + std::to_string(n));
            const Transform& t = o.transform();
            for (float v : {t.local_position.x, t.local_position.y, t.local_position.z,
                            t.local_scale.x, t.local_scale.y, t.local_scale.z})
                out.push_back(bits(v));
            const Numbers& c = *o.get_component<Numbers>();
            out.push_back(bits(c.speed));
            out.push_back(static_cast<uint32_t>(c.count));
            for (float v : {c.offset.x, c.offset.y, c.offset.z})
                out.push_back(bits(v));
            for (float v : c.values)
                out.push_back(bits(v));
        }
        return out;
    };
    const std::vector<uint32_t> reference = loaded(scene.json().dump());
    // Stops here if anything in this test has already failed, the two text checks included, since
    // a reference from a failed load would prove nothing.
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(loaded(text), reference);
}

} // namespace
