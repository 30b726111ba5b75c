// Ray casts against layer masks, and the debug drawing of the world.

#include "platform/physics/debug_draw.h"
#include "platform/physics/physics_fixture.h"

using namespace sky;
using namespace sky::test;

namespace {

class QueryTest : public PhysicsFixture {
protected:
    // Along the ray from (10, 3, -4) towards -x: a volume at x = 8, a box on layer 3 at x = 6, a
    // box on layer 5 at x = 2 and a switched-off box on layer 9 at x = 4.
    void SetUp() override {
        volume("Volume", Vec3(8, 3, -4), Vec3(1));
        wall("Near", Vec3(6, 3, -4), Vec3(1)).set_layer(3);
        wall("Far", Vec3(2, 3, -4), Vec3(1)).set_layer(5);
        GameObject& off = wall("Off", Vec3(4, 3, -4), Vec3(1));
        off.set_layer(9);
        off.get_component<BoxCollider>()->set_enabled(false);
    }
    std::string first_hit(LayerMask mask, QueryTriggers t = QueryTriggers::ignore,
                          float reach = 100) {
        auto hit = world.raycast(origin, Vec3(-2, 0, 0), reach, mask, t);
        return hit ? hit->object().name() : "nothing";
    }
    const Vec3 origin{10, 3, -4};
};

} // namespace

TEST_F(QueryTest, ARayHitsTheClosestColliderOnTheMaskedLayersOnly) {
    struct Case {
        LayerMask mask;
        QueryTriggers triggers;
        float reach;
        const char* hit;
    };
    const std::vector<Case> cases = {
        {all_layers, QueryTriggers::ignore, 100, "Near"},
        {layer_bit(5), QueryTriggers::ignore, 100, "Far"},
        {layer_bit(3) | layer_bit(5), QueryTriggers::ignore, 100, "Near"},
        {layer_bit(9), QueryTriggers::ignore, 100, "nothing"}, // switched off
        {layer_bit(7), QueryTriggers::ignore, 100, "nothing"},
        {all_layers, QueryTriggers::collide, 100, "Volume"},
        {layer_bit(5), QueryTriggers::ignore, 7.0f, "nothing"}, // Far's face is 7.5 away
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "mask " << c.mask << " reach " << c.reach);
        EXPECT_EQ(first_hit(c.mask, c.triggers, c.reach), c.hit);
    }
}

TEST_F(QueryTest, AHitTellsWhereAndHowFarAndARayStartingInsideAColliderPassesIt) {
    auto hit = world.raycast(origin, Vec3(-1, 0, 0), 100, layer_bit(5));
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.x, 2.5f, 1e-4f);
    EXPECT_NEAR(hit->point.y, 3.0f, 1e-4f);
    EXPECT_NEAR(hit->point.z, -4.0f, 1e-4f);
    EXPECT_NEAR(hit->distance, 7.5f, 1e-4f);
    EXPECT_NEAR(hit->normal.x, 1.0f, 1e-4f);
    EXPECT_EQ(hit->body, nullptr);

    // From inside Near, straight on: Near itself is not hit.
    auto from_inside = world.raycast(Vec3(6, 3, -4), Vec3(-1, 0, 0), 100);
    ASSERT_TRUE(from_inside);
    EXPECT_EQ(from_inside->object().name(), "Far");

    // A body in the way is hit, with its body; asked to ignore it, the ray passes.
    Rigidbody& b = ball("Ball", Vec3(9, 3, -4), 1, false);
    auto on_body = world.raycast(origin, Vec3(-1, 0, 0), 100);
    ASSERT_TRUE(on_body);
    EXPECT_EQ(on_body->body, &b);
    EXPECT_EQ(world.raycast(origin, Vec3(-1, 0, 0), 100, all_layers, QueryTriggers::ignore, &b)
                  ->object()
                  .name(),
              "Near");
}

TEST_F(QueryTest, RaysStayPreciseOnALargeTrackMeshFarFromTheOrigin) {
    GameObject& track = object("Track");
    track.set_active(false);
    auto& mesh = track.add_component<MeshCollider>();
    const float e = 5000;
    mesh.mesh.vertices = {{-e, 0, -e}, {-e, 0, e}, {e, 0, e}, {e, 0, -e}};
    mesh.mesh.triangles = {0, 1, 2, 0, 2, 3}; // faces up
    track.set_active(true);
    for (const Vec3 at : {Vec3(0, 2, 0), Vec3(3000, 2, -2500), Vec3(-4900, 2, 4900)}) {
        auto hit = world.raycast(at, Vec3(0, -1, 0), 10);
        ASSERT_TRUE(hit) << at.x;
        EXPECT_NEAR(hit->distance, 2.0f, 1e-3f);
        EXPECT_NEAR(hit->normal.y, 1.0f, 1e-4f);
    }
    // One-sided: from below the ray passes through.
    EXPECT_FALSE(world.raycast(Vec3(10, -2, 10), Vec3(0, 1, 0), 10));
}

TEST_F(QueryTest, TheDebugDrawingShowsEveryColliderInTheWorld) {
    DebugLines lines;
    world.debug_draw(lines);
    // Three boxes of twelve edges each are in the world (the fourth is off).
    EXPECT_GE(lines.lines.size(), 36u);
    auto near_x = [&](float x) {
        for (auto& l : lines.lines)
            if (std::abs(l.from.x - x) < 1e-3f) return true;
        return false;
    };
    EXPECT_TRUE(near_x(8.5f));
    EXPECT_TRUE(near_x(1.5f));
    EXPECT_FALSE(near_x(3.5f)) << "the switched-off box at x = 4 is not drawn";
}

TEST_F(QueryTest, StaticCollidersUnderOneParentFollowEachMoveOfItAndOfThemselves) {
    // Three boxes of a group and one that joins it later; the group and one box move between
    // steps, and still steps in between. Rays from high above find each box's top at its place (to
    // within the centimetre that a ray test on a box is good for; every move is metres).
    GameObject& group = object("Group");
    std::vector<GameObject*> boxes;
    for (int i = 0; i < 3; ++i) {
        GameObject& b = object("Box" + std::to_string(i), &group);
        b.transform().local_position = Vec3(-20.0f + 3.0f * float(i), 0, 20);
        b.add_component<BoxCollider>().size = Vec3(1);
        boxes.push_back(&b);
    }
    auto top = [&](const GameObject& b) {
        const Vec3 at = b.transform().position();
        auto hit = world.raycast(Vec3(at.x, 100, at.z), Vec3(0, -1, 0), 200, all_layers);
        return hit && hit->collider->game_object().name() == b.name() ? hit->point.y : -1e9f;
    };
    auto expect_in_place = [&](const char* when) {
        SCOPED_TRACE(when);
        for (const GameObject* b : boxes)
            EXPECT_NEAR(top(*b), b->transform().position().y + 0.5f, 0.02f) << b->name();
    };
    steps(3);
    expect_in_place("at the start");
    group.transform().local_position.y = 10;
    steps(1);
    expect_in_place("the group raised");
    steps(2);
    group.transform().local_position.y = 4;
    steps(1);
    expect_in_place("the group lowered after still steps");
    boxes[1]->transform().local_position.y = 2;
    steps(1);
    expect_in_place("one box raised in the group");
    GameObject& late = object("Late", &group);
    late.transform().local_position = Vec3(-11, 0, 20);
    late.add_component<BoxCollider>().size = Vec3(1);
    boxes.push_back(&late);
    group.transform().local_rotation = math::euler(0, 0, 0.5f);
    steps(1);
    expect_in_place("a box joined and the group turned");
    steps(1);
    group.transform().local_position.y = -3;
    steps(2);
    expect_in_place("the group lowered again");
}
