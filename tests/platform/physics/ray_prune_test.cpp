// Boxes a ray surely passes are left out before Bullet's own ray test: only those that test could
// not have reported, so every ray's hit stays Bullet's to the bit.

#include "platform/physics/physics_fixture.h"
#include "platform/physics/ray_prune.h"
#include "platform/physics/world_impl.h"

#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>
#include <cmath>
#include <limits>
#include <random>

using namespace sky;
using namespace sky::test;
using namespace sky::physics_detail;

namespace {

// Random boxes and rays, shaped like a level's (long walls and roads, turned about their height
// and tilted, short wheel rays) and unlike it (any shape, any turn, rays of hundreds of metres).
struct Draw {
    std::mt19937 rng;
    explicit Draw(unsigned seed) : rng(seed) {}
    double uniform(double lo, double hi) {
        return std::uniform_real_distribution<double>(lo, hi)(rng);
    }
    double log_uniform(double lo, double hi) { return lo * std::pow(hi / lo, uniform(0, 1)); }
    bool chance(double p) { return uniform(0, 1) < p; }
    int pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }
    btVector3 unit() {
        btVector3 v;
        do
            v = btVector3(btScalar(uniform(-1, 1)), btScalar(uniform(-1, 1)),
                          btScalar(uniform(-1, 1)));
        while (v.length2() < 0.01f || v.length2() > 1);
        return v.normalized();
    }
    btVector3 half_extents() {
        switch (pick(3)) {
        case 0: // a wall or a road piece
            return btVector3(btScalar(log_uniform(0.2, 10)), btScalar(log_uniform(0.2, 1)),
                             btScalar(log_uniform(10, 150)));
        default:
            return btVector3(btScalar(log_uniform(0.02, 150)), btScalar(log_uniform(0.02, 150)),
                             btScalar(log_uniform(0.02, 150)));
        }
    }
    btQuaternion turn() {
        switch (pick(3)) {
        case 0:
            return btQuaternion::getIdentity();
        case 1:
            return btQuaternion(btVector3(0, 1, 0), btScalar(uniform(0, 6.3))) *
                   btQuaternion(btVector3(1, 0, 0), btScalar(uniform(-0.4, 0.4)));
        default:
            return btQuaternion(unit(), btScalar(uniform(0, 6.3)));
        }
    }
};

// A box shaped the way BoxCollider makes it.
btBoxShape make_box(const btVector3& half) {
    btBoxShape box(half);
    const btScalar smallest = std::min({half.x(), half.y(), half.z()});
    box.setMargin(std::min(btScalar(0.04), btScalar(0.25f) * smallest));
    return box;
}

// What Bullet's own ray test reports for one object, starting from a closest hit of `fraction`.
struct OneObject final : btCollisionWorld::RayResultCallback {
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        m_collisionObject = r.m_collisionObject;
        m_closestHitFraction = r.m_hitFraction;
        return r.m_hitFraction;
    }
};

bool bullet_hits(btCollisionObject& o, const btVector3& from, const btVector3& to,
                 btScalar fraction) {
    OneObject cb;
    cb.m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces;
    cb.m_closestHitFraction = fraction;
    btTransform a = btTransform::getIdentity(), b = btTransform::getIdentity();
    a.setOrigin(from);
    b.setOrigin(to);
    btCollisionWorld::rayTestSingle(a, b, &o, o.getCollisionShape(), o.getWorldTransform(), cb);
    return cb.m_collisionObject != nullptr;
}

} // namespace

TEST(RayPrune, ABoxIsLeftOutOnlyWhereBulletsOwnTestReportsNoHit) {
    // Rays past faces, edges and corners, most of them within one and a half times the slack of
    // the box: where the test says "surely missed", Bullet's own must find nothing.
    Draw draw(20270105);
    const int n = 400000;
    int pruned = 0, pruned_grazing = 0, hits = 0;
    for (int i = 0; i < n; ++i) {
        const btVector3 half = draw.half_extents();
        btBoxShape box = make_box(half);
        const double spread = draw.log_uniform(1, 3000);
        const btTransform pose(draw.turn(), btVector3(btScalar(draw.uniform(-spread, spread)),
                                                      btScalar(draw.uniform(-spread, spread)),
                                                      btScalar(draw.uniform(-spread, spread))));
        btCollisionObject object;
        object.setCollisionShape(&box);
        object.setWorldTransform(pose);

        const double length =
            draw.chance(0.5) ? draw.log_uniform(0.1, 3) : draw.log_uniform(0.02, 300);
        btVector3 dir = draw.unit();
        if (draw.chance(0.4)) { // along a face of the box, or nearly
            btVector3 axis(0, 0, 0);
            axis[draw.pick(3)] = draw.chance(0.5) ? 1 : -1;
            dir = pose.getBasis() * (axis + draw.unit() * btScalar(draw.chance(0.5) ? 0.02 : 0.5));
            dir.normalize();
        }
        // A point on the box's surface (on an edge or a corner often), moved out by `off`.
        btVector3 on;
        for (int k = 0; k < 3; ++k)
            on[k] = btScalar(draw.uniform(-1, 1)) * half[k];
        for (int k = draw.pick(3), m = draw.pick(3); m >= 0; --m, k = (k + 1) % 3)
            on[k] = draw.chance(0.5) ? half[k] : -half[k];
        btVector3 out = draw.unit();
        for (int k = 0; k < 3; ++k)
            if (std::abs(on[k]) == half[k]) out[k] = std::copysign(std::abs(out[k]), on[k]);
        const double slack = box_ray_slack(half, btScalar(length));
        const double off = draw.chance(0.6) ? draw.uniform(0.5 * slack, 2 * slack)
                                            : draw.log_uniform(1e-4, 4 * slack);
        const btVector3 mid = pose(on + out.normalized() * btScalar(off));
        const double before = draw.uniform(0, 1);
        const btVector3 from = mid - dir * btScalar(length * before);
        const btVector3 to = mid + dir * btScalar(length * (1 - before));
        const btScalar fraction = draw.chance(0.7) ? 1 : btScalar(draw.uniform(0, 1));

        const bool hit = bullet_hits(object, from, to, fraction);
        hits += hit;
        if (!ray_surely_misses_box(box, pose, from, to, (to - from).length(), fraction)) continue;
        ++pruned;
        pruned_grazing += off < 1.5 * slack;
        ASSERT_FALSE(hit) << "case " << i << ": half extents " << half.x() << " " << half.y() << " "
                          << half.z() << ", ray of " << length << " passing " << off
                          << " off the surface";
    }
    // The draw covers both sides of the line: rays left out close to the slack, and rays that
    // Bullet's test did hit.
    EXPECT_GT(pruned_grazing, n / 20);
    EXPECT_GT(pruned, n / 5);
    EXPECT_GT(hits, n / 20);
}

TEST(RayPrune, TheTestKeepsWhatItCannotRuleOut) {
    // A 2 x 1 x 2 box at the origin (slack for a ray of 1 m: 0.25 + 2 + 0.05 = 2.3 m).
    btBoxShape box = make_box(btVector3(1, 0.5f, 1));
    const btTransform at = btTransform::getIdentity();
    const btScalar slack = box_ray_slack(btVector3(1, 0.5f, 1), 1);
    ASSERT_NEAR(slack, 2.3f, 1e-6f);
    const btScalar nan = std::numeric_limits<btScalar>::quiet_NaN();
    struct Case {
        const char* what;
        btVector3 from, to;
        btScalar fraction;
        bool surely_missed;
    };
    const std::vector<Case> cases = {
        {"straight down onto the top", {0, 1.5f, 0}, {0, 0.5f, 0}, 1, false},
        {"down beside it, within the slack", {3.2f, 1, 0}, {3.2f, 0, 0}, 1, false},
        {"down beside it, past the slack", {3.4f, 1, 0}, {3.4f, 0, 0}, 1, true},
        {"ending short of it by more than the slack", {0, 4.9f, 0}, {0, 3.9f, 0}, 1, true},
        {"reaching it, but not before the closest hit so far",
         {0, 3.5f, 0},
         {0, 2.5f, 0},
         0.1f,
         true},
        {"the same ray with no hit yet", {0, 3.5f, 0}, {0, 2.5f, 0}, 1, false},
        {"level beside it in a face's plane, past the slack",
         {-0.5f, 0.5f, 3.4f},
         {0.5f, 0.5f, 3.4f},
         1,
         true},
        {"of no length, inside", {0, 0, 0}, {0, 0, 0}, 1, false},
        {"of no length, far off", {9, 0, 0}, {9, 0, 0}, 1, true},
        {"from a point that is not a number", {nan, 1, 0}, {0, 0, 0}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(
            ray_surely_misses_box(box, at, c.from, c.to, (c.to - c.from).length(), c.fraction),
            c.surely_missed);
    }
}

namespace {

// The closest solid hit of a ray as Bullet's own world test finds it, every candidate tested.
struct EveryCandidate final : btCollisionWorld::RayResultCallback {
    EveryCandidate() { m_flags |= btTriangleRaycastCallback::kF_FilterBackfaces; }
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return !is_volume(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normal_in_world) override {
        m_closestHitFraction = r.m_hitFraction;
        m_collisionObject = r.m_collisionObject;
        normal = normal_in_world
                     ? r.m_hitNormalLocal
                     : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        return r.m_hitFraction;
    }
    btVector3 normal{0, 1, 0};
};

// Every object Bullet's ray test hands over, and every hit it reports, in order.
struct Handovers final : btCollisionWorld::RayResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        seen.push_back(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool) override {
        hits.emplace_back(r.m_collisionObject, r.m_hitFraction);
        return m_closestHitFraction = r.m_hitFraction;
    }
    mutable std::vector<const btCollisionObject*> seen;
    std::vector<std::pair<const btCollisionObject*, btScalar>> hits;
};

class RayPruneWorld : public PhysicsFixture {};

} // namespace

TEST_F(RayPruneWorld, RaysThroughATrackOfTurnedBoxesHitWhatBulletHitsToTheBit) {
    // Roads with walls along them, turned and tilted, a trigger pad on each, and wheel-length
    // rays down onto them and long rays across them: the world's ray cast gives each hit's
    // collider, distance, point and normal exactly as Bullet's test of every candidate does.
    Draw draw(7);
    struct Piece {
        Vec3 at;
        Quat turn;
        float length;
    };
    std::vector<Piece> roads;
    for (int i = 0; i < 24; ++i) {
        // Sizes are read when a collider joins the world: build each road switched off.
        GameObject& road = object("Road" + std::to_string(i));
        road.set_active(false);
        road.transform().local_position = Vec3(
            float(draw.uniform(-60, 60)), float(draw.uniform(-5, 5)), float(draw.uniform(-60, 60)));
        road.transform().local_rotation =
            math::euler(Vec3(float(draw.uniform(-8, 8)), float(draw.uniform(0, 360)), 0));
        const float length = float(draw.uniform(20, 120));
        road.add_component<BoxCollider>().size = Vec3(16, 1, length);
        roads.push_back({road.transform().local_position, road.transform().local_rotation, length});
        for (float side : {-8.4f, 8.4f}) {
            GameObject& wall = object(road.name() + "Wall", &road);
            wall.transform().local_position = Vec3(side, 1, 0);
            wall.add_component<BoxCollider>().size = Vec3(0.8f, 1, length);
        }
        GameObject& pad = object(road.name() + "Pad", &road);
        pad.transform().local_position = Vec3(0, 0.75f, 0);
        auto& trigger = pad.add_component<BoxCollider>();
        trigger.size = Vec3(16, 0.5f, 2);
        trigger.set_trigger(true);
        road.set_active(true);
    }
    auto& bullet_world = world.impl().world;
    int hits = 0;
    for (int i = 0; i < 20000; ++i) {
        // Wheels over a road (its walls and its ends too), or rays from anywhere.
        const bool wheel = draw.chance(0.7);
        const Piece& road = roads[size_t(draw.pick(int(roads.size())))];
        const Vec3 above(float(draw.uniform(-9.5, 9.5)), float(draw.uniform(0.6, 2.6)),
                         float(draw.uniform(-0.5, 0.5)) * (road.length + 4));
        const Vec3 jitter(float(draw.uniform(-0.2, 0.2)), 0, float(draw.uniform(-0.2, 0.2)));
        const Vec3 origin = wheel ? road.at + road.turn * above
                                  : Vec3(float(draw.uniform(-90, 90)), float(draw.uniform(-4, 30)),
                                         float(draw.uniform(-90, 90)));
        const Vec3 dir = wheel ? road.turn * (Vec3(0, -1, 0) + jitter)
                               : Vec3(float(draw.uniform(-1, 1)), float(draw.uniform(-1, 0.3)),
                                      float(draw.uniform(-1, 1)));
        const float reach = wheel ? 0.65f : float(draw.uniform(1, 200));
        SCOPED_TRACE(::testing::Message() << "ray " << i);
        const auto hit = world.raycast(origin, dir, reach);

        // A batch gathered around the ray (as a car's wheels share one) gives the same hit.
        RayBatch batch(world);
        batch.gather(origin - Vec3(reach + 1), origin + Vec3(reach + 1));
        const auto batched = batch.raycast(origin, dir, reach);
        ASSERT_EQ(batched.has_value(), hit.has_value());
        if (hit) {
            EXPECT_EQ(batched->collider, hit->collider);
            EXPECT_EQ(batched->distance, hit->distance);
            EXPECT_EQ(batched->point, hit->point);
            EXPECT_EQ(batched->normal, hit->normal);
        }

        // The same ray as the world casts it.
        const btVector3 from = to_bt(origin);
        const btVector3 to = to_bt(origin + dir / glm::length(dir) * reach);
        EveryCandidate every;
        bullet_world.rayTest(from, to, every);
        ASSERT_EQ(hit.has_value(), every.hasHit());
        if (!hit) continue;
        ++hits;
        EXPECT_EQ(hit->collider, collider_of(every.m_collisionObject, -1));
        EXPECT_EQ(hit->distance, every.m_closestHitFraction * reach);
        btVector3 point;
        point.setInterpolate3(from, to, every.m_closestHitFraction);
        EXPECT_EQ(hit->point, to_vec(point));
        EXPECT_EQ(hit->normal, to_vec(every.normal.normalized()));
    }
    EXPECT_GT(hits, 4000);

    // Bullet's own walk and the walk over gathered leaves hand over the same objects in the same
    // order, and see the same hits, also for rays near a leaf's box and for a box gathered wide.
    std::vector<const btDbvtNode*> leaves;
    for (int i = 0; i < 5000; ++i) {
        const Piece& road = roads[size_t(draw.pick(int(roads.size())))];
        const Vec3 from =
            road.at + road.turn * Vec3(float(draw.uniform(-10, 10)), float(draw.uniform(-1, 3)),
                                       float(draw.uniform(-0.6, 0.6)) * road.length);
        const Vec3 to = from + Vec3(float(draw.uniform(-3, 3)), float(draw.uniform(-3, 1)),
                                    float(draw.uniform(-3, 3)));
        Handovers own, gathered;
        bullet_world.rayTest(to_bt(from), to_bt(to), own);
        const float wide = draw.chance(0.5) ? 0.1f : 20.0f;
        gather_leaves(world.impl().broadphase, to_bt(glm::min(from, to) - Vec3(wide)),
                      to_bt(glm::max(from, to) + Vec3(wide)), leaves);
        ray_test_leaves(leaves, to_bt(from), to_bt(to), gathered);
        ASSERT_EQ(gathered.seen, own.seen) << "ray " << i;
        ASSERT_EQ(gathered.hits, own.hits) << "ray " << i;
    }
}

TEST_F(RayPruneWorld, ABatchHandsRaysItCannotAnswerToTheWorld) {
    wall("Floor", Vec3(0, 0, 0), Vec3(1));
    RayBatch batch(world);
    const Vec3 down(0, -1, 0);
    // Before any gather, and for a ray that leaves the box, the world answers.
    EXPECT_TRUE(batch.raycast(Vec3(0, 2, 0), down, 5));
    batch.gather(Vec3(-1, 1, -1), Vec3(1, 3, 1));
    EXPECT_TRUE(batch.raycast(Vec3(0, 2, 0), down, 5)) << "reaches below the box";
    // Something that joins after the gather is found too.
    wall("Plate", Vec3(0.5f, 1.2f, 0.5f), Vec3(1));
    auto hit = batch.raycast(Vec3(0.5f, 2, 0.5f), down, 0.9f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->object().name(), "Plate");
    batch.clear();
    EXPECT_EQ(batch.raycast(Vec3(0.5f, 2, 0.5f), down, 0.9f)->object().name(), "Plate");
}
