// Checked references, the operations table, math conventions and component lookup by type.

#include "fixture.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <functional>
#include <thread>
#include <typeinfo>

using namespace sky;
using namespace sky::test;

using ObjectTest = SceneFixture;

TEST_F(ObjectTest, ReferenceToADestroyedObjectReadsEmptyEvenWhenItsSlotIsReused) {
    auto& a = object("A");
    Ref<GameObject> ref = &a;
    // The transform belongs to the object, so a reference to it must turn empty together with the
    // one to the object.
    Ref<Transform> tref = &a.transform();
    engine.destroy(a);
    step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    auto& b = object("B"); // may take the freed slot
    (void)b;
    // An empty reference gives null from get() but throws from operator->, so the call below never
    // reads the name of B by mistake.
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_THROW(ref->name(), MissingReference);
    EXPECT_FALSE(Ref<GameObject>());
}

// One row of the table: an operation called by name with one argument, where an empty argument
// means none was given, and the entry it should leave.
struct OpCase {
    const char* op;
    OpArg arg;
    const char* journal_entry; // nullptr: refused
};

// Joins the scene fixture with the parameter, so each row runs on its own engine with an emptied
// journal.
class OpTable : public SceneFixture, public ::testing::WithParamInterface<OpCase> {};

TEST_P(OpTable, CallsByNameConvertingOnlyLosslessArguments) {
    auto& r = add<Recorder>("R");
    const OpCase c = GetParam();
    const Status called = call_op(r, c.op, c.arg);
    if (c.journal_entry) {
        EXPECT_TRUE(succeeded(called));
        ASSERT_FALSE(journal().empty());
        // Looks at the last entry only, because adding the Recorder has already logged its awake
        // and on_enable.
        EXPECT_EQ(journal().back(), c.journal_entry);
    } else {
        ASSERT_FALSE(called.ok());
        EXPECT_NE(called.error().message, "");
        // A refused call must not have run the operation at all, neither Ping nor PingInt.
        EXPECT_TRUE(entries("R.P").empty());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpTable,
    ::testing::Values(OpCase{"Ping", {}, "R.Ping"}, OpCase{"PingInt", 3, "R.PingInt 3"},
                      OpCase{"PingInt", 4.0f, "R.PingInt 4"}, OpCase{"PingInt", 4.5f, nullptr},
                      OpCase{"PingInt", std::string("4"), nullptr}, OpCase{"PingInt", {}, nullptr},
                      OpCase{"Nope", {}, nullptr}, OpCase{"Steps", {}, "R.Steps 1"},
                      // Vectors: a 2D operation takes x and y of the three numbers given.
                      OpCase{"Aim", Vec3{0.5f, -1, 9}, "R.Aim 0.5 -1"},
                      OpCase{"Move", Vec3{1, 2, 3}, "R.Move 1 2 3"}, OpCase{"Move", 3, nullptr},
                      OpCase{"Aim", {}, nullptr}));

TEST_F(SceneFixture, AQueryAnswersWithItsValueAndAnOrdinaryOperationWithNull) {
    auto& r = add<Recorder>("R");
    const Result<Json> reach = run_op(r, "Reach", Vec3{3, 4, 0});
    ASSERT_TRUE(reach.ok()) << reach.error().message;
    EXPECT_FLOAT_EQ(reach.value().get<float>(), 5);
    const Result<Json> ping = run_op(r, "Ping");
    ASSERT_TRUE(ping.ok());
    EXPECT_TRUE(ping.value().is_null());
    EXPECT_FALSE(run_op(r, "Reach", std::string("far")).ok());
}

TEST(MathTest, EulerAnglesTurnTheWayTheGameExpects) {
    const Vec3 yaw = math::euler(0, 90, 0) * math::forward;
    EXPECT_NEAR(yaw.x, 1, 1e-6) << "positive yaw turns forward to the right";
    const Vec3 pitch = math::euler(90, 0, 0) * math::forward;
    EXPECT_NEAR(pitch.y, -1, 1e-6) << "positive pitch turns forward down";
    const Vec3 roll = math::euler(0, 0, 90) * math::right;
    EXPECT_NEAR(roll.y, 1, 1e-6) << "positive roll turns right up";
    // Z applies first, then X, then Y.
    const Quat q = math::euler(30, 40, 50);
    // A product of quaternions acts from right to left, so the roll of 50 degrees on the far right
    // is applied first and the yaw of 40 last.
    const Quat manual = math::euler(0, 40, 0) * math::euler(30, 0, 0) * math::euler(0, 0, 50);
    EXPECT_NEAR(math::angle(q, manual), 0, 1e-3);
}

TEST(MathTest, EulerRoundTripsOutsideGimbalLock) {
    // The pitches 10, 350, 80 and 0 all keep clear of 90 degrees up or down, where yaw and roll
    // can no longer be told apart.
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 180, 5}, Vec3{80, 270, 359}, Vec3{0, 0, 0}}) {
        const Vec3 back = math::to_euler(math::euler(e));
        // Compares the rotations and not the three numbers, since one rotation has several sets of
        // angles: a pitch of 350 may as well come back as -10.
        EXPECT_NEAR(math::angle(math::euler(back), math::euler(e)), 0, 1e-2)
            << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathTest, AngleHelpersTakeTheShortWay) {
    // The plain difference is -340, and a full turn added makes it 20. An exact half turn comes
    // out as +180.
    EXPECT_FLOAT_EQ(math::delta_angle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::delta_angle(10, 350), -20);
    EXPECT_FLOAT_EQ(math::delta_angle(0, 180), 180);
    // Half of the 20 degree short way is added to 350, and the result is left at 360 instead of
    // being wrapped to 0.
    EXPECT_FLOAT_EQ(math::lerp_angle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(math::move_towards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(math::move_towards(9, 10, 3), 10) << "never past the target";
    EXPECT_FLOAT_EQ(math::move_towards(0, -10, 3), -3);
    // The target is 90 degrees away, so the limit of 30 decides how far the result turns from the
    // identity.
    const Quat r = math::rotate_towards(Quat(1, 0, 0, 0), math::euler(0, 90, 0), 30);
    EXPECT_NEAR(math::angle(Quat(1, 0, 0, 0), r), 30, 1e-3);
    const Vec3 f = math::look_rotation({1, 0, 0}) * math::forward;
    EXPECT_NEAR(f.x, 1, 1e-5);
}

TEST_F(ObjectTest, WorldPoseFollowsTheParentChain) {
    auto& p = object("P");
    auto& c = object("C", &p);
    p.transform().local_position = {0, 5, 0};
    p.transform().set_local_euler_angles({0, 90, 0});
    c.transform().local_position = {0, 0, 2}; // 2 ahead of the parent
    // The parent's yaw of 90 turns the child's offset (0, 0, 2) into (2, 0, 0), and adding the
    // parent's position (0, 5, 0) gives (2, 5, 0).
    const Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 5, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    // The position set here is in world space although the parent is moved and turned. The child's
    // rotation stays as it was, so it still faces along +x through its parent.
    c.transform().set_position({0, 0, 0});
    EXPECT_NEAR(glm::length(c.transform().position()), 0, 1e-5);
    EXPECT_NEAR(c.transform().forward().x, 1, 1e-5);
}

// ---- kept world poses ----

namespace {

// The world pose worked out afresh from the locals, root first, with the arithmetic that
// Transform's readers use: what a kept pose must equal to the bit.
struct FreshPose {
    Mat4 world;
    Vec3 position;
    Quat rotation;
};

FreshPose fresh_pose(const Transform& t) {
    std::vector<const Transform*> chain;
    for (const Transform* p = &t; p; p = p->parent())
        chain.insert(chain.begin(), p);
    Mat4 parent_world(1.0f);
    Mat4 world = chain[0]->local_matrix();
    Quat rotation = chain[0]->local_rotation;
    for (size_t i = 1; i < chain.size(); ++i) {
        parent_world = world;
        world = world * chain[i]->local_matrix();
        rotation = glm::normalize(rotation * chain[i]->local_rotation);
    }
    const Vec3 position =
        chain.size() == 1 ? t.local_position : Vec3(parent_world * Vec4(t.local_position, 1.0f));
    return {world, position, rotation};
}

template <typename T> bool same_bits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

void expect_fresh(const Transform& t, const std::string& after) {
    const FreshPose f = fresh_pose(t);
    EXPECT_TRUE(same_bits(t.world_matrix(), f.world)) << "world matrix after " << after;
    EXPECT_TRUE(same_bits(t.position(), f.position)) << "position after " << after;
    EXPECT_TRUE(same_bits(t.rotation(), f.rotation)) << "rotation after " << after;
}

} // namespace

// Each change is made after the poses were read (and so kept), and the next read must see it: a
// write to any local field of the object or of a parent, a reparenting, a write of a zero of the
// other sign, and a change written back between two reads.
TEST_F(ObjectTest, KeptWorldPosesFollowEveryChangeOfTheChainToTheBit) {
    auto& root = object("Root");
    auto& group = object("Group", &root);
    auto& piece = object("Piece", &group);
    auto& other = object("Other");
    root.transform().local_position = {10, 0, -3};
    root.transform().set_local_euler_angles({0, 30, 0});
    group.transform().local_position = {1, 2, 3};
    group.transform().local_scale = {2, 2, 2};
    group.transform().set_local_euler_angles({10, 0, 5});
    piece.transform().local_position = {0, 0, 4};
    other.transform().local_position = {-5, 1, 0};
    other.transform().set_local_euler_angles({0, -70, 0});
    Transform& t = piece.transform();

    const std::vector<std::pair<std::string, std::function<void()>>> changes = {
        {"the root's position", [&] { root.transform().local_position.x += 0.25f; }},
        {"the root's rotation",
         [&] {
             root.transform().set_local_euler_angles({0, 31, 0});
         }},
        {"the group's scale", [&] { group.transform().local_scale.y = 3; }},
        {"the group's rotation",
         [&] {
             group.transform().rotate({0, 0, 45});
         }},
        {"its own position",
         [&] {
             t.local_position = {0, 1, 4};
         }},
        {"its own rotation", [&] { t.set_rotation(math::euler(0, 90, 0)); }},
        {"its own scale", [&] { t.local_scale.z = 0.5f; }},
        {"a world move",
         [&] {
             t.translate({1, 0, 0}, false);
         }},
        {"a move to another parent, the locals kept", [&] { piece.set_parent(&other, false); }},
        {"a move back, the world pose kept", [&] { piece.set_parent(&group, true); }},
        {"a move to the root of the scene", [&] { piece.set_parent(nullptr, false); }},
        {"a move back under the group", [&] { piece.set_parent(&group, false); }},
        {"a zero of the other sign", [&] { group.transform().local_position.x = -0.0f; }},
        {"the zero's sign back", [&] { group.transform().local_position.x = 0.0f; }},
    };
    expect_fresh(t, "the first read");
    for (const auto& [what, change] : changes) {
        (void)t.world_matrix();
        (void)t.position();
        (void)t.rotation();
        const uint64_t before = t.pose_stamp();
        change();
        expect_fresh(t, what);
        expect_fresh(group.transform(), what + " (the group)");
        EXPECT_NE(t.pose_stamp(), before) << what;
    }

    // A change written back before the next read is no change: the kept pose is still right.
    const uint64_t still = t.pose_stamp();
    const Vec3 was = root.transform().local_position;
    root.transform().local_position.y = 100;
    root.transform().local_position = was;
    EXPECT_EQ(t.pose_stamp(), still);
    expect_fresh(t, "a change written back");
    // A read of the parent alone does not make the child's kept pose look current.
    group.transform().local_position.z += 1;
    (void)group.transform().world_matrix();
    expect_fresh(t, "a read of the parent after its move");
}

// A round of looks takes a transform once; the next round sees what changed between them.
TEST_F(ObjectTest, PoseStampsOfARoundSeeChangesMadeBeforeTheNextRound) {
    auto& level = object("Level");
    auto& a = object("A", &level);
    auto& b = object("B", &level);
    uint64_t round = Transform::next_pose_round();
    const uint64_t sa = a.transform().pose_stamp(round);
    const uint64_t sb = b.transform().pose_stamp(round);
    EXPECT_EQ(a.transform().pose_stamp(round), sa);
    round = Transform::next_pose_round();
    EXPECT_EQ(a.transform().pose_stamp(round), sa) << "nothing moved";
    level.transform().local_position.y = 1;
    round = Transform::next_pose_round();
    EXPECT_NE(a.transform().pose_stamp(round), sa) << "the shared parent moved";
    EXPECT_NE(b.transform().pose_stamp(round), sb);
    expect_fresh(b.transform(), "the shared parent's move");
}

// Objects of a scene that went leave no kept pose behind for those of the next, which may lie
// where they lay.
TEST_F(ObjectTest, KeptWorldPosesDoNotOutliveTheirScene) {
    const auto scene = [](int x) {
        return fmt::format(R"({{"objects":[{{"name":"P","position":[{}, 0, 0],"rotation":[0, {}, 0],
                              "children":[{{"name":"C","position":[0, 0, 1]}}]}}]}})",
                           x, 10 * x);
    };
    for (int x = 1; x <= 3; ++x) {
        load_json(scene(x));
        GameObject* c = engine.find_path("P/C");
        ASSERT_NE(c, nullptr);
        expect_fresh(c->transform(), "load " + std::to_string(x));
        EXPECT_NEAR(c->transform().position().x, x + std::sin(glm::radians(10.0f * x)), 1e-5);
    }
}

// ---- component lookup by type ----

namespace {

// An interface a component may have besides Component; after Component in the class layout, so
// that the interface part sits at an offset from the Component part.
struct Honks {
    virtual ~Honks() = default;
    virtual int honk() const = 0;
};

class Vehicle : public Component {
    SKY_COMPONENT(Vehicle)
public:
    Vec3 size{2, 1, 4}; // puts Truck's Honks elsewhere than Horn's
    double mass = 1000;
};
// Inherits the interface after Vehicle, whose fields push the Honks part to another offset than in
// Horn. An offset remembered for one class would be wrong for the other.
class Truck final : public Vehicle, public Honks {
    SKY_COMPONENT(Truck)
public:
    int honk() const override { return 2; }
};
class Bike final : public Vehicle {
    SKY_COMPONENT(Bike)
};
class Horn final : public Component, public Honks {
    SKY_COMPONENT(Horn)
public:
    int honk() const override { return 1; }
};

// Many classes for one lookup, half of them with the interface looked for.
struct Marked {
    virtual ~Marked() = default;
};
struct Tagged {
    virtual ~Tagged() = default;
};
// Each N makes a distinct class, which gives a lookup many different types to meet. These lack the
// interface, so a cast to it must give null.
template <int N> class Numbered : public Component {};
template <typename I, int N> class WithInterface : public Component, public I {};

// Holds component_cast to the answer of dynamic_cast for each component, null results included.
// Comparing the typed pointers also catches a cast that finds the right object but applies the
// wrong offset.
template <typename T> void expect_casts_as_dynamic_cast(const std::vector<Component*>& all) {
    for (int round = 0; round < 2; ++round) // the first meets each class, the second remembers
        for (Component* c : all) {
            EXPECT_EQ(component_cast<T>(c), dynamic_cast<T*>(c))
                << typeid(*c).name() << " as " << typeid(T).name() << ", round " << round;
            const Component* cc = c;
            EXPECT_EQ(component_cast<T>(cc), dynamic_cast<const T*>(cc));
        }
}

// Returns two objects for each N, first all the plain classes and then all those with the
// interface, so 40 numbers give 80 classes. The caller owns them.
template <typename I, int... N>
std::vector<std::unique_ptr<Component>> many_classes(std::integer_sequence<int, N...>) {
    std::vector<std::unique_ptr<Component>> out;
    (out.push_back(std::make_unique<Numbered<N>>()), ...);
    (out.push_back(std::make_unique<WithInterface<I, N>>()), ...);
    return out;
}

} // namespace

TEST_F(ObjectTest, LookupByTypeGivesWhatADynamicCastGivesForClassesBasesAndInterfaces) {
    auto& o = object("Garage");
    auto& recorder = o.add_component<Recorder>();
    auto& horn = o.add_component<Horn>();
    auto& truck = o.add_component<Truck>();
    auto& bike = o.add_component<Bike>();
    auto& child = add<Truck>("Shed", &o);

    // Borrowed pointers to the components of the one object, its Transform included; the child's
    // Truck is not among them.
    std::vector<Component*> all;
    for (auto& c : o.components())
        all.push_back(c.get());
    expect_casts_as_dynamic_cast<Transform>(all);
    expect_casts_as_dynamic_cast<Vehicle>(all);
    expect_casts_as_dynamic_cast<Truck>(all);
    expect_casts_as_dynamic_cast<Bike>(all);
    expect_casts_as_dynamic_cast<Honks>(all);
    expect_casts_as_dynamic_cast<Recorder>(all);

    // The first match in component order, whether it is of the type itself or derived from it.
    EXPECT_EQ(o.get_component<Vehicle>(), &truck);
    EXPECT_EQ(o.get_component<Bike>(), &bike);
    EXPECT_EQ(o.get_component<Component>(), &o.transform());
    ASSERT_NE(o.get_component<Honks>(), nullptr);
    // Horn was added before Truck, so its 1 is the first match.
    EXPECT_EQ(o.get_component<Honks>()->honk(), 1);
    std::vector<int> honks;
    for (const Honks* h : o.get_components<Honks>())
        honks.push_back(h->honk());
    EXPECT_THAT(honks, ::testing::ElementsAre(1, 2)) << "each class's interface part found";
    EXPECT_THAT(o.get_components<Vehicle>(), ::testing::ElementsAre(&truck, &bike));
    // The object's own matches come first, followed by those of its child.
    EXPECT_THAT(o.get_components_in_children<Vehicle>(),
                ::testing::ElementsAre(&truck, &bike, &child));
    const GameObject& view = o;
    EXPECT_EQ(view.get_component<const Recorder>(), &recorder);
    // The plain lookup does not climb to the parent, which does have a Horn.
    EXPECT_EQ(child.game_object().get_component<Horn>(), nullptr);
    (void)horn;

    // Past what a lookup remembers (80 classes), the rest still cast right.
    auto owned = many_classes<Marked>(std::make_integer_sequence<int, 40>());
    std::vector<Component*> plain;
    for (auto& c : owned)
        plain.push_back(c.get());
    expect_casts_as_dynamic_cast<Marked>(plain);
}

TEST_F(ObjectTest, LookupByTypeFromSeveralThreadsAtOnceAgrees) {
    // The classes are met for the first time on four threads at once.
    auto owned = many_classes<Tagged>(std::make_integer_sequence<int, 20>());
    std::vector<std::thread> threads;
    // Threads only count mismatches here, and the single check is made on the test's own thread
    // after they have finished.
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                // 7 shares no factor with the 40 classes, so every thread meets all of them in its
                // first 40 turns and goes round five times in 200. Adding t starts each thread at
                // a different class.
                Component* c = owned[(static_cast<size_t>(i) * 7 + t) % owned.size()].get();
                if (component_cast<Tagged>(c) != dynamic_cast<Tagged*>(c)) ++wrong;
            }
        });
    // The threads use owned and wrong by reference, so they must be joined before the count is
    // read and before those locals go away.
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
