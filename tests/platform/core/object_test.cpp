// Checked references, the operations table, math conventions and component lookup by type.

#include "fixture.h"

#include <atomic>
#include <thread>
#include <typeinfo>

using namespace sky;
using namespace sky::test;

using ObjectTest = SceneFixture;

TEST_F(ObjectTest, ReferenceToADestroyedObjectReadsEmptyEvenWhenItsSlotIsReused) {
    auto& a = object("A");
    Ref<GameObject> ref = &a;
    Ref<Transform> tref = &a.transform();
    engine.destroy(a);
    step();
    EXPECT_FALSE(ref);
    EXPECT_FALSE(tref);
    auto& b = object("B"); // may take the freed slot
    (void)b;
    EXPECT_EQ(ref.get(), nullptr);
    EXPECT_THROW(ref->name(), MissingReference);
    EXPECT_FALSE(Ref<GameObject>());
}

struct OpCase {
    const char* op;
    OpArg arg;
    const char* journal_entry; // nullptr: refused
};

class OpTable : public SceneFixture, public ::testing::WithParamInterface<OpCase> {};

TEST_P(OpTable, CallsByNameConvertingOnlyLosslessArguments) {
    auto& r = add<Recorder>("R");
    const OpCase c = GetParam();
    const Status called = call_op(r, c.op, c.arg);
    if (c.journal_entry) {
        EXPECT_TRUE(succeeded(called));
        ASSERT_FALSE(journal().empty());
        EXPECT_EQ(journal().back(), c.journal_entry);
    } else {
        ASSERT_FALSE(called.ok());
        EXPECT_NE(called.error().message, "");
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
    const Quat manual = math::euler(0, 40, 0) * math::euler(30, 0, 0) * math::euler(0, 0, 50);
    EXPECT_NEAR(math::angle(q, manual), 0, 1e-3);
}

TEST(MathTest, EulerRoundTripsOutsideGimbalLock) {
    for (Vec3 e : {Vec3{10, 20, 30}, Vec3{350, 180, 5}, Vec3{80, 270, 359}, Vec3{0, 0, 0}}) {
        const Vec3 back = math::to_euler(math::euler(e));
        EXPECT_NEAR(math::angle(math::euler(back), math::euler(e)), 0, 1e-2)
            << e.x << " " << e.y << " " << e.z;
    }
}

TEST(MathTest, AngleHelpersTakeTheShortWay) {
    EXPECT_FLOAT_EQ(math::delta_angle(350, 10), 20);
    EXPECT_FLOAT_EQ(math::delta_angle(10, 350), -20);
    EXPECT_FLOAT_EQ(math::delta_angle(0, 180), 180);
    EXPECT_FLOAT_EQ(math::lerp_angle(350, 10, 0.5f), 360);
    EXPECT_FLOAT_EQ(math::move_towards(0, 10, 3), 3);
    EXPECT_FLOAT_EQ(math::move_towards(9, 10, 3), 10) << "never past the target";
    EXPECT_FLOAT_EQ(math::move_towards(0, -10, 3), -3);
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
    const Vec3 w = c.transform().position();
    EXPECT_NEAR(w.x, 2, 1e-5);
    EXPECT_NEAR(w.y, 5, 1e-5);
    EXPECT_NEAR(w.z, 0, 1e-5);
    c.transform().set_position({0, 0, 0});
    EXPECT_NEAR(glm::length(c.transform().position()), 0, 1e-5);
    EXPECT_NEAR(c.transform().forward().x, 1, 1e-5);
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
template <int N> class Numbered : public Component {};
template <typename I, int N> class WithInterface : public Component, public I {};

template <typename T> void expect_casts_as_dynamic_cast(const std::vector<Component*>& all) {
    for (int round = 0; round < 2; ++round) // the first meets each class, the second remembers
        for (Component* c : all) {
            EXPECT_EQ(component_cast<T>(c), dynamic_cast<T*>(c))
                << typeid(*c).name() << " as " << typeid(T).name() << ", round " << round;
            const Component* cc = c;
            EXPECT_EQ(component_cast<T>(cc), dynamic_cast<const T*>(cc));
        }
}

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
    EXPECT_EQ(o.get_component<Honks>()->honk(), 1);
    std::vector<int> honks;
    for (const Honks* h : o.get_components<Honks>())
        honks.push_back(h->honk());
    EXPECT_THAT(honks, ::testing::ElementsAre(1, 2)) << "each class's interface part found";
    EXPECT_THAT(o.get_components<Vehicle>(), ::testing::ElementsAre(&truck, &bike));
    EXPECT_THAT(o.get_components_in_children<Vehicle>(),
                ::testing::ElementsAre(&truck, &bike, &child));
    const GameObject& view = o;
    EXPECT_EQ(view.get_component<const Recorder>(), &recorder);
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
    std::atomic<int> wrong{0};
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                Component* c = owned[(static_cast<size_t>(i) * 7 + t) % owned.size()].get();
                if (component_cast<Tagged>(c) != dynamic_cast<Tagged*>(c)) ++wrong;
            }
        });
    for (auto& th : threads)
        th.join();
    EXPECT_EQ(wrong.load(), 0);
}
