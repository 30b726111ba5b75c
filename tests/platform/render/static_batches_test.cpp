// Static batching, headless: which renderers are merged, where their triangles go, and how a
// renderer that moves, changes or goes leaves its batch.

#include "platform/render/static_batches.h"
#include "render_fixture.h"

#include <gmock/gmock.h>

using namespace sky;
using namespace sky::test;

namespace {

class StaticBatchesTest : public RenderFixture {
protected:
    StaticBatchesTest() { cam = &camera({0, 5, -10}, {0, 0, 20}); }
    // One frame seen by the batches (what the renderer hands them before drawing).
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            view = Renderer::collect({1280, 720});
            batches.prepare(view, ++frame);
        }
    }
    StaticBatches::Batch* batch_of(MeshRenderer& r) {
        for (const FrameView::Item& it : view.opaque)
            if (it.renderer.get() == &r) return batches.batch_of(it);
        return nullptr;
    }
    size_t vertices(const StaticBatches::Batch* b) const {
        return b && b->item.mesh ? b->item.mesh->vertices.size() : 0;
    }
    static size_t vertices(MeshRenderer& r) { return r.mesh_data()->vertices.size(); }

    Camera* cam = nullptr;
    StaticBatches batches;
    FrameView view;
    uint64_t frame = 0;
};

TEST_F(StaticBatchesTest, PiecesThatStayPutAreMergedPerMaterialAndBlockInWorldSpace) {
    MeshRenderer& a = mesh("A", "road", {8, 0.5f, 20}, {0, 0, 0}, "Road");
    MeshRenderer& b = mesh("B", "road", {8, 0.5f, 20}, {0, 0, 20}, "Road");
    MeshRenderer& rail = mesh("Rail", "box", {0.5f, 1, 20}, {4, 0.5f, 10}, "Metal");
    // Far along the same road, in a block of its own.
    MeshRenderer& far = mesh("Far", "road", {8, 0.5f, 20}, {0, 0, 300}, "Road");
    a.game_object().transform().local_rotation = math::euler(0, 90, 0);
    frames(StaticBatches::settle_frames - 1);
    EXPECT_EQ(batches.batch_count(), 0u) << "nothing is batched before it settled";
    EXPECT_EQ(batch_of(a), nullptr);

    frames(2);
    StaticBatches::Batch* road = batch_of(a);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(batch_of(b), road) << "same material, same block";
    EXPECT_NE(batch_of(rail), road) << "another material";
    ASSERT_NE(batch_of(far), nullptr);
    EXPECT_NE(batch_of(far), road) << "another block";
    EXPECT_EQ(vertices(road), vertices(a) + vertices(b));
    EXPECT_EQ(road->item.mesh->indices.size(),
              a.mesh_data()->indices.size() + b.mesh_data()->indices.size());
    EXPECT_EQ(road->item.model, Mat4(1));
    EXPECT_EQ(road->item.material.get(), a.material.get());

    // The merged vertices are the members' own, moved to where the members stand: A is turned
    // a quarter round, so its first vertex and normal went with it.
    const Mat4 m = a.transform().world_matrix();
    const Vertex& own = a.mesh_data()->vertices[3];
    const Vertex& merged = road->item.mesh->vertices[3];
    EXPECT_LT(glm::distance(merged.position, Vec3(m * Vec4(own.position, 1))), 1e-4f);
    EXPECT_LT(glm::distance(merged.normal, glm::mat3(m) * own.normal), 1e-4f);
    const Vertex& b0 = road->item.mesh->vertices[vertices(a)];
    EXPECT_LT(glm::distance(b0.position, b.mesh_data()->vertices[0].position + Vec3(0, 0, 20)),
              1e-4f);
    EXPECT_EQ(road->item.mesh->indices[a.mesh_data()->indices.size()],
              static_cast<uint32_t>(vertices(a)) + b.mesh_data()->indices[0])
        << "the second member's triangles index its own vertices";
    EXPECT_LE(road->item.mesh->bounds_min.z, -3.99f);
    EXPECT_GE(road->item.mesh->bounds_max.z, 39.99f);
}

TEST_F(StaticBatchesTest, ARendererThatMovesOrChangesLeavesItsBatchForGood) {
    MeshRenderer& a = mesh("A", "road", {8, 0.5f, 20}, {0, 0, 0}, "Road");
    MeshRenderer& b = mesh("B", "road", {8, 0.5f, 20}, {0, 0, 20}, "Road");
    MeshRenderer& c = mesh("C", "road", {8, 0.5f, 20}, {0, 0, 40}, "Road");
    MeshRenderer& spinner = mesh("Spinner", "box", {1, 1, 1}, {2, 1, 5}, "Road");
    for (int i = 0; i < 30; ++i) { // turns a little every frame
        spinner.transform().local_rotation = math::euler(0, static_cast<float>(i), 0);
        frames(1);
    }
    EXPECT_EQ(batch_of(spinner), nullptr) << "what moves is never batched";
    StaticBatches::Batch* road = batch_of(a);
    ASSERT_NE(road, nullptr);
    EXPECT_EQ(vertices(road), vertices(a) + vertices(b) + vertices(c));

    b.transform().local_position.y += 0.5f;
    frames(1);
    EXPECT_EQ(batch_of(b), nullptr);
    ASSERT_EQ(batch_of(a), road);
    EXPECT_EQ(vertices(road), vertices(a) + vertices(c)) << "merged again without it";
    frames(30);
    EXPECT_EQ(batch_of(b), nullptr) << "once moved, it stays on its own even at rest";

    c.size.x = 12; // a new shape: another mesh
    frames(1);
    EXPECT_EQ(batch_of(c), nullptr);
    EXPECT_EQ(vertices(road), vertices(a));

    a.material = MaterialLibrary::global().find("Grass");
    frames(1);
    EXPECT_EQ(batch_of(a), nullptr);
    EXPECT_EQ(batches.batch_count(), 0u) << "an empty batch goes";
}

TEST_F(StaticBatchesTest, MembersOutOfViewThatGoAreTakenOutBeforeTheBatchIsDrawnAgain) {
    MeshRenderer& near = mesh("Near", "road", {8, 0.5f, 20}, {0, 0, 0}, "Road");
    MeshRenderer& hidden = mesh("Hidden", "road", {8, 0.5f, 20}, {0, 0, 40}, "Road");
    MeshRenderer& doomed = mesh("Doomed", "road", {8, 0.5f, 20}, {0, 0, 60}, "Road");
    frames(StaticBatches::settle_frames + 1);
    StaticBatches::Batch* road = batch_of(near);
    ASSERT_NE(road, nullptr);
    ASSERT_EQ(batch_of(hidden), road);
    ASSERT_EQ(batch_of(doomed), road);

    // Turned round: only the near piece is in view, and the batch still draws all three.
    cam->transform().local_position = {0, 5, 30};
    cam->transform().look_at({0, 0, -10});
    frames(1);
    ASSERT_EQ(batch_of(hidden), nullptr) << "out of the view";
    ASSERT_EQ(batch_of(near), road);
    EXPECT_EQ(vertices(road), 3 * vertices(near));

    hidden.game_object().set_active(false);
    engine.destroy(doomed.game_object());
    step(1); // the destruction happens at the end of a frame
    frames(1);
    EXPECT_EQ(batch_of(near), road);
    EXPECT_EQ(vertices(road), vertices(near)) << "neither is drawn any more";
    EXPECT_EQ(batches.batched_count(), 1u);

    // Moved while out of sight, it is out too.
    MeshRenderer& other = mesh("Other", "road", {8, 0.5f, 20}, {0, 0, 10}, "Road");
    frames(StaticBatches::settle_frames + 1);
    ASSERT_EQ(batch_of(other), road);
    cam->transform().local_position = {0, 5, -30};
    cam->transform().look_at({0, 0, -60});
    frames(1);
    other.transform().local_position.x = 500; // out of the view when it comes back
    cam->transform().local_position = {0, 5, -10};
    cam->transform().look_at({0, 0, 20});
    frames(1);
    EXPECT_EQ(batch_of(near), road);
    EXPECT_EQ(vertices(road), vertices(near));
    EXPECT_EQ(batches.batched_count(), 1u);
}

} // namespace
