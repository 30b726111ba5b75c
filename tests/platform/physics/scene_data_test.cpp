// Physics in scene files: a file's bodies, meshes and volumes work as built in code, and a mesh
// the loader cannot use is refused with the file, the object, the field and the reason.

#include "platform/physics/physics_fixture.h"

#include <filesystem>

using namespace sky;
using namespace sky::test;
using ::testing::HasSubstr;

namespace {

class SceneDataTest : public PhysicsFixture {};

std::string scene_with_mesh(const std::string& mesh) {
    return R"({"scene": "Bad", "objects": [{"name": "Track", "children": [{"name": "Piece", "components": [
        {"type": "MeshCollider", "fields": {"mesh": )" +
           mesh + R"(}}]}]}]})";
}

} // namespace

TEST_F(SceneDataTest, ABallRollsDownAMeshRampFromAFileIntoAVolume) {
    auto desc =
        read_scene_file(std::filesystem::path(SKYWAY_TEST_FIXTURES) / "physics" / "ramp.json");
    ASSERT_TRUE(desc.ok()) << desc.error().message;
    engine.load_scene(desc.value());
    engine.apply_scene_change();
    engine.find_path("Bottom")->add_component<TriggerLog>();
    Rigidbody* ball = engine.find_path("Ball")->get_component<Rigidbody>();
    ASSERT_NE(ball, nullptr);
    steps(300);
    // Rolling down the 11° slope (5/7 of g sin 11°, 1.4 m/s²) takes it 3.8 s; then out along
    // the floor, through the volume at its foot.
    EXPECT_GT(ball->position().z, 15.0f);
    EXPECT_NEAR(ball->position().y, 0.5f, 0.05f);
    EXPECT_GT(ball->velocity().z, 2.0f);
    EXPECT_THAT(entries("Bottom"), ::testing::ElementsAre("Bottom.enter Ball", "Bottom.exit Ball"));
}

TEST_F(SceneDataTest, AMeshTheLoaderCannotUseIsRefusedWithTheReason) {
    struct Case {
        const char* mesh;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1, 3]})",
         "vertex 3 does not exist"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1]})",
         "three vertex indices per triangle"},
        {R"({"vertices": [[0,0,0],[1,0],[0,0,1]], "triangles": [0, 1, 2]})", "vertices[1]"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, 1.5, 2]})", "triangles[1]"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]], "triangles": [0, -1, 2]})",
         "vertex -1 does not exist"},
        {R"({"vertices": [[0,0,0],[1,0,0],[0,0,1]]})", "needs \"triangles\""},
        {R"({"vertices": [], "triangles": [], "normals": []})", "no 'normals'"},
        {R"([0, 1, 2])", "expected a mesh"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mesh);
        auto r = parse_scene(scene_with_mesh(c.mesh), "bad_mesh.json");
        ASSERT_FALSE(r.ok());
        const std::string& m = r.error().message;
        EXPECT_THAT(m, HasSubstr("bad_mesh.json"));
        EXPECT_THAT(m, HasSubstr("Track/Piece"));
        EXPECT_THAT(m, HasSubstr("mesh"));
        EXPECT_THAT(m, HasSubstr(c.reason));
    }
}

TEST_F(SceneDataTest, ShapesThatCannotBeMadeAtRunTimeAreLoggedAndTakeNoPart) {
    LogCapture log;
    GameObject& o = object("Odd");
    o.set_active(false);
    o.add_component<ConvexCollider>().points = {
        {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}}; // a line
    o.add_component<SphereCollider>().radius = -1;
    o.set_active(true);
    steps(1);
    EXPECT_TRUE(log.contains("no volume"));
    EXPECT_TRUE(log.contains("a sphere needs a radius above 0"));
    EXPECT_EQ(world.static_count(), 0u);
    EXPECT_FALSE(world.raycast(Vec3(1, 5, 0), Vec3(0, -1, 0), 10));

    // A triangle mesh below a body cannot move with it: refused, the body keeps its other shapes.
    GameObject& car = object("Car");
    car.set_active(false);
    car.add_component<BoxCollider>();
    car.add_component<Rigidbody>();
    GameObject& inside = object("Inside", &car);
    auto& m = inside.add_component<MeshCollider>();
    m.mesh.vertices = {{0, 0, 0}, {0, 0, 1}, {1, 0, 0}};
    m.mesh.triangles = {0, 1, 2};
    car.set_active(true);
    EXPECT_TRUE(log.contains("a triangle mesh cannot move with a body"));
    EXPECT_EQ(car.get_component<Rigidbody>()->colliders().size(), 1u);
    EXPECT_EQ(world.static_count(), 0u);
}
