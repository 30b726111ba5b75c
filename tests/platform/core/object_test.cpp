// Checked references, the operations table and math conventions.

#include "fixture.h"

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
                      OpCase{"Nope", {}, nullptr}, OpCase{"Steps", {}, "R.Steps 1"}));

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
