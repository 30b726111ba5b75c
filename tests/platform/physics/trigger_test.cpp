// Trigger volumes: entry and exit once per pass, to both objects, on exact overlap only, and
// nothing from volumes that are switched off.

#include "platform/physics/physics_fixture.h"

using namespace sky;
using namespace sky::test;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class TriggerTest : public PhysicsFixture {
protected:
    /// A weightless ball at x = -5 rolling along +x at 5 m/s through a 2 m volume at the origin.
    Rigidbody& ball_through(const Vec3& offset = Vec3(0)) {
        Rigidbody& b = ball("Ball", Vec3(-5, 0, 0) + offset, 1, false);
        b.set_velocity(Vec3(5, 0, 0));
        return b;
    }
    static std::vector<std::string> events() { return entries(""); }
};

const std::vector<std::string> one_pass = {"Ball.enter Volume", "Volume.enter Ball",
                                           "Ball.exit Volume", "Volume.exit Ball"};

} // namespace

TEST_F(TriggerTest, ABodyPassingThroughEntersAndLeavesOnceAndBothObjectsHearIt) {
    volume("Volume", Vec3(0), Vec3(2));
    Rigidbody& b = ball_through();
    steps(30); // 0.6 s: 3 m on, the ball is still 0.5 m short of the volume
    EXPECT_THAT(events(), IsEmpty());
    steps(60); // 1.8 s in all: through and out the far side
    EXPECT_EQ(events(), one_pass);
    EXPECT_GT(b.position().x, 1.6f);

    // Back the other way: the same again, once.
    journal().clear();
    b.set_velocity(Vec3(-5, 0, 0));
    steps(90);
    EXPECT_EQ(events(), one_pass);
}

TEST_F(TriggerTest, EntryComesWithTheFirstStepThatStartsInTrueOverlap) {
    volume("Volume", Vec3(0), Vec3(2));
    ball_through();
    // The ball's surface crosses x = -1 when its centre passes -1.5, after 3.5 m: the pose after
    // step 35. A step reports the overlaps of the poses it started from, so the entry comes
    // with step 36 (37 if rounding leaves the two just touching).
    int entered_at = -1;
    for (int i = 1; i <= 60 && entered_at < 0; ++i) {
        steps(1);
        if (!events().empty()) entered_at = i;
    }
    EXPECT_GE(entered_at, 36);
    EXPECT_LE(entered_at, 37);
}

TEST_F(TriggerTest, OverlapIsTheShapesNotTheirBoundingBoxes) {
    // A 10 m bar turned 45° about y lies along a diagonal of its 7 m square bounding box. A ball
    // that runs beside it, 2 m off, crosses the bounding box but never the bar; one that runs
    // down its length leaves it at its end, well inside the bounding box.
    struct Case {
        float off;
        bool fires;
    };
    for (const Case c : {Case{2.0f, false}, Case{0.0f, true}}) {
        SCOPED_TRACE(c.off);
        GameObject& v = volume("Volume", Vec3(0), Vec3(10, 0.4f, 0.4f), Vec3(0, 45, 0));
        const Vec3 along = v.transform().right();                     // the bar's long axis
        const Vec3 across = glm::cross(along, Vec3(0, 1, 0)) * c.off; // level, at right angles
        Rigidbody& b = ball("Ball", across - along * 6.0f, 1, false);
        b.set_velocity(along * 5.0f);
        float left_at = 0; // how far along the bar the ball was when the exit came
        for (int i = 0; i < 120; ++i) {
            steps(1);
            if (events().size() == 4 && left_at == 0) left_at = glm::dot(b.position(), along);
        }
        if (c.fires) {
            EXPECT_EQ(events(), one_pass);
            // Clear of the bar's end (5 m, plus the ball's 0.5 m) within a step or two, long
            // before it leaves the bar's bounding box.
            EXPECT_GT(left_at, 5.5f);
            EXPECT_LT(left_at, 5.85f);
        } else {
            EXPECT_THAT(events(), IsEmpty());
        }
        engine.destroy(v);
        engine.destroy(b.game_object());
        steps(1);
        journal().clear();
    }
}

TEST_F(TriggerTest, VolumesThatAreOffFireNothing) {
    struct Case {
        const char* name;
        std::function<void(GameObject& volume)> switch_off;
    };
    const std::vector<Case> cases = {
        {"collider disabled",
         [](GameObject& v) { v.get_component<BoxCollider>()->set_enabled(false); }},
        {"object inactive", [](GameObject& v) { v.set_active(false); }},
        {"parent inactive",
         [](GameObject& v) {
             GameObject& parent = v.engine().create_object("Parent");
             v.set_parent(&parent);
             parent.set_active(false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject& v = volume("Volume", Vec3(0), Vec3(2));
        c.switch_off(v);
        Rigidbody& b = ball_through();
        steps(90);
        EXPECT_THAT(events(), IsEmpty());
        EXPECT_GT(b.position().x, 3.0f) << "nothing stopped the ball either";
        engine.destroy(b.game_object());
        engine.destroy(v);
        if (v.parent()) engine.destroy(*v.parent());
        steps(1);
        journal().clear();
    }
}

TEST_F(TriggerTest, AVolumeDisabledInItsOwnExitEventNeverFiresAgain) {
    volume("Volume", Vec3(0), Vec3(2));
    Rigidbody& b = ball_through();
    b.game_object().get_component<TriggerLog>()->disable_on_exit = true;
    steps(90);
    // The ball's exit handler switches the volume off; the volume's own object still hears the
    // exit that was under way.
    EXPECT_EQ(events(), one_pass);
    journal().clear();
    b.set_velocity(Vec3(-5, 0, 0));
    steps(90);
    EXPECT_THAT(events(), IsEmpty());
    EXPECT_LT(b.position().x, -3.0f);
}

TEST_F(TriggerTest, SwitchingOffInsideEndsWithoutExitAndSwitchingOnEntersAgain) {
    GameObject& v = volume("Volume", Vec3(0), Vec3(4));
    Rigidbody& b = ball("Ball", Vec3(0), 1, false); // at rest inside
    steps(2);
    EXPECT_THAT(events(), ElementsAre("Ball.enter Volume", "Volume.enter Ball"));
    journal().clear();
    v.set_active(false);
    steps(5);
    EXPECT_THAT(events(), IsEmpty());
    v.set_active(true);
    steps(2);
    EXPECT_THAT(events(), ElementsAre("Ball.enter Volume", "Volume.enter Ball"));
    journal().clear();
    b.game_object().set_active(false); // the body leaves with its object: no exit either
    steps(5);
    EXPECT_THAT(events(), IsEmpty());
}

TEST_F(TriggerTest, ASleepingBodyStaysInsideAndAKinematicOneFiresToo) {
    wall("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    volume("Volume", Vec3(0, 1, 0), Vec3(4));
    Rigidbody& resting = crate("Crate", Vec3(0, 0.6f, 0));
    resting.game_object().add_component<TriggerLog>();
    steps(250); // five seconds: long enough to fall asleep
    EXPECT_TRUE(resting.sleeping());
    EXPECT_THAT(events(), ElementsAre("Crate.enter Volume", "Volume.enter Crate"));

    // A kinematic body that a script moves through the volume fires like any other.
    journal().clear();
    Rigidbody& k = crate("Mover", Vec3(-6, 1, 1.5f));
    k.set_kinematic(true);
    for (int i = 0; i < 120; ++i) {
        k.transform().local_position.x += 0.1f;
        steps(1);
    }
    EXPECT_THAT(events(), ElementsAre("Volume.enter Mover", "Volume.exit Mover"));
}
