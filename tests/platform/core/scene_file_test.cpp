// Scene files: what a valid file builds, how a faulty one is refused (and that nothing of it is
// built), and copies of the file's templates.

#include "fixture.h"
#include "platform/ui/button.h"
#include "platform/ui/ui_types.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::StartsWith;

namespace {

// Folder of the scene files on disk that the tests load. SKYWAY_TEST_FIXTURES comes from the
// build, not from this code, and the folder itself also serves below as a path that is no file.
const std::filesystem::path scenes = std::filesystem::path(SKYWAY_TEST_FIXTURES) / "scenes";

/// One declared field of each kind the loader reads, and operations of each argument kind.
class FieldKinds : public Component {
    SKY_COMPONENT(FieldKinds)
public:
    // The plain fields start at values other than those the garage test expects, such as false
    // against true and 0 against 2147483647, so a field that the loader skipped shows up as a
    // failure.
    bool flag = false;
    int count = 0;
    float speed = 0;
    std::string label;
    Vec2 size{0, 0};
    Vec3 offset{0, 0, 0};
    Vec4 weights{0, 0, 0, 0};
    // The constructor takes w first, so this is the identity turn. Scene files write a quaternion
    // with w last, as [x, y, z, w], so the same four numbers mean another rotation there.
    Quat turn{1, 0, 0, 0};
    Color tint;
    std::vector<Color> palette;
    Ref<GameObject> target;
    Ref<Recorder> recorder;
    Ref<Transform> pivot;
    // A list entry may be null in a file. It then stays as an empty reference in its place, so the
    // indexes of the entries after it do not shift.
    std::vector<Ref<GameObject>> waypoints;
    TemplateRef spawn;

    void Say(const std::string& s) { note("Say " + s); }
    // Journals the full path of the object, so a test can see which object a binding passed. A
    // null argument gives "nothing" rather than a crash.
    void Aim(GameObject* o) { note("Aim " + (o ? o->path() : std::string("nothing"))); }
    // std::to_string writes a float with six decimals, so 2 is journalled as "2.000000". Tests
    // build the expected text with the same call instead of spelling it out.
    void Boost(float f) { note("Boost " + std::to_string(f)); }

    // The names given here are the keys that files use under "fields" and the values they use for
    // "op", and the refused cases below match them inside messages. Renaming one therefore means
    // changing the JSON and the expected texts too. The three operations take a text, an object
    // and a float; the Recorder's cover no argument, a whole number and vectors.
    static void declare(TypeBuilder<FieldKinds>& t) {
        t.field("flag", &FieldKinds::flag)
            .field("count", &FieldKinds::count)
            .field("speed", &FieldKinds::speed)
            .field("label", &FieldKinds::label)
            .field("size", &FieldKinds::size)
            .field("offset", &FieldKinds::offset)
            .field("weights", &FieldKinds::weights)
            .field("turn", &FieldKinds::turn)
            .field("tint", &FieldKinds::tint)
            .field("palette", &FieldKinds::palette)
            .field("target", &FieldKinds::target)
            .field("recorder", &FieldKinds::recorder)
            .field("pivot", &FieldKinds::pivot)
            .field("waypoints", &FieldKinds::waypoints)
            .field("spawn", &FieldKinds::spawn)
            .op("Say", &FieldKinds::Say)
            .op("Aim", &FieldKinds::Aim)
            .op("Boost", &FieldKinds::Boost);
    }

private:
    // Prefixes the entry with the object's name alone, not its path: Aim called on Track with Coin
    // gives "Track.Aim Coin". Objects of the same name cannot be told apart in the journal.
    void note(const std::string& what) { journal().push_back(game_object().name() + "." + what); }
};

::testing::AssertionResult Near(const Vec3& got, const Vec3& want, float tolerance = 1e-4f) {
    // Compares by the distance between the two points, which leaves room for the rounding of
    // rotations. A NaN in either vector makes the comparison false, so it counts as a failure.
    if (glm::length(got - want) <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.x << ", " << got.y << ", " << got.z << "), want (" << want.x << ", "
           << want.y << ", " << want.z << ")";
}

::testing::AssertionResult Near(const Color& got, const Color& want) {
    const float d = std::abs(got.r - want.r) + std::abs(got.g - want.g) + std::abs(got.b - want.b) +
                    std::abs(got.a - want.a);
    // The limit applies to the sum of the four channel differences. It lies far below one step of
    // an 8-bit channel, 1/255 or about 0.0039, so a colour that is off by one step in one channel
    // still fails.
    if (d <= 1e-5f) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "got (" << got.r << ", " << got.g << ", " << got.b << ", " << got.a << "), want ("
           << want.r << ", " << want.g << ", " << want.b << ", " << want.a << ")";
}

/// A chain of `levels` objects, each the only child of the one before: "L0/L1/...".
std::string chain(int levels) {
    // Opens every level first and closes them afterwards, with the innermost "children" list left
    // empty. For 2 levels the text is {"objects": [{"name": "L0", "children": [{"name": "L1",
    // "children": []}]}]}. It is built in a loop, so that the helper itself does not recurse at
    // depths such as 500.
    std::string text = R"({"objects": [)";
    for (int i = 0; i < levels; ++i)
        text += R"({"name": "L)" + std::to_string(i) + R"(", "children": [)";
    for (int i = 0; i < levels; ++i)
        text += "]}";
    return text + "]}";
}

} // namespace

// Base of the tests here. It makes the component types known that the files name, and adds helpers
// that stop a test early when a scene or an object is not there.
class SceneFileTest : public SceneFixture {
protected:
    // Files name component types by text, and an unregistered name is refused as an unknown
    // component type, so registration has to come before the first parse. type_of is called for
    // that effect and its result is dropped. GoogleTest makes a new fixture for each test, so this
    // runs again every time and has to bear repetition.
    SceneFileTest() {
        register_ui_types();
        type_of<FieldKinds>();
    }

    /// Loads a scene file now (as if at the end of a frame).
    void load_file(const std::filesystem::path& file) {
        // Loading has two steps: this one reads and checks the file and reports faults, and
        // apply_scene_change then swaps the scene. A failed ASSERT leaves this helper alone, not
        // the test that called it; the test runs on with the scene it had until a check of its own
        // or at() stops it.
        const Status s = engine.load_scene_file(file);
        ASSERT_TRUE(s.ok()) << s.error().message;
        engine.apply_scene_change();
    }
    // Gives a reference, so a missing object cannot be handed back as null. The EXPECT records the
    // path, and the throw then ends the test, since GoogleTest reports an escaped exception as a
    // failure. Inactive objects are found as well; the Ramp checks rely on that.
    GameObject& at(std::string_view path) {
        GameObject* o = engine.find_path(path);
        EXPECT_NE(o, nullptr) << path;
        if (!o) throw std::runtime_error("no object at " + std::string(path));
        return *o;
    }
};

// ---- a valid file ----

TEST_F(SceneFileTest, ValidFileBuildsTheTreeInOrderWithEveryObjectSetting) {
    load_file(scenes / "garage.json");
    const Scene& scene = engine.active_scene();
    EXPECT_EQ(scene.name(), "Garage");
    // An ASSERT, not an EXPECT, because the next two checks index the list and would read past its
    // end if a root were missing.
    ASSERT_EQ(scene.roots().size(), 2u);
    EXPECT_EQ(scene.roots()[0]->name(), "Garage");
    EXPECT_EQ(scene.roots()[1]->name(), "Panel");

    GameObject& garage = at("Garage");
    std::vector<std::string> children;
    for (auto& c : garage.children())
        children.push_back(c->name());
    // ElementsAre compares order as well as content, so children built in another order than the
    // file's would fail here even if all four were present.
    EXPECT_THAT(children, ElementsAre("Lift", "Ramp", "Mechanic", "Jack"));
    EXPECT_EQ(garage.tag(), "Level");
    EXPECT_EQ(garage.layer(), 3);
    EXPECT_TRUE(Near(garage.transform().local_position, {1, 2, 3}));
    EXPECT_TRUE(Near(garage.transform().local_scale, {2, 2, 2}));
    // Rotations are checked by what they do to a vector rather than by their four numbers, because
    // q and -q are the same turn and either is a right answer.
    EXPECT_TRUE(Near(garage.transform().local_rotation * math::forward, math::right))
        << "Euler [0, 90, 0] turns forward towards right";

    GameObject& lift = at("Garage/Lift");
    EXPECT_EQ(lift.tag(), "Untagged");
    EXPECT_EQ(lift.layer(), 0);
    EXPECT_TRUE(lift.active_in_hierarchy());
    EXPECT_TRUE(Near(lift.transform().local_position, {0, 0, 0}));
    EXPECT_TRUE(Near(lift.transform().local_scale, {1, 1, 1}));
    // The numbers [0, 2, 0, 2] have a length of about 2.83. Divided by it, y and w become 0.7071,
    // the sine and cosine of 45 degrees, which is half of the 90-degree turn checked next. Without
    // the division the rotation would also scale what it turns.
    EXPECT_NEAR(glm::length(lift.transform().local_rotation), 1.0f, 1e-5f)
        << "the quaternion [0, 2, 0, 2] is normalised";
    EXPECT_TRUE(Near(lift.transform().local_rotation * math::forward, math::right))
        << "quaternion [x, y, z, w]: 90 degrees about Y";

    GameObject& ramp = at("Garage/Ramp");
    EXPECT_FALSE(ramp.active_self());
    EXPECT_FALSE(ramp.active_in_hierarchy());
    // 31 is the highest layer a file may give. The refused cases LayerAbove31 and LayerNegative
    // cover both sides just outside the range.
    EXPECT_EQ(ramp.layer(), 31);
    EXPECT_TRUE(Near(ramp.transform().local_rotation * math::forward, -math::up))
        << "Euler [90, 0, 0] pitches forward downwards";

    auto* mechanic = at("Garage/Mechanic").get_component<Recorder>();
    ASSERT_NE(mechanic, nullptr);
    EXPECT_EQ(mechanic->number, -7);
    EXPECT_EQ(mechanic->other.get(), &ramp) << "a reference to an inactive object binds too";
    EXPECT_TRUE(mechanic->enabled());

    auto* jack = at("Garage/Jack").get_component<Recorder>();
    ASSERT_NE(jack, nullptr);
    EXPECT_FALSE(jack->enabled());
    // The whole list for Jack must match, so an entry for being enabled, or a second awake, would
    // fail too.
    EXPECT_THAT(entries("Jack."), ElementsAre("Jack.awake"))
        << "a disabled component wakes but is not enabled";
}

TEST_F(SceneFileTest, ValidFileSetsDeclaredFieldsOfEveryKind) {
    load_file(scenes / "garage.json");
    GameObject& panel = at("Panel");
    auto* f = panel.get_component<FieldKinds>();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->flag);
    // The largest 32-bit int. One more, 2147483648, is the refused case IntTooLarge, so the two
    // together pin the edge of the range.
    EXPECT_EQ(f->count, 2147483647);
    EXPECT_FLOAT_EQ(f->speed, 12.5f);
    EXPECT_EQ(f->label, "Pit lane");
    // Small whole numbers are exact in a float, so the vectors can be compared with ==. Rotations
    // and colours go through arithmetic and need Near.
    EXPECT_EQ(f->size, Vec2(1, 2));
    EXPECT_EQ(f->offset, Vec3(1, 2, 3));
    EXPECT_EQ(f->weights, Vec4(1, 2, 3, 4));
    EXPECT_TRUE(Near(f->turn * math::right, math::up))
        << "quaternion [0, 0, sin 45, cos 45]: 90 degrees about Z";
    EXPECT_TRUE(Near(f->tint, {0.25f, 0.5f, 0.75f, 1}));
    ASSERT_EQ(f->palette.size(), 3u);
    // A channel byte of 128 reads as 128 / 255, about 0.50196. That is 0.00196 away from the 0.5
    // in the third colour, well beyond the tolerance of Near, so the two ways of writing a half
    // cannot be mixed up unnoticed.
    EXPECT_TRUE(Near(f->palette[0], {1, 128 / 255.0f, 0, 1}));
    EXPECT_TRUE(Near(f->palette[1], {0, 0, 0, 128 / 255.0f}));
    EXPECT_TRUE(Near(f->palette[2], {0, 1, 0, 0.5f}));

    // References are compared by address: a path in the file must lead to the very object,
    // component or Transform of the built scene, not to one that merely looks equal.
    EXPECT_EQ(f->target.get(), &at("Garage/Ramp"));
    EXPECT_EQ(f->recorder.get(), at("Garage/Mechanic").get_component<Recorder>());
    EXPECT_EQ(f->pivot.get(), &at("Garage/Lift").transform());
    ASSERT_EQ(f->waypoints.size(), 3u);
    EXPECT_EQ(f->waypoints[0].get(), &at("Garage/Lift"));
    EXPECT_EQ(f->waypoints[1].get(), nullptr);
    EXPECT_EQ(f->waypoints[2].get(), &panel);
    ASSERT_TRUE(f->spawn);
    // Pointer equality shows that the field shares the scene's own template instead of holding a
    // copy of it.
    EXPECT_EQ(f->spawn.t.get(), engine.active_scene().find_template("Cone").get());
    EXPECT_TRUE(Near(f->spawn.t->root.scale, {0.5f, 0.5f, 0.5f}));

    auto* button = panel.get_component<Button>();
    ASSERT_NE(button, nullptr);
    // Loading already wrote entries such as "Jack.awake". They are dropped here so that the list
    // below holds just what the click causes.
    journal().clear();
    button->Click();
    EXPECT_THAT(journal(),
                ElementsAre("Mechanic.PingInt 7", "Mechanic.Ping", "Panel.Say go",
                            "Panel.Aim Garage/Lift", "Panel.Boost " + std::to_string(2.0f)))
        << "onClick bindings run in order, with their fixed arguments";
}

TEST_F(SceneFileTest, EmptySceneIsNamedAfterItsFile) {
    // parse_scene works on the text it is given; the path serves to name things and need not
    // exist. The file's name without folder and extension becomes the scene's name, and spaces in
    // it are kept. "{}" also shows that no top-level key is required.
    auto desc = parse_scene("{}", "levels/Stunt Park.json");
    ASSERT_TRUE(desc.ok()) << desc.error().message;
    EXPECT_EQ(desc.value()->name, "Stunt Park");
    EXPECT_TRUE(desc.value()->roots.empty());
}

TEST_F(SceneFileTest, NestingUpToTheLimitLoads) {
    // With the limit at 64, the chain runs from L0 to L63, and its last object sits at the deepest
    // level that must still load.
    load_json(chain(max_object_depth));
    std::string deepest = "L0";
    // Starts at 1 because L0 is already in the path. Finding the last object by its full path
    // proves that no level on the way was dropped.
    for (int i = 1; i < max_object_depth; ++i)
        deepest += "/L" + std::to_string(i);
    EXPECT_NE(engine.find_path(deepest), nullptr);
}

// ---- refused files ----

struct RefusedCase {
    // Becomes the end of the test's name, so it must be unique in its table and hold letters,
    // digits and underscores alone, as GoogleTest requires.
    const char* name;
    std::string text;
    // May be empty, as in FieldValueNestedVeryDeep. Then the test checks just that the text is
    // refused and that the message starts with the file.
    std::vector<std::string> parts; ///< each must appear in the message
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of its
// type. It prints the short name in place of the raw bytes of the struct.
void PrintTo(const RefusedCase& c, std::ostream* os) {
    *os << c.name;
}

/// `levels` lists, each the only element of the one before: "[[[...]]]".
std::string nested_lists(int levels) {
    // The count comes first in this string constructor. nested_lists(2) gives "[[]]": two lists,
    // the inner one empty.
    return std::string(levels, '[') + std::string(levels, ']');
}

/// Root (with a Recorder) and its child Child, whose FieldKinds has `fields`; one template, Coin.
std::string with_fields(const std::string& fields) {
    // The argument is pasted between braces, so it is written as key and value without them, for
    // example "count": 3. The surroundings matter to the cases: Root has a Recorder and Child has
    // none, so a "recorder" field that points at Root/Child fails for want of the component, not
    // of the object. Coin is there so that the unknown template Gem is refused although the file
    // does have templates.
    return R"({"objects": [{"name": "Root", "components": [{"type": "Recorder"}], "children": [
                {"name": "Child", "components": [{"type": "FieldKinds", "fields": {)" +
           fields + R"(}}]}]}], "templates": [{"name": "Coin"}]})";
}

/// Root (with a Recorder and FieldKinds) and its child Child, whose Button has `bindings`.
std::string with_clicks(const std::string& bindings) {
    // The argument is pasted into the list, so several bindings are separated by commas, and the
    // position of a faulty one appears in the message: [0] for the first, [1] for the second. Root
    // has both component types, which lets a case pick any operation and fail for the one reason
    // it is about.
    return R"({"objects": [{"name": "Root", "components": [{"type": "Recorder"}, {"type": "FieldKinds"}],
                "children": [{"name": "Child", "components": [{"type": "Button", "fields": {"onClick": [)" +
           bindings + "]}}]}]}]}";
}

/// Root with one child, Child, that has `keys`.
std::string child_with(const std::string& keys) {
    // A comma stands before the pasted text, so it must hold at least one key; an empty argument
    // would make the JSON itself invalid and test something else.
    return R"({"objects": [{"name": "Root", "children": [{"name": "Child", )" + keys + "}]}]}";
}

// Ends just before the quoted field name, which each case adds together with the fault. Matching
// the whole prefix checks that the message leads from the object through the component to the
// field.
const std::string field_where = "object 'Root/Child': component FieldKinds: field ";
// Here the field is always onClick, so a case goes on with the index of the binding, such as "[0]:
// ", and then the fault.
const std::string click_where = "object 'Root/Child': component Button: field 'onClick': ";

class RefusedFile : public SceneFileTest, public ::testing::WithParamInterface<RefusedCase> {};

// Works on the text alone: parse_scene must find every fault here by itself, missing references
// included, before anything could be built. That is what lets a refused file leave the running
// scene untouched.
TEST_P(RefusedFile, IsRefusedWithAMessageNamingFileObjectAndField) {
    const RefusedCase& c = GetParam();
    auto desc = parse_scene(c.text, "tracks/bad.json");
    // Long texts are left out of the failure output. The deepest case nests 200000 lists and so
    // would print more than 400000 characters.
    ASSERT_FALSE(desc.ok()) << (c.text.size() < 1000 ? c.text : "(a long text)");
    const std::string& message = desc.error().message;
    EXPECT_THAT(message, StartsWith("tracks/bad.json: "));
    for (const std::string& part : c.parts)
        EXPECT_THAT(message, HasSubstr(part));
}

// Positions count from 1: in SyntaxError the third line is four spaces and {"name": "A",}, so the
// brace after the stray comma is at column 18. 1e39 fits a double but not a float, whose largest
// value is about 3.4e38, and so gives "number out of range"; 1e400 does not even fit a double and
// is reported by its text. In a list the message adds the index of the faulty entry, [1] for the
// second. Paths start at a root, so "Child" alone finds nothing although Root/Child exists.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedFile,
    ::testing::Values(
        // The JSON itself.
        RefusedCase{"SyntaxError",
                    "{\n  \"objects\": [\n    {\"name\": \"A\",}\n  ]\n}",
                    {"not valid JSON at line 3, column 18"}},
        RefusedCase{"CutShort", R"({"objects": [)", {"not valid JSON at line 1"}},
        RefusedCase{"NumberBeyondEveryFloat", with_fields(R"("speed": 1e400)"), {"1e400"}},
        RefusedCase{
            "FieldValueNestedVeryDeep", with_fields(R"("palette": )" + nested_lists(200000)), {}},
        RefusedCase{"TopLevelList", "[]", {"top level: a scene file holds one object"}},
        RefusedCase{"UnknownTopLevelKey",
                    R"({"objects": [], "lights": []})",
                    {"top level: unknown key \"lights\""}},
        RefusedCase{"ObjectsNotAList",
                    R"({"objects": {"name": "A"}})",
                    {"top level: \"objects\": expected a list"}},
        RefusedCase{"SceneNameNotText", R"({"scene": 3})", {"top level: \"scene\""}},
        // Objects.
        RefusedCase{"RootWithoutName",
                    R"({"objects": [{"tag": "Level"}]})",
                    {"top level: an object needs a \"name\""}},
        RefusedCase{"ChildWithoutName",
                    child_with(R"("children": [{"layer": 2}])"),
                    {"object 'Root/Child': an object needs a \"name\""}},
        RefusedCase{"ObjectNotAnObject",
                    R"({"objects": [{"name": "Root", "children": ["Child"]}]})",
                    {"object 'Root': expected an object, got a text"}},
        RefusedCase{"EmptyName",
                    child_with(R"("children": [{"name": ""}])"),
                    {"object 'Root/Child'", "empty"}},
        RefusedCase{"NameWithSlash",
                    R"({"objects": [{"name": "Root", "children": [{"name": "A/B"}]}]})",
                    {"object 'Root/A/B': an object's name must not contain '/'"}},
        RefusedCase{"UnknownObjectKey",
                    child_with(R"("colour": [1, 0, 0])"),
                    {"object 'Root/Child': unknown key \"colour\""}},
        RefusedCase{"TagNotText", child_with(R"("tag": 4)"), {"object 'Root/Child': \"tag\""}},
        RefusedCase{
            "ActiveNotBool", child_with(R"("active": 1)"), {"object 'Root/Child': \"active\""}},
        RefusedCase{"LayerAbove31",
                    child_with(R"("layer": 32)"),
                    {"object 'Root/Child': \"layer\"", "0 to 31"}},
        RefusedCase{"LayerNegative",
                    child_with(R"("layer": -1)"),
                    {"object 'Root/Child': \"layer\"", "0 to 31"}},
        RefusedCase{"LayerNotWhole",
                    child_with(R"("layer": 1.5)"),
                    {"object 'Root/Child': \"layer\": expected a whole number"}},
        RefusedCase{"PositionOfTwo",
                    child_with(R"("position": [1, 2])"),
                    {"object 'Root/Child': \"position\": expected a list of 3 numbers"}},
        RefusedCase{"ScaleWithText",
                    child_with(R"("scale": [1, "2", 1])"),
                    {"object 'Root/Child': \"scale\": expected a number, got a text"}},
        RefusedCase{"RotationOfFive",
                    child_with(R"("rotation": [0, 0, 0, 1, 0])"),
                    {"object 'Root/Child': \"rotation\": expected Euler degrees [x, y, z] or a "
                     "quaternion"}},
        RefusedCase{"RotationOutOfRange",
                    child_with(R"("rotation": [0, 1e39, 0])"),
                    {"object 'Root/Child': \"rotation\": number out of range"}},
        RefusedCase{"ChildrenNotAList",
                    child_with(R"("children": {})"),
                    {"object 'Root/Child': \"children\""}},
        RefusedCase{"NestedTooDeep",
                    chain(max_object_depth + 2),
                    {"object 'L0/L1/L2", "nested deeper than 64"}},
        RefusedCase{"NestedFarTooDeep", chain(500), {"nested deeper than"}},
        // Components.
        RefusedCase{"ComponentsNotAList",
                    child_with(R"("components": {"type": "Recorder"})"),
                    {"object 'Root/Child': \"components\": expected a list"}},
        RefusedCase{"ComponentNotAnObject",
                    child_with(R"("components": ["Recorder"])"),
                    {"object 'Root/Child': a component must be an object"}},
        RefusedCase{"ComponentWithoutType",
                    child_with(R"("components": [{"enabled": true}])"),
                    {"object 'Root/Child': a component needs a \"type\""}},
        RefusedCase{"UnknownComponentType",
                    child_with(R"("components": [{"type": "Nope"}])"),
                    {"object 'Root/Child': unknown component type 'Nope'"}},
        RefusedCase{"TransformAsAComponent",
                    child_with(R"("components": [{"type": "Transform"}])"),
                    {"object 'Root/Child': every object has a Transform"}},
        RefusedCase{"UnknownComponentKey",
                    child_with(R"("components": [{"type": "Recorder", "field": {}}])"),
                    {"object 'Root/Child': component Recorder: unknown key \"field\""}},
        RefusedCase{"EnabledNotBool",
                    child_with(R"("components": [{"type": "Recorder", "enabled": "no"}])"),
                    {"object 'Root/Child': component Recorder: \"enabled\""}},
        RefusedCase{"FieldsNotAnObject",
                    child_with(R"("components": [{"type": "Recorder", "fields": []}])"),
                    {"object 'Root/Child': component Recorder: \"fields\""}},
        // Fields, each kind.
        RefusedCase{"UnknownField",
                    with_fields(R"("speeed": 1)"),
                    {"object 'Root/Child': component FieldKinds: unknown field 'speeed'"}},
        RefusedCase{"BoolGivenNumber",
                    with_fields(R"("flag": 1)"),
                    {field_where + "'flag': expected true or false, got a number"}},
        RefusedCase{"IntGivenText",
                    with_fields(R"("count": "3")"),
                    {field_where + "'count': expected a whole number, got a text"}},
        RefusedCase{"IntNotWhole",
                    with_fields(R"("count": 1.5)"),
                    {field_where + "'count': expected a whole number, got 1.5"}},
        RefusedCase{"IntTooLarge",
                    with_fields(R"("count": 2147483648)"),
                    {field_where + "'count': number out of range"}},
        RefusedCase{"IntTooSmall",
                    with_fields(R"("count": -2147483649)"),
                    {field_where + "'count': number out of range"}},
        RefusedCase{"IntHuge",
                    with_fields(R"("count": 1e300)"),
                    {field_where + "'count': number out of range"}},
        RefusedCase{"FloatGivenText",
                    with_fields(R"("speed": "fast")"),
                    {field_where + "'speed': expected a number, got a text"}},
        RefusedCase{"FloatOutOfRange",
                    with_fields(R"("speed": -1e39)"),
                    {field_where + "'speed': number out of range"}},
        RefusedCase{"TextGivenNumber",
                    with_fields(R"("label": 5)"),
                    {field_where + "'label': expected a text, got a number"}},
        RefusedCase{"Vec2OfThree",
                    with_fields(R"("size": [1, 2, 3])"),
                    {field_where + "'size': expected a list of 2 numbers"}},
        RefusedCase{"Vec3GivenObject",
                    with_fields(R"("offset": {"x": 1})"),
                    {field_where + "'offset': expected a list of 3 numbers, got an object"}},
        RefusedCase{"Vec4WithNull",
                    with_fields(R"("weights": [1, 2, null, 4])"),
                    {field_where + "'weights': expected a number, got null"}},
        RefusedCase{"RotationOfTwo",
                    with_fields(R"("turn": [1, 2])"),
                    {field_where +
                     "'turn': expected Euler degrees [x, y, z] or a quaternion [x, y, z, w]"}},
        RefusedCase{"ColourGivenName",
                    with_fields(R"("tint": "red")"),
                    {field_where + "'tint': expected a colour"}},
        RefusedCase{"ColourBadHex",
                    with_fields(R"("tint": "#12345z")"),
                    {field_where + "'tint': expected a colour"}},
        RefusedCase{"ColourShortHex",
                    with_fields(R"("tint": "#fff")"),
                    {field_where + "'tint': expected a colour"}},
        RefusedCase{"ColourChannelAboveOne",
                    with_fields(R"("tint": [1.5, 0, 0])"),
                    {field_where + "'tint': colour channels go from 0 to 1"}},
        RefusedCase{"ColourAlphaBelowZero",
                    with_fields(R"("tint": [1, 0, 0, -0.1])"),
                    {field_where + "'tint': colour channels go from 0 to 1"}},
        RefusedCase{"ColourInListAboveOne",
                    with_fields(R"("palette": ["#000000", [0, 0, 2]])"),
                    {field_where + "'palette': [1]: colour channels go from 0 to 1"}},
        RefusedCase{"ListGivenOne",
                    with_fields(R"("palette": "#000000")"),
                    {field_where + "'palette': expected a list, got a text"}},
        RefusedCase{"ObjectRefGivenNumber",
                    with_fields(R"("target": 5)"),
                    {field_where + "'target': expected an object path or null, got a number"}},
        RefusedCase{"ObjectRefToMissingObject",
                    with_fields(R"("target": "Root/Nobody")"),
                    {field_where + "'target': no object at path 'Root/Nobody'"}},
        RefusedCase{"ObjectRefWithoutItsRoot",
                    with_fields(R"("target": "Child")"),
                    {field_where + "'target': no object at path 'Child'"}},
        RefusedCase{"ComponentRefToObjectWithoutIt",
                    with_fields(R"("recorder": "Root/Child")"),
                    {field_where + "'recorder': object 'Root/Child' has no Recorder component"}},
        RefusedCase{"TransformRefToMissingObject",
                    with_fields(R"("pivot": "Nowhere")"),
                    {field_where + "'pivot': no object at path 'Nowhere'"}},
        RefusedCase{"RefListWithMissingObject",
                    with_fields(R"("waypoints": ["Root", "Root/Gone"])"),
                    {field_where + "'waypoints': [1]: no object at path 'Root/Gone'"}},
        RefusedCase{"UnknownTemplate",
                    with_fields(R"("spawn": "Gem")"),
                    {field_where + "'spawn': no template named 'Gem' in this file"}},
        RefusedCase{"TemplateGivenNumber",
                    with_fields(R"("spawn": 3)"),
                    {field_where + "'spawn': expected the name of a template"}},
        // Bindings.
        RefusedCase{"BindingNotAnObject",
                    with_clicks(R"("Ping")"),
                    {click_where + "[0]: expected a binding"}},
        RefusedCase{"BindingWithoutTarget",
                    with_clicks(R"({"component": "Recorder", "op": "Ping"})"),
                    {click_where + "[0]: a binding needs a \"target\""}},
        RefusedCase{"BindingWithoutOp",
                    with_clicks(R"({"target": "Root", "component": "Recorder"})"),
                    {click_where + "[0]: a binding needs an \"op\""}},
        RefusedCase{
            "BindingToMissingObject",
            with_clicks(R"({"target": "Root/Gone", "component": "Recorder", "op": "Ping"})"),
            {click_where + "[0]: no object at path 'Root/Gone'"}},
        RefusedCase{
            "BindingToObjectWithoutTheComponent",
            with_clicks(R"({"target": "Root/Child", "component": "Recorder", "op": "Ping"})"),
            {click_where + "[0]: object 'Root/Child' has no Recorder component"}},
        RefusedCase{"BindingToUnknownType",
                    with_clicks(R"({"target": "Root", "component": "Nope", "op": "Ping"})"),
                    {click_where + "[0]: unknown component type 'Nope' in a binding"}},
        RefusedCase{"BindingToUnknownOp",
                    with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Pong"})"),
                    {click_where + "[0]: component Recorder has no operation 'Pong'"}},
        RefusedCase{
            "BindingWithUnknownKey",
            with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Ping", "args": 1})"),
            {click_where + "[0]: unknown key 'args' in a binding"}},
        RefusedCase{
            "ArgToOpTakingNone",
            with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Ping", "arg": 1})"),
            {click_where + "[0]: operation Recorder.Ping takes no argument"}},
        RefusedCase{
            "TextArgToIntOp",
            with_clicks(
                R"({"target": "Root", "component": "Recorder", "op": "PingInt", "arg": "seven"})"),
            {click_where + "[0]: expected a whole number, got a text"}},
        RefusedCase{
            "ShortVectorArg",
            with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Move", "arg": [1]})"),
            {click_where + "[0]: expected a vector [x, y] or [x, y, z], got a list"}},
        RefusedCase{"MissingVectorArg",
                    with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Aim"})"),
                    {click_where + "[0]: operation Aim needs a vector \"arg\""}},
        RefusedCase{
            "FractionArgToIntOp",
            with_clicks(
                R"({"target": "Root", "component": "Recorder", "op": "PingInt", "arg": 7.5})"),
            {click_where + "[0]: expected a whole number"}},
        RefusedCase{"NoArgToIntOp",
                    with_clicks(R"({"target": "Root", "component": "Recorder", "op": "PingInt"})"),
                    {click_where + "[0]: operation PingInt needs a whole-number \"arg\""}},
        RefusedCase{
            "NumberArgToTextOp",
            with_clicks(R"({"target": "Root", "component": "FieldKinds", "op": "Say", "arg": 3})"),
            {click_where + "[0]: operation Say needs a text \"arg\""}},
        RefusedCase{
            "TextArgToFloatOp",
            with_clicks(
                R"({"target": "Root", "component": "FieldKinds", "op": "Boost", "arg": "lots"})"),
            {click_where + "[0]: expected a number, got a text"}},
        RefusedCase{
            "MissingObjectArg",
            with_clicks(
                R"({"target": "Root", "component": "FieldKinds", "op": "Aim", "arg": "Root/Gone"})"),
            {click_where + "[0]: no object at path 'Root/Gone'"}},
        RefusedCase{"SecondBindingFaulty",
                    with_clicks(R"({"target": "Root", "component": "Recorder", "op": "Ping"},
                                                         {"target": "Root", "component": "Recorder", "op": "Pong"})"),
                    {click_where + "[1]: component Recorder has no operation 'Pong'"}},
        // Templates.
        RefusedCase{"TwoTemplatesOfOneName",
                    R"({"templates": [{"name": "Coin"}, {"name": "Coin"}]})",
                    {"template 'Coin': two templates have this name"}},
        RefusedCase{"TemplatesNotAList",
                    R"({"templates": {"name": "Coin"}})",
                    {"top level: \"templates\""}},
        RefusedCase{
            "FaultInsideATemplate",
            R"({"templates": [{"name": "Coin", "children": [{"name": "Shine",
                         "components": [{"type": "Recorder", "fields": {"number": "x"}}]}]}]})",
            {"object 'Coin/Shine': component Recorder: field 'number': expected a whole number"}},
        RefusedCase{"TemplateRefToAnotherTemplatesObject",
                    R"({"templates": [{"name": "Gem"},
                                      {"name": "Coin", "components": [{"type": "Recorder", "fields": {"other": "Gem"}}]}]})",
                    {"object 'Coin': component Recorder: field 'other': no object at path 'Gem'"}},
        RefusedCase{
            "SceneRefToATemplatesObject",
            R"({"objects": [{"name": "Root", "components": [{"type": "Recorder", "fields": {"other": "Coin"}}]}],
                        "templates": [{"name": "Coin"}]})",
            {"object 'Root': component Recorder: field 'other': no object at path 'Coin'"}}),
    [](const ::testing::TestParamInfo<RefusedCase>& info) { return std::string(info.param.name); });

// A good scene has to be running first, since the point is that a refused load changes nothing
// about it: neither its objects, nor the journal, nor what the next frame does.
TEST_F(SceneFileTest, RefusedFileLeavesTheCurrentSceneAsItWas) {
    load_file(scenes / "garage.json");
    GameObject* garage = engine.find_path("Garage");
    const size_t objects = engine.object_count();
    // Counts live Objects of every kind, so it would also notice components or half-built trees
    // that never became part of the scene and that object_count might not show.
    const size_t live = Object::live_count();
    // Emptied after the good load, so that a single awake from the refused file would be seen.
    journal().clear();

    const auto broken = scenes / "broken_reference.json";
    // The fault has to come back from this call, not later when a scene change is applied, as by
    // then the caller could no longer keep the old scene.
    const Status s = engine.load_scene_file(broken);
    ASSERT_FALSE(s.ok());
    EXPECT_THAT(s.error().message, StartsWith(broken.string() + ": "));
    EXPECT_THAT(s.error().message, HasSubstr("object 'Panel': component Recorder: field 'other': "
                                             "no object at path 'Garage/Elevator'"));
    EXPECT_FALSE(engine.scene_change_pending());
    EXPECT_EQ(Object::live_count(), live)
        << "nothing of the refused file was built, not even in part";
    EXPECT_TRUE(journal().empty());

    // Runs a frame, in which a scene change left waiting would take effect. The checks after it
    // therefore cover what the refused load might have left behind, not just the moment of the
    // call.
    step();
    EXPECT_EQ(engine.active_scene().name(), "Garage");
    // The same address, not just the same name: a scene that had been rebuilt from its file would
    // pass the name check but not this one.
    EXPECT_EQ(engine.find_path("Garage"), garage);
    EXPECT_EQ(engine.object_count(), objects);
    EXPECT_EQ(engine.find_path("Pit"), nullptr);
}

TEST_F(SceneFileTest, MissingFileOrAFolderIsAnErrorNotACrash) {
    // The second path is the folder itself. It exists, so a test for existence alone would let it
    // through, and it is the reading that must report the error. Both entry points are tried with
    // both paths.
    for (const auto& path : {scenes / "no_such_scene.json", scenes}) {
        auto desc = read_scene_file(path);
        ASSERT_FALSE(desc.ok()) << path;
        EXPECT_THAT(desc.error().message, StartsWith(path.string() + ": "));
        const Status s = engine.load_scene_file(path);
        EXPECT_FALSE(s.ok()) << path;
        EXPECT_FALSE(engine.scene_change_pending());
    }
}

// ---- how much one file may hold ----

struct LimitCase {
    // One case for a given set of limits, which are kept tiny so that a short text can reach them.
    // Most come in pairs, one text at the limit that loads and one past it.
    const char* name;
    SceneLimits limits;
    std::string text;
    std::vector<std::string> parts; ///< each must appear in the message; none: the file loads
};

void PrintTo(const LimitCase& c, std::ostream* os) {
    *os << c.name;
}

// The three arguments have the same type, so the compiler would not notice a swap: the order is
// objects, components, list entries.
SceneLimits limits_of(size_t objects, size_t components, size_t list_entries) {
    SceneLimits l;
    l.max_objects = objects;
    l.max_components = components;
    l.max_list_entries = list_entries;
    return l;
}

/// Root with a Recorder, its child Child, and one template, Coin: three objects, one component.
std::string three_objects(const std::string& child_components = "[]") {
    // The argument is a whole JSON list, brackets included, and "[]" leaves Child without
    // components. The objects are met in the order Root, Child, Coin, which decides the one that a
    // message names.
    return R"({"objects": [{"name": "Root", "components": [{"type": "Recorder"}],
                            "children": [{"name": "Child", "components": )" +
           child_components + R"(}]}], "templates": [{"name": "Coin"}]})";
}

class FileOverALimit : public SceneFileTest, public ::testing::WithParamInterface<LimitCase> {};

TEST_P(FileOverALimit, IsRefusedWithTheLimitNamedAndAFileAtItLoads) {
    const LimitCase& c = GetParam();
    // The limits are passed as a third argument here; the other tests leave it out and get the
    // defaults.
    auto desc = parse_scene(c.text, "levels/big.json", c.limits);
    // A case without parts is one that must load, so it returns before the checks for a refusal.
    if (c.parts.empty()) {
        // GoogleTest evaluates what is streamed only when the check fails, so error() is not
        // called on a result that holds a scene.
        EXPECT_TRUE(desc.ok()) << desc.error().message;
        return;
    }
    ASSERT_FALSE(desc.ok());
    EXPECT_THAT(desc.error().message, StartsWith("levels/big.json: "));
    for (const std::string& part : c.parts)
        EXPECT_THAT(desc.error().message, HasSubstr(part));
}

// Counts run over the whole file, templates included. With a limit of 2 objects, Root and Child
// fit and Coin is the third. Root's Recorder and Child's two components make 3, one over a limit
// of 2. Lists of 2 and 3 waypoints make 5 entries, over a limit of 4, and the null among them
// counts like any other. The component case expects "object 'Root" without the closing quote, so
// it matches Root as well as Root/Child.
INSTANTIATE_TEST_SUITE_P(
    Table, FileOverALimit,
    ::testing::Values(
        LimitCase{"ObjectsAtTheLimit", limits_of(3, 10, 10), three_objects(), {}},
        LimitCase{"TemplateObjectsCountToo",
                  limits_of(2, 10, 10),
                  three_objects(),
                  {"object 'Coin': the file has more than 2 objects"}},
        LimitCase{"ChildOverTheObjectLimit",
                  limits_of(1, 10, 10),
                  three_objects(),
                  {"object 'Root/Child': the file has more than 1 objects"}},
        LimitCase{"ComponentsAtTheLimit",
                  limits_of(10, 3, 10),
                  three_objects(R"([{"type": "Recorder"}, {"type": "FieldKinds"}])"),
                  {}},
        LimitCase{"ComponentsOfAllObjectsCount",
                  limits_of(10, 2, 10),
                  three_objects(R"([{"type": "Recorder"}, {"type": "FieldKinds"}])"),
                  {"object 'Root", "the file has more than 2 components"}},
        // Two colours of three channels: 2 entries, and 3 in each.
        LimitCase{"NestedListEntriesAtTheLimit",
                  limits_of(10, 10, 8),
                  three_objects(
                      R"([{"type": "FieldKinds", "fields": {"palette": [[1, 0, 0], [0, 1, 0]]}}])"),
                  {}},
        LimitCase{"NestedListEntriesCount",
                  limits_of(10, 10, 7),
                  three_objects(
                      R"([{"type": "FieldKinds", "fields": {"palette": [[1, 0, 0], [0, 1, 0]]}}])"),
                  {"object 'Root/Child': component FieldKinds: field 'palette': the file has more "
                   "than 7 list entries"}},
        LimitCase{
            "ListEntriesOfEveryComponentCount",
            limits_of(10, 10, 4),
            three_objects(R"([{"type": "FieldKinds", "fields": {"waypoints": ["Root", "Root"]}},
                                    {"type": "FieldKinds", "fields": {"waypoints": ["Root", null, "Root"]}}])"),
            {"object 'Root/Child': component FieldKinds: field 'waypoints': the file has more "
             "than 4 list entries"}}),
    [](const ::testing::TestParamInfo<LimitCase>& info) { return std::string(info.param.name); });

// Every text in this table is refused, if only for its unknown key "lights", so the message is
// what tells the cases apart.
struct DeepValueCase {
    const char* name;
    std::string text;
    std::string part; ///< must appear in the message
};

void PrintTo(const DeepValueCase& c, std::ostream* os) {
    *os << c.name;
}

class DeepValue : public SceneFileTest, public ::testing::WithParamInterface<DeepValueCase> {};

// Values of the top-level object sit one level down, so lists there may nest 512 deep.
TEST_P(DeepValue, IsRefusedForItsDepthOnlyPastTheLimitAndAfterAnySyntaxError) {
    const DeepValueCase& c = GetParam();
    auto desc = parse_scene(c.text, "deep.json");
    ASSERT_FALSE(desc.ok());
    EXPECT_THAT(desc.error().message, StartsWith("deep.json: "));
    EXPECT_THAT(desc.error().message, HasSubstr(c.part));
}

// The same shape on both sides of the limit. With 512 lists the depth check passes and the refusal
// comes later, for the unknown key. With 513 it is the depth that is reported. In the last case a
// broken "objects" list follows the deep value, and the syntax error wins, so the text must be
// read on to its end after the depth was exceeded.
INSTANTIATE_TEST_SUITE_P(
    Table, DeepValue,
    ::testing::Values(
        DeepValueCase{"AtTheLimit", R"({"lights": )" + nested_lists(max_json_depth) + "}",
                      "top level: unknown key \"lights\""},
        DeepValueCase{"OneLevelPast", R"({"lights": )" + nested_lists(max_json_depth + 1) + "}",
                      "values nested deeper than 512 levels"},
        DeepValueCase{"ThenASyntaxError",
                      R"({"lights": )" + nested_lists(max_json_depth + 1) + R"(, "objects": [,]})",
                      "not valid JSON at line 1"}),
    [](const ::testing::TestParamInfo<DeepValueCase>& info) {
        return std::string(info.param.name);
    });

// ---- the check and the build agree: a reference the check accepts is live once built ----

struct LiveRefCase {
    // A file with a reference that is easy to resolve one way in the check and another way in the
    // build, as names repeat among siblings or between the scene and a template.
    const char* name;
    std::string text;
    std::string holder;      ///< the object whose Recorder's "other" must be set
    std::string instantiate; ///< a template to copy first; `holder` is then a path inside the copy
    std::string expected_path;   ///< where "other" must point
    // When set, two outcomes pass: a refusal that names the field, or a file that loads with the
    // reference bound. An accepted file whose reference stays empty fails either way.
    bool may_be_refused = false; ///< the path is ambiguous: refusing the file is right too
};

void PrintTo(const LiveRefCase& c, std::ostream* os) {
    *os << c.name;
}

class AcceptedReference : public SceneFileTest,
                          public ::testing::WithParamInterface<LiveRefCase> {};

TEST_P(AcceptedReference, IsLiveOnceBuilt) {
    const LiveRefCase& c = GetParam();
    auto desc = parse_scene(c.text, "refs.json");
    // Even an allowed refusal must be for the reference; a file refused for some other fault would
    // otherwise pass without testing anything.
    if (c.may_be_refused && !desc.ok()) {
        EXPECT_THAT(desc.error().message, HasSubstr("field 'other'"));
        return;
    }
    ASSERT_TRUE(desc.ok()) << desc.error().message;
    // Parsing has only made a description. This hands it over, and the objects exist once
    // apply_scene_change has run, so the lookups below must come after both.
    engine.load_scene(desc.value());
    engine.apply_scene_change();
    GameObject* holder = nullptr;
    if (c.instantiate.empty()) {
        holder = engine.find_path(c.holder);
    } else {
        // The template is looked up in the scene just built, and kept in t while it is copied.
        const auto t = engine.active_scene().find_template(c.instantiate);
        ASSERT_NE(t, nullptr);
        GameObject& copy = engine.instantiate(*t);
        // An empty holder means the root of the copy itself. Otherwise the path starts below that
        // root, unlike the full paths that find_path takes.
        holder = c.holder.empty() ? &copy : copy.find_child(c.holder);
    }
    ASSERT_NE(holder, nullptr);
    auto* r = holder->get_component<Recorder>();
    ASSERT_NE(r, nullptr);
    // Must stop the test when empty, since the next check dereferences the object.
    ASSERT_NE(r->other.get(), nullptr) << "the file was accepted, so its reference must bind";
    EXPECT_EQ(object_path(*r->other.get()), c.expected_path);
}

// In the first case the first Track has no children, so a lookup that stopped at the first match
// would miss Finish under the second; the file must load. The second case has the twins one level
// down. In the third, the template Coin has no Glow but a scene object also named Coin does, so an
// accepted file must bind to the scene's Coin/Glow.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedReference,
    ::testing::Values(
        LiveRefCase{
            "UnderTheSecondOfTwinRoots",
            R"({"objects": [{"name": "Track"}, {"name": "Track", "children": [{"name": "Finish"}]},
                                    {"name": "Car", "components": [{"type": "Recorder", "fields": {"other": "Track/Finish"}}]}]})",
            "Car", "", "Track/Finish"},
        LiveRefCase{"UnderTheSecondOfTwinChildren",
                    R"({"objects": [{"name": "Level", "children": [{"name": "Track"},
                                                                   {"name": "Track", "children": [{"name": "Finish"}]}]},
                                    {"name": "Car", "components": [{"type": "Recorder", "fields": {"other": "Level/Track/Finish"}}]}]})",
                    "Car", "", "Level/Track/Finish", true},
        LiveRefCase{"TemplatePathThatOnlyTheSceneHas",
                    R"({"objects": [{"name": "Coin", "children": [{"name": "Glow"}]}],
                        "templates": [{"name": "Coin", "components": [{"type": "Recorder", "fields": {"other": "Coin/Glow"}}]}]})",
                    "", "Coin", "Coin/Glow", true}),
    [](const ::testing::TestParamInfo<LiveRefCase>& info) { return std::string(info.param.name); });

// ---- templates ----

constexpr const char* coin_scene = R"({
  "scene": "Coins",
  "objects": [
    { "name": "Track", "components": [ { "type": "FieldKinds" } ], "children": [ { "name": "Finish" } ] },
    { "name": "Spawner", "components": [ { "type": "FieldKinds", "fields": { "spawn": "Coin" } } ] }
  ],
  "templates": [
    { "name": "Coin", "position": [0, 1, 0],
      "components": [
        { "type": "FieldKinds",
          "fields": { "count": 10, "target": "Coin/Shine", "recorder": "Coin/Shine", "pivot": "Coin/Shine",
                      "waypoints": ["Coin", "Track/Finish"], "spawn": "Spark" } },
        { "type": "Button",
          "fields": { "onClick": [ { "target": "Coin/Shine", "component": "Recorder", "op": "PingInt", "arg": 1 },
                                   { "target": "Track", "component": "FieldKinds", "op": "Aim", "arg": "Coin" } ] } } ],
      "children": [
        { "name": "Shine", "components": [ { "type": "Recorder", "fields": { "other": "Track/Finish" } } ] } ] },
    { "name": "Spark", "scale": [0.1, 0.1, 0.1] }
  ]
})";

// The template mixes both kinds of path: those that start with its own name, Coin, and those into
// the scene, such as Track/Finish. The first must be resolved anew for every copy, while the
// second lead all copies to one shared object.
TEST_F(SceneFileTest, TemplateCopiesPointIntoThemselvesAndAtTheScene) {
    load_json(coin_scene);
    auto* spawner = at("Spawner").get_component<FieldKinds>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->spawn) << "a TemplateRef in the scene resolves";
    ASSERT_EQ(spawner->spawn.t.get(), engine.active_scene().find_template("Coin").get());

    GameObject& a = engine.instantiate(*spawner->spawn.t);
    // Changed before the second copy is made. If the change reached the template, or if b were
    // copied from a, b would start with 99 instead of 10.
    a.get_component<FieldKinds>()->count = 99;
    GameObject& b = engine.instantiate(*spawner->spawn.t);
    GameObject& finish = at("Track/Finish");
    ASSERT_NE(&a, &b);
    // New roots are added at the end, so the copy made last is the last root.
    EXPECT_EQ(engine.active_scene().roots().back().get(), &b)
        << "copies become roots of the active scene";
    EXPECT_TRUE(Near(b.transform().local_position, {0, 1, 0}));

    // Both copies exist before either is checked, so a reference in the second that leads to the
    // first copy's Shine is caught, as is the reverse.
    for (GameObject* copy : {&a, &b}) {
        SCOPED_TRACE(copy == &a ? "first copy" : "second copy");
        GameObject* shine = copy->find_child("Shine");
        ASSERT_NE(shine, nullptr);
        auto* f = copy->get_component<FieldKinds>();
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->target.get(), shine) << "a path inside the template points into this copy";
        EXPECT_EQ(f->recorder.get(), shine->get_component<Recorder>());
        EXPECT_EQ(f->pivot.get(), &shine->transform());
        ASSERT_EQ(f->waypoints.size(), 2u);
        EXPECT_EQ(f->waypoints[0].get(), copy) << "the template's own name is the copy's root";
        EXPECT_EQ(f->waypoints[1].get(), &finish) << "a scene path points at the scene object";
        EXPECT_EQ(f->spawn.t.get(), engine.active_scene().find_template("Spark").get());
        EXPECT_EQ(shine->get_component<Recorder>()->other.get(), &finish);
        auto* button = copy->get_component<Button>();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->onClick.size(), 2u);
        EXPECT_EQ(button->onClick[0].target.get(), shine);
        // The path "Coin" in the file has become an object reference in the binding's argument.
        // std::get throws if the argument holds another kind, such as the text itself, and that
        // fails the test.
        EXPECT_EQ(std::get<Ref<GameObject>>(button->onClick[1].arg).get(), copy);
    }
    EXPECT_EQ(b.get_component<FieldKinds>()->count, 10)
        << "each copy starts from the template, not from another copy";

    // Drops what loading and copying wrote, so that the list holds just the click.
    journal().clear();
    a.get_component<Button>()->Click();
    // The first binding calls PingInt with 1 on the copy's Shine, the second calls Aim on the
    // scene's Track with the copy. Both copies have the path "Coin", so this text cannot tell them
    // apart; the address checks in the loop above do that.
    EXPECT_THAT(journal(), ElementsAre("Shine.PingInt 1", "Track.Aim Coin"))
        << "the bindings of the first copy";
}

TEST_F(SceneFileTest, TemplateCopyResolvesItsReferencesInItsOwnFileWhereverItIsPlaced) {
    load_json(coin_scene);
    auto* spawner = at("Spawner").get_component<FieldKinds>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->spawn);
    // Holds the template through the reference's own pointer, apart from the Spawner's field.
    const TemplateRef coin = spawner->spawn;
    const auto spark = engine.active_scene().find_template("Spark");
    GameObject& finish = at("Track/Finish");

    // Under an object that survives scene loads.
    GameObject& keeper = object("Keeper");
    // Marked before the copy is made, so that the copy is built under an object that already
    // outlives scene loads.
    engine.dont_destroy_on_load(keeper);
    // Under Keeper the copy is no root, so "Coin/Shine" is no longer its path counted from the
    // top. The reference must therefore be resolved inside the copy, with the template's name
    // standing for the copy's root wherever it hangs.
    GameObject& kept = engine.instantiate(*coin.t, &keeper);
    auto* f = kept.get_component<FieldKinds>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->target.get(), kept.find_child("Shine"));
    EXPECT_EQ(f->spawn.t.get(), spark.get())
        << "'Spark' is a template of the Coin template's own file";
    ASSERT_EQ(f->waypoints.size(), 2u);
    EXPECT_EQ(f->waypoints[1].get(), &finish) << "'Track/Finish' is an object of the active scene";
}

TEST_F(SceneFileTest, AfterALoadTheTemplatesStillCopyAndADescriptionHeldElsewhereBuildsAgain) {
    // A scene read from its file: once built, only its templates are kept.
    const auto file = std::filesystem::temp_directory_path() /
                      ("skyway_scene_file_test_" + std::to_string(getpid()) + ".json");
    // The stream is a temporary, destroyed at the end of this statement, which flushes and closes
    // the file before the next one reads it. The process id in the name keeps test runs at the
    // same time from writing to one file.
    std::ofstream(file) << coin_scene;
    ASSERT_TRUE(engine.load_scene_file(file).ok());
    engine.apply_scene_change();
    // Deleted before the template is copied, so the copy has to come from what is kept in memory
    // and not from reading the file again.
    std::filesystem::remove(file);
    auto* spawner = at("Spawner").get_component<FieldKinds>();
    ASSERT_NE(spawner, nullptr);
    ASSERT_TRUE(spawner->spawn);
    GameObject& copy = engine.instantiate(*spawner->spawn.t);
    auto* f = copy.get_component<FieldKinds>();
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->spawn.t.get(), engine.active_scene().find_template("Spark").get())
        << "a template's field names another template of its file";
    ASSERT_EQ(f->waypoints.size(), 2u);
    // The template outlived the rest of its description, yet its path into the scene still
    // resolves, because it is looked up among the built objects and not in the description.
    EXPECT_EQ(f->waypoints[1].get(), &at("Track/Finish"));

    // A description the caller keeps is left whole: loaded again, it builds the same objects.
    auto desc = parse_scene(coin_scene, "coins.json");
    ASSERT_TRUE(desc.ok());
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "first load" : "second load");
        // The test keeps its own hold on the description across both loads, so building must read
        // from it and not move its objects out.
        engine.load_scene(desc.value());
        engine.apply_scene_change();
        EXPECT_NE(engine.find("Track"), nullptr);
        EXPECT_NE(engine.find("Spawner"), nullptr);
    }
    // The scene objects could be found even if the last build had emptied the description, so its
    // two roots, Track and Spawner, are counted in the description itself.
    EXPECT_EQ(desc.value()->roots.size(), 2u);
}
